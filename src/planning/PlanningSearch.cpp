// The depth-first planning search: goal checks in every belief, candidates ranked by rating,
// tentative applications undone through snapshots, and the plan printed in execution order.
#include <algorithm>
#include <chrono>
#include <iostream>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Expression.h"
#include "model/Value.h"
#include "modules/ModuleBelief.h"
#include "planning/ActionApplication.h"
#include "planning/ModuleAction.h"
#include "planning/ModuleProblem.h"
#include "planning/PlanningSupport.h"
#include "reasoning/Evaluation.h"
#include "reasoning/Result.h"

namespace Morvel {

namespace {

// The seed of the random heuristic: every execution makes the same choices, so a session
// replays exactly.
constexpr unsigned RANDOM_SEED = 1;

// The prefix of the search's trace lines.
std::string at_step(int step) {
    // For step 3 this gives "(Step 3) ", whose trailing space separates the prefix from the
    // message that follows.
    return "(Step " + std::to_string(step) + ") ";
}

// The key prefix of a composite action the search takes: no choice was made inside it yet.
const std::string NO_CHOICES;

// The stack element that executes an action's composite body under the bindings.
std::shared_ptr<StackElem> body_element(const ModuleAction& action, const Bindings& bindings) {
    // make_shared builds a new Bindings from the caller's, so the element keeps its bindings after
    // the caller's copy is gone while it waits on the composite stack.
    return std::make_shared<StackElem>(TagType::EXPRESSION, action.get_composite_expr(),
                                       std::make_shared<Bindings>(bindings), action.get_name(), 0);
}

void trace_composite_start(int step, const StackElem& element) {
    if (!is_debug_enabled(DEBUG_COMPOSITE)) return;
    std::cout << at_step(step) << "[composite] START composite! \"" << element.print()
              << "\" put on stack!\n";
}

// What a composite body that found no plan left on the stack.
void trace_composite_exit(int step, const std::vector<std::shared_ptr<StackElem>>& stack) {
    // Tracing only: nothing is printed unless the composite debug switch is on.
    if (!is_debug_enabled(DEBUG_COMPOSITE)) return;
    std::cout << at_step(step) << "[composite] After exit stack size is " << stack.size() << "\n";
    if (!stack.empty()) {
        std::cout << at_step(step) << "[composite] Value on stack \"" << stack.back()->print()
                  << "\" after exit!\n";
    }
}

// Only a closed answer counts: an answer that still has variable names is not a held goal here,
// even when its rows are true.
bool holds_true(const Result& answer) {
    return answer.get_variable_names().empty() &&
           answer.get_valuation().get_first_logic_value() == TRUE;
}

}  // namespace

// Runs one planning session: a depth-first search from step 0 whose successful actions are
// collected in plan, deepest first, then printed reversed with the elapsed time. Worlds are
// snapshotted first and restored by a guard object, so the search itself may change them freely.
void ModuleProblem::reason() {
    std::vector<std::string> plan;
    // Reseeding at each call makes every session make the same random choices, whatever earlier
    // sessions drew.
    generator_.seed(RANDOM_SEED);
    const auto start = std::chrono::steady_clock::now();

    // Whatever happens, every world the search may act on is put back as it was, and the
    // search's stacks are emptied for the next execution.
    std::vector<WorldSnapshot> before;
    // Snapshots every local or group member of every belief, which are exactly the worlds
    // collect_candidates may hand to an action; the static_cast relies on belief_modules_ holding
    // belief modules.
    for (ModuleGeneric* belief : belief_modules_) {
        for (ModuleGeneric* world : *static_cast<ModuleBelief*>(belief)->get_member_modules()) {
            if (is_world(world)) before.emplace_back(world);
        }
    }
    // The destructor runs both on a normal return and when an exception such as an interrupt
    // leaves reason, so worlds and stacks are reset in either case.
    struct RestoreOnExit {
        ModuleProblem& problem;
        const std::vector<WorldSnapshot>& worlds;
        ~RestoreOnExit() {
            // In reverse, so that a world listed twice ends as its first snapshot has it.
            for (auto it = worlds.rbegin(); it != worlds.rend(); ++it) it->restore();
            problem.reset_search_state();
        }
    } restore_on_exit{*this, before};

    // Baseline for the rating filters at step 0: candidate ratings are 0 or a non-negative probe
    // rating, so -200 never filters out a first-level candidate, even in strict mode.
    selected_rating_.push_back(-200);
    // A negative rating makes find_and_apply_action search; a value of 0 or more would make it
    // only rate the goal.
    int rating = -1;
    const bool found = find_and_apply_action(0, plan, rating);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (found) {
        std::cout << "\nPlan found:\n";
        int number = 1;
        // try_candidate appends an action after its deeper steps have succeeded, so plan holds the
        // last action first and is walked backwards to print execution order.
        for (auto entry = plan.rbegin(); entry != plan.rend(); ++entry) {
            // Entries starting with a space were written with an indent and print under "#> "
            // without a number; only unindented entries are numbered, from 1.
            if (!entry->empty() && (*entry)[0] == ' ') {
                std::cout << "#> " << *entry << "\n";
            } else {
                std::cout << number++ << ". " << *entry << "\n";
            }
        }
        std::cout << "\nPlanning took " << elapsed << " milliseconds.\n";
    } else {
        std::cout << "\nNo plan found (planning took " << elapsed << " milliseconds).\n";
    }
}

// Empties the search's shared stacks, ratings and reasoning cache, so the next session starts with
// none of this session's state.
void ModuleProblem::reset_search_state() {
    composite_stack_.clear();
    add_database_stack_.clear();
    remove_database_stack_.clear();
    selected_rating_.clear();
    composite_ratings_.clear();
    reasoning_cache_.clear();
}

// Works in two modes chosen by rating. With a rating of 0 or more it is a probe's look-ahead: it
// only stores the goal's rating and returns false. With a negative rating it searches: success if
// the goal already holds, failure at the depth limit, otherwise candidates are tried in order
// until one leads to the goal.
bool ModuleProblem::find_and_apply_action(int step, std::vector<std::string>& plan, int& rating) {
    // Polled at every step, probes included.
    poll_interrupt();
    const bool planning = is_debug_enabled(DEBUG_PLANNING);
    if (planning) {
        std::cout << "======================= Planning step " << step
                  << " =======================\n";
    }
    // Probe mode: probe sets rating to 50 before calling, so the step after a tentative action is
    // rated but never expanded.
    if (rating >= 0) {
        rating = goal_rating(step);
        return false;
    }
    // The goal is checked before the depth limit, so a goal reached at exactly max_depth_ still
    // counts.
    if (goal_holds(step)) return true;
    if (step >= max_depth_) {
        if (planning) {
            std::cout << at_step(step) << "Warning: planning reached max allowed recursion depth "
                      << max_depth_ << "\n";
        }
        return false;
    }

    // The multiset keeps candidates in action_entry_compare order, and the loop always takes the
    // first.
    std::multiset<ActionEntry, action_entry_compare> candidates = collect_candidates(step, plan);
    bool found = false;
    while (!found && !candidates.empty()) {
        const ActionEntry entry = std::move(candidates.extract(candidates.begin()).value());
        // selected_rating_.back() is the rating of the candidate chosen one step up, or -200 at
        // step 0. With a parent rated 60, a candidate rated 50 is skipped in both modes, and one
        // rated 60 passes only the non-strict filter.
        if (increase_rating_only_ && entry.get_rating() < selected_rating_.back()) continue;
        if (strict_increase_rating_only_ && entry.get_rating() <= selected_rating_.back()) {
            continue;
        }
        // The loop ends at the first candidate that reaches the goal; failed candidates have
        // already restored their world.
        found = try_candidate(step, plan, rating, entry);
    }
    // Drops the entry that probing a composite creates for this step, so a later search reaching
    // the same step does not inherit it.
    composite_ratings_.erase(step);
    return found;
}

// Evaluates the goal in one belief; the evaluation's rating comes back through rating.
Result ModuleProblem::goal_answer(int step, ModuleGeneric* belief, bool traced, const char* check,
                                  int& rating) {
    if (traced) {
        std::cout << at_step(step) << "Plan execution - goal " << check << " in belief "
                  << belief->get_name() << "!\n";
    }
    return evaluate_expression_global(goal_, belief, interpreter_modules(), belief->get_domains(),
                                      rating);
}

// True as soon as any one belief holds the goal; later beliefs are not evaluated.
bool ModuleProblem::goal_holds(int step) {
    const bool planning = is_debug_enabled(DEBUG_PLANNING);
    for (ModuleGeneric* belief : belief_modules_) {
        int rating = 0;
        const Result answer = goal_answer(step, belief, planning, "check start", rating);
        if (planning) {
            std::cout << at_step(step)
                      << "Plan execution - goal result: " << answer.print(false, false) << "\n";
        }
        if (holds_true(answer)) return true;
    }
    return false;
}

// The best goal rating over all beliefs: a belief holding the goal counts 999999, any other its
// evaluation's rating. With beliefs rated 20 and 35 the result is 35; with no beliefs it stays
// -100.
int ModuleProblem::goal_rating(int step) {
    const bool probing_traced = is_debug_enabled(DEBUG_PROBING);
    int max_rating = -100;
    for (ModuleGeneric* belief : belief_modules_) {
        int rating = 0;
        const Result answer = goal_answer(step, belief, probing_traced, "rating", rating);
        const int value = holds_true(answer) ? 999999 : rating;
        max_rating = std::max(max_rating, value);
        if (probing_traced) {
            std::cout << at_step(step) << "Plan execution - goal rating in belief "
                      << belief->get_name() << " returned " << value
                      << " (current max: " << max_rating << ")!\n";
        }
    }
    if (probing_traced) {
        std::cout << at_step(step) << "Plan execution - goal rating returning " << max_rating
                  << "!\n";
    }
    return max_rating;
}

// Gathers a candidate for every true precondition tuple of every action, in every world of every
// belief. The lists are copied before select walks them, so belief_modules_ and the belief's
// member list are not changed.
std::multiset<ActionEntry, action_entry_compare> ModuleProblem::collect_candidates(
    int step, std::vector<std::string>& plan) {
    std::multiset<ActionEntry, action_entry_compare> candidates;
    const bool planning = is_debug_enabled(DEBUG_PLANNING);
    std::vector<ModuleGeneric*> beliefs = belief_modules_;
    ModuleGeneric* belief = nullptr;
    while (select(beliefs, belief)) {
        if (planning) {
            std::cout << at_step(step) << "Plan execution - checking belief module "
                      << belief->get_name() << "\n";
        }
        std::vector<ModuleGeneric*> worlds =
            *static_cast<ModuleBelief*>(belief)->get_member_modules();
        ModuleGeneric* world = nullptr;
        while (select(worlds, world)) {
            // Only local and group members are worlds an action may act on.
            if (!is_world(world)) continue;
            if (planning) {
                std::cout << at_step(step) << "Plan execution - checking world module "
                          << world->get_name() << "\n";
            }
            collect_in_world(step, plan, belief, world, candidates);
        }
    }
    return candidates;
}

// Builds the candidates for one world. Without goal probing each true tuple enters with rating 0;
// with it, each tuple is applied tentatively, rated by probe, and kept only if that rating is not
// negative.
void ModuleProblem::collect_in_world(int step, std::vector<std::string>& plan,
                                     ModuleGeneric* belief, ModuleGeneric* world,
                                     std::multiset<ActionEntry, action_entry_compare>& candidates) {
    const bool planning = is_debug_enabled(DEBUG_PLANNING);
    const bool probing_traced = is_debug_enabled(DEBUG_PROBING);
    std::vector<ModuleAction*> composites;
    std::vector<ModuleAction*> others;
    for (ModuleGeneric* module : action_modules_) {
        auto* action = static_cast<ModuleAction*>(module);
        (composite_first_ && action->is_composite() ? composites : others).push_back(action);
    }
    ModuleAction* action = nullptr;
    while (select_action(others, composites, action)) {
        if (planning) {
            std::cout << at_step(step) << "Checking action \"" << action->get_name() << "\":\n\n";
        }
        // A precondition that fails to evaluate yields an empty answer and rules the action out
        // instead of stopping the search.
        const Result answer = precondition_answer(action, world, step);
        if (planning) {
            std::cout << at_step(step) << "Plan execution - precondition result for action \""
                      << action->get_name() << "\":\n"
                      << answer.print(false, false) << "\n";
        }
        // Throws when a true row leaves one of the action's parameters unbound.
        std::vector<std::vector<Value*>> tuples = true_tuples(answer, action);
        const std::vector<std::string>& names = answer.get_variable_names();
        std::vector<Value*> tuple;
        while (select(tuples, tuple)) {
            // The tuple as an unrated entry, which probe applies tentatively.
            const ActionEntry probed(belief, world, action, tuple, names, 0);
            if (!goal_probing_) {
                if (planning || probing_traced) {
                    std::cout << at_step(step) << "Adding action \"" << action->get_name()
                              << "\" for belief \"" << belief->get_name() << "\" and world \""
                              << world->get_name() << "\" is executable with rank 0 and values: "
                              << value_list(names, tuple);
                }
                candidates.insert(probed);
                continue;
            }
            const int rating = probe(step, plan, probed, bindings_of(names, tuple));
            // A negative rating drops the tuple; probe gives -100 when the application may violate
            // constraints.
            if (rating < 0) continue;
            if (probing_traced) {
                std::cout << at_step(step) << "Adding action \"" << action->get_name()
                          << "\" for belief \"" << belief->get_name() << "\" and world \""
                          << world->get_name() << "\" is executable with rating " << rating
                          << " and values: " << value_list(names, tuple);
            }
            candidates.insert(ActionEntry(belief, world, action, tuple, names, rating));
        }
    }
}

// Applies the entry's action tentatively to its world and rates the state it leads to, then undoes
// everything: plan, composite and database stacks are cut back to their earlier sizes and the
// world is restored from a snapshot taken before any change.
int ModuleProblem::probe(int step, std::vector<std::string>& plan, const ActionEntry& entry,
                         const Bindings& bindings) {
    ModuleGeneric* world = entry.get_world();
    ModuleGeneric* belief = entry.get_belief();
    ModuleAction* action = entry.get_action();
    const WorldSnapshot snapshot(world);
    // A probe only rates. When a rating turned negative makes part of it search (an action of
    // the called name after another one), whatever it found is dropped with its stack elements.
    const std::size_t plan_size = plan.size();
    const std::size_t stack_size = composite_stack_.size();
    const std::size_t branches = add_database_stack_.size();
    // Any value of 0 or more puts the nested find_and_apply_action into rating-only mode; 50 stays
    // if nothing overwrites it.
    int rating = 50;
    if (!action->is_composite()) {
        process_non_composite(world, action, bindings, is_debug_enabled(DEBUG_PLANNING),
                              &reasoning_cache_);
        if (maybe_violated_constraints(belief, open_branches())) {
            rating = -100;
        } else {
            find_and_apply_action(step + 1, plan, rating);
        }
    } else {
        composite_stack_.push_back(body_element(*action, bindings));
        // operator[] creates an empty entry for this step if there is none; find_and_apply_action
        // erases it when the step ends.
        composite_ratings_[step];
        if (maybe_violated_constraints(belief, open_branches())) {
            rating = -100;
        } else {
            // Unlike start_composite, the entry-rating slot gets 0, the rating of the unrated
            // probed entry.
            traverse_composite_expr(
                Traversal{action, world, belief, step, 1, plan, rating, 0, NO_CHOICES});
        }
    }
    // std::min only ever truncates: a stack that the traversal left shorter than before stays as
    // it is.
    composite_stack_.resize(std::min(composite_stack_.size(), stack_size));
    add_database_stack_.resize(std::min(add_database_stack_.size(), branches));
    remove_database_stack_.resize(std::min(remove_database_stack_.size(), branches));
    plan.resize(plan_size);
    // The world is restored last, after the stacks referring to the tentative application are
    // gone.
    snapshot.restore();
    return rating;
}

// Applies one candidate in the search: its rating becomes the baseline for the next step's
// filters, a simple action is applied and the search continues at step + 1, a composite runs its
// body. The world is restored whether or not a plan was found; only plan keeps the result.
bool ModuleProblem::try_candidate(int step, std::vector<std::string>& plan, int& rating,
                                  const ActionEntry& entry) {
    ModuleGeneric* world = entry.get_world();
    ModuleGeneric* belief = entry.get_belief();
    ModuleAction* action = entry.get_action();
    const std::vector<std::string>& names = entry.get_variable_names();
    const Bindings bindings = bindings_of(names, entry.get_valuation());
    if (is_debug_enabled(DEBUG_PLANNING) || is_debug_enabled(DEBUG_PROBING)) {
        std::cout << at_step(step) << "Action \"" << action->get_name()
                  << "\" is executable with values: " << value_list(names, entry.get_valuation());
    }
    const WorldSnapshot snapshot(world);
    // Read by the next step's rating filters and popped again below, on success and failure alike.
    selected_rating_.push_back(entry.get_rating());

    bool success = false;
    if (action->is_composite()) {
        success = start_composite(step, plan, rating, entry, bindings);
    } else {
        process_non_composite(world, action, bindings, is_debug_enabled(DEBUG_PLANNING),
                              &reasoning_cache_);
        if (!maybe_violated_constraints(belief, open_branches())) {
            int deeper = -1;
            // -1 makes the deeper call a full search, independent of the caller's rating.
            success = find_and_apply_action(step + 1, plan, deeper);
        }
    }

    if (success) {
        // Pushed after the deeper steps, so plan is in reverse order; the empty indent makes it a
        // numbered entry.
        plan.push_back(plan_entry(action, names, entry.get_valuation(), ""));
        if (is_debug_enabled(DEBUG_PLANNING)) {
            std::cout << at_step(step) << "(planning) Planning success! " << action->get_name()
                      << "(" << argument_list(action, bindings) << ")\n";
        }
    }
    selected_rating_.pop_back();
    // A found plan is kept in plan only; the world goes back to its state before this candidate.
    snapshot.restore();
    return success;
}

// Puts the composite's body on the stack and traverses it with the candidate's rating. On failure
// the body's element is taken off again if it is still on top.
bool ModuleProblem::start_composite(int step, std::vector<std::string>& plan, int& rating,
                                    const ActionEntry& entry, const Bindings& bindings) {
    ModuleAction* action = entry.get_action();
    const std::shared_ptr<StackElem> element = body_element(*action, bindings);
    trace_composite_start(step, *element);
    composite_stack_.push_back(element);
    // Short-circuit: the body is traversed only when the belief's constraints are not possibly
    // violated.
    if (!maybe_violated_constraints(entry.get_belief(), open_branches()) &&
        traverse_composite_expr(Traversal{action, entry.get_world(), entry.get_belief(), step, 1,
                                          plan, rating, entry.get_rating(), NO_CHOICES})) {
        return true;
    }
    trace_composite_exit(step, composite_stack_);
    // A body that found no plan leaves its element on the stack (never taken, or put back).
    if (!composite_stack_.empty() && composite_stack_.back() == element) {
        composite_stack_.pop_back();
    }
    return false;
}

}  // namespace Morvel
