// ModuleProblem: a planning task over beliefs, with actions, a goal, a depth and heuristics, and
// the depth-first search that executes it.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/Fact.h"
#include "planning/ActionEntry.h"
#include "planning/StackElem.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/ReasoningCache.h"

namespace Morvel {

class ModuleAction;

class ModuleProblem : public ModuleGeneric {
  public:
    /// Takes ownership of the three name lists and of the goal; reads the heuristics.
    ModuleProblem(std::string name, std::vector<std::string>* beliefs,
                  std::vector<std::string>* actions, Expression* goal, int max_depth,
                  std::vector<std::string>* heuristics);
    ~ModuleProblem() override;

    std::string get_name() const override { return name_; }
    std::string print() override;
    int get_module_type() const override { return MODULE_PROBLEM_T; }
    /// Runs the search and prints the plan found, or that there is none, with the time taken.
    /// Every world is left as it was before, also when the search ends with an error.
    void reason() override;
    Result ask_for_result(Fact* fact) override;

    std::vector<std::string>* get_beliefs() const { return beliefs_; }
    std::vector<std::string>* get_actions() const { return actions_; }
    Expression* get_goal() const { return goal_; }
    int get_max_depth() const { return max_depth_; }
    /// Appends a resolved environment (borrowed); throws unless it is a belief module.
    void add_belief_module(ModuleGeneric* module);
    std::vector<ModuleGeneric*>* get_belief_modules() { return &belief_modules_; }
    /// Frees the old list of action names and takes ownership of the new one.
    void replace_actions(std::vector<std::string>* actions);
    /// Whether the problem names the action among its actions.
    bool contains_action(const std::string& name) const;
    /// Links a loaded action the problem names (borrowed); an action linked before is not
    /// linked again.
    void add_action_module(ModuleGeneric* module);
    std::vector<ModuleGeneric*>* get_action_modules() { return &action_modules_; }

    /// One level of the search: true when a plan was found from here. A negative rating searches;
    /// zero or more only rates the current state by the goal, into rating.
    bool find_and_apply_action(int step, std::vector<std::string>& plan, int& rating);
    /// Takes one element out of the list into taken: the first, or a random one under the random
    /// heuristic. False when the list is empty.
    template <typename T>
    bool select(std::vector<T>& list, T& taken) {
        if (list.empty()) return false;
        const std::size_t index = random_ ? generator_() % list.size() : 0;
        taken = list[index];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }
    /// Takes the next action: a composite one first under the composite_first heuristic.
    bool select_action(std::vector<ModuleAction*>& others, std::vector<ModuleAction*>& composites,
                       ModuleAction*& taken) {
        if (composite_first_ && !composites.empty()) return select(composites, taken);
        return select(others, taken);
    }

  private:
    // How many parallel branches are open (their environments are on the stacks).
    int open_branches() const { return static_cast<int>(add_database_stack_.size()); }
    // The search's working state between two executions: empty stacks and ratings.
    void reset_search_state();
    // Candidates of every action applicable in every world of every belief at this step.
    std::multiset<ActionEntry, action_entry_compare> collect_candidates(
        int step, std::vector<std::string>& plan);
    void collect_in_world(int step, std::vector<std::string>& plan, ModuleGeneric* belief,
                          ModuleGeneric* world,
                          std::multiset<ActionEntry, action_entry_compare>& candidates);
    // The candidate's rating by trying it and rating the state one step later.
    int probe(int step, std::vector<std::string>& plan, const ActionEntry& entry,
              const Bindings& bindings);
    // Applies the candidate and searches on from there.
    bool try_candidate(int step, std::vector<std::string>& plan, int& rating,
                       const ActionEntry& entry);
    // Puts the candidate's composite body on the stack and executes it.
    bool start_composite(int step, std::vector<std::string>& plan, int& rating,
                         const ActionEntry& entry, const Bindings& bindings);
    // The goal evaluated in a belief, its rating into rating; traced, the check is announced.
    Result goal_answer(int step, ModuleGeneric* belief, bool traced, const char* check,
                       int& rating);
    // Whether the goal holds in some belief.
    bool goal_holds(int step);
    // The best rating of the goal over the beliefs; a goal that holds rates 999999.
    int goal_rating(int step);

    // What executing a composite body carries from one element of the composite stack to the
    // next. The references stay valid while the elements after this one are executed.
    struct Traversal {
        ModuleAction* action;   // the composite action the search took (borrowed)
        ModuleGeneric* world;   // where it acts (borrowed)
        ModuleGeneric* belief;  // the belief the world belongs to (borrowed)
        int step;               // the plan step the composite action fills
        // Counts the elements executed so far, from 1; a part of the keys of choices.
        int level;
        std::vector<std::string>& plan;  // gets the entries of a plan found
        int& rating;                     // gets the rating that the rest of the search reached
        // The rating of the latest choice: the bar of the next plan step for the rating
        // heuristics once the body is done.
        int rating_in;
        // The keys of the choices made so far in the body; a choice's rating is recorded under
        // the prefix followed by its own id.
        const std::string& key_prefix;

        // The same traversal at the next element.
        Traversal next_element() const {
            return {action, world, belief, step, level + 1, plan, rating, rating_in, key_prefix};
        }
        // The traversal past a choice, which is rated on its own under its key.
        Traversal after_choice(int& choice_rating, int choice_rating_in,
                               const std::string& key) const {
            return {action, world, belief, step, level, plan, choice_rating, choice_rating_in, key};
        }
        // The key of a choice of the called action here: its valuation, or none for a call let
        // through.
        std::string choice_key(const ModuleAction& callee,
                               const std::vector<Value*>* valuation) const;
    };
    // Executes the element on top of the composite stack and everything after it (the rest of
    // the composite action, then the rest of the plan).
    bool traverse_composite_expr(const Traversal& run);
    // The rest of a composite action, or the next plan step when it is done.
    bool continue_after(const Traversal& run);
    // Executes a composite expression element: puts its parts on the stack and goes on.
    bool traverse_expansion(const Traversal& run, const std::shared_ptr<StackElem>& element,
                            std::size_t stack_size);
    // Executes a flow element of a parallel composition: opens, switches or closes the
    // environments of its branches, then goes on.
    bool traverse_flow(const Traversal& run, const std::shared_ptr<StackElem>& element);
    // Merges the two branches' environments at the end of a parallel composition into the
    // enclosing environment, or the world. Returns the additions held there before the merge.
    Database close_parallel(const Traversal& run, StackElem& end);
    // Gives the enclosing environment, or the world, back the additions it held before a merge.
    void restore_enclosing_additions(ModuleGeneric* world, Database before);
    // Expands a composite expression onto the composite stack.
    void extract_composite_to_stack(const Expression* expression,
                                    const std::shared_ptr<Bindings>& bindings, ModuleGeneric* world,
                                    ModuleAction* action, int level, const std::string& name,
                                    bool trace);
    // Executes an action call of a composite body: every loaded action of the called name, each
    // under each of its precondition's true tuples, best recorded rating first.
    bool traverse_term(const Traversal& run, const std::shared_ptr<StackElem>& element,
                       std::size_t stack_size);
    enum class CallOutcome { SUCCEEDED, FAILED };
    // What the execution of one action call of a composite body works with.
    struct TermCall {
        const Traversal& run;
        const std::shared_ptr<StackElem>& element;  // the call's element, popped
        std::size_t stack_size;  // the composite stack's size after the call's element was popped
        int max_rating = -100;   // the best rating of the called actions' choices
    };
    // Tries one action of the called name.
    CallOutcome call_action(TermCall& call, ModuleAction* callee);
    // The choices of the called action: the true tuples of its precondition, each with the
    // rating recorded for it.
    std::multiset<ActionEntry, action_entry_compare> rank_choices(const Traversal& run,
                                                                  ModuleAction* callee,
                                                                  const Result& answer);
    // Applies one choice of the called action and goes on; true when a plan was found.
    bool try_choice(TermCall& call, ModuleAction* callee, const ActionEntry& choice,
                    const std::vector<std::string>& names, const Bindings& bindings);
    // Applies the called action: its effects, or its body put on the stack.
    void apply_call(const TermCall& call, ModuleAction* callee, const Bindings& bindings);
    // Goes on past a choice under its key. The choice's rating starts at the call's, ends in
    // choice_rating and counts for the call.
    bool continue_with_choice(TermCall& call, const std::string& key, int rating_in,
                              int& choice_rating);
    // Records a choice's rating under its key and keeps the best of the call.
    void note_choice_rating(TermCall& call, const std::string& key, int rating);
    // Goes on past a call in a parallel branch whose action has no satisfied precondition.
    CallOutcome let_through(TermCall& call, ModuleAction* callee);
    // Whether a variable bound in both is bound to different values.
    static bool conflicts_with(const Bindings& bindings, const Bindings& upper);
    // Puts a popped element back and undoes what executing it did to the environment stacks.
    void put_back(const std::shared_ptr<StackElem>& element, int step);
    // Removes the elements above the size from the composite stack.
    void trim_stack(std::size_t size, int step);
    // Keeps the larger of the stored rating and this one for the choice.
    void record_rating(int step, const std::string& key, int rating);
    int stored_rating(int step, const std::string& key) const;
    // The marked copy of a term of a composite body (one per term, kept for the problem's life).
    const Expression* simple_term(const Expression* term);

    std::vector<std::string>* beliefs_;           // owned
    std::vector<ModuleGeneric*> belief_modules_;  // borrowed modules
    std::vector<std::string>* actions_;           // owned
    std::vector<ModuleGeneric*> action_modules_;  // borrowed modules
    Expression* goal_;                            // owned
    int max_depth_;
    std::string name_;
    std::vector<std::string>* heuristics_;  // owned

    bool goal_probing_ = false;
    bool increase_rating_only_ = false;
    bool strict_increase_rating_only_ = false;
    bool composite_first_ = false;
    bool random_ = false;
    bool disallow_failed_preconditions_ = false;

    std::vector<std::shared_ptr<StackElem>> composite_stack_;
    std::vector<std::shared_ptr<Database>> remove_database_stack_;
    std::vector<std::shared_ptr<Database>> add_database_stack_;
    std::vector<int> selected_rating_;
    std::map<int, std::map<std::string, int>> composite_ratings_;
    std::map<const Expression*, std::unique_ptr<Expression>> simple_terms_;
    ReasoningCache reasoning_cache_;  // the models of one search
    std::minstd_rand generator_;
};

}  // namespace Morvel
