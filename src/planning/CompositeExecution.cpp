// Composite actions: their bodies are executed on a stack, element by element, with a recursion
// per element so that every choice inside can be backtracked; parallel branches collect their
// effects in environments of their own, merged when the composition ends.
#include <algorithm>
#include <iostream>
#include <optional>

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Expression.h"
#include "model/Value.h"
#include "planning/ActionApplication.h"
#include "planning/CompositeExecution.h"
#include "planning/ModuleAction.h"
#include "planning/ModuleProblem.h"
#include "planning/PlanningSupport.h"
#include "reasoning/Evaluation.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

// How deep composite actions may call composite actions; the keys of their choices grow with
// the depth, so the bound also bounds their length.
constexpr int MAX_COMPOSITE_LEVEL = 1000;

// Prefix of composite trace lines; for example step 4 gives "[composite] (Step 4) ".
std::string at_step(int step) {
    return "[composite] (Step " + std::to_string(step) + ") ";
}

std::string probing_at(int step) {
    return "[probing] (Step " + std::to_string(step) + ") ";
}

bool composite_traced() {
    return is_debug_enabled(DEBUG_COMPOSITE);
}

bool probing_traced() {
    return is_debug_enabled(DEBUG_PROBING);
}

// The indent of a plan entry made inside a composite action at this nesting level.
std::string indent_of(int level) {
    // Two spaces plus two per level: level 0 gives two spaces, level 2 gives six.
    std::string indent = "  ";
    for (int i = 0; i < level; ++i) indent += "  ";
    return indent;
}

// Makes copies of the saved databases the world's add and remove databases.
void install(ModuleGeneric* world, const StackElem& element) {
    *world->get_add_database() = copy_database(*element.saved_add);
    *world->get_remove_database() = copy_database(*element.saved_remove);
}

// The stored value of the row with these ids in the relation, or UNKNOWN.
logic_type value_in(const Database& database, const std::string& relation, const ValueId* ids,
                    std::size_t arity) {
    const Valuation* table = database.find(relation);
    // A missing relation, or one stored with another arity, cannot hold the tuple, so it reads as
    // UNKNOWN instead of being looked up with the wrong number of ids.
    if (table == nullptr || table->arity() != arity) return UNKNOWN;
    const Valuation::RowIndex row = table->find_row(ids);
    // A row that is found but is no longer alive counts as absent too.
    if (row == Valuation::NO_ROW || !table->row_alive(row)) return UNKNOWN;
    return static_cast<logic_type>(table->row_value(row));
}

// Whether into can take the rows of from: a table without rows takes from's arity first.
bool adopt_arity(Valuation& into, const Valuation& from) {
    // Only an empty table without an unknown product may change its arity; otherwise a mismatch
    // makes the callers skip the whole relation.
    if (into.row_count() == 0 && !into.has_unknown_product()) into.set_arity(from.arity());
    return into.arity() == from.arity();
}

// Merges the rows of from into into by knowledge join.
void merge_table(Valuation& into, const Valuation& from) {
    // Rows of a relation whose arity cannot be matched are dropped without notice.
    if (!adopt_arity(into, from)) return;
    from.for_each([&into](const ValueId* ids, logic_type value) { into.add_ids(ids, value); });
}

// The rows of the table as id tuples, in content order.
std::vector<std::pair<std::vector<ValueId>, logic_type>> ordered_rows(const Valuation& table) {
    // The rows are copied out, so callers can change the same table while going through them.
    std::vector<std::pair<std::vector<ValueId>, logic_type>> rows;
    table.for_each_ordered([&](const ValueId* ids, logic_type value) {
        rows.emplace_back(std::vector<ValueId>(ids, ids + table.arity()), value);
    });
    return rows;
}

// How a row that one parallel branch adds stands in the removals of the other branch and in
// those of its own.
struct Removals {
    // The value the row has in the other branch's removals; UNKNOWN when it is not there.
    logic_type in_other;
    // The same for the branch's own removals.
    logic_type in_same;
};

Removals removals_of(const std::string& relation, const std::vector<ValueId>& ids, logic_type value,
                     const Database& other_removals, const Database& own_removals, bool trace) {
    const Removals removals{value_in(other_removals, relation, ids.data(), ids.size()),
                            value_in(own_removals, relation, ids.data(), ids.size())};
    if (trace) {
        std::cout << "[composite] Checking elem with value " << value << "\n"
                  << "[composite] Checking elem: value_in_other " << removals.in_other
                  << ",  value_in_same " << removals.in_same << "\n";
    }
    return removals;
}

// A table of a branch environment under a heading, for the merge trace.
void trace_entry(const char* heading, const std::string& relation, const Valuation& table) {
    std::cout << "[composite] " << heading << relation << "\n";
    table.print();
}

// The first branch's additions: removed by the other branch, they conflict; removed by the same
// branch, nothing is known of them.
void settle_first_additions(Database& to_add_first, const Database& to_remove_first,
                            const Database& to_remove_second, bool trace) {
    if (trace) std::cout << "[composite] Checking to_add_first.\n";
    to_add_first.for_each([&](const std::string& relation, const Valuation& table) {
        if (trace) trace_entry("Checking single entry: ", relation, table);
        // rows is the very table being visited; the loop goes over a copy from ordered_rows, so
        // the changes below do not disturb it.
        Valuation& rows = *to_add_first.find(relation);
        for (const auto& [ids, value] : ordered_rows(table)) {
            const Removals removals =
                removals_of(relation, ids, value, to_remove_second, to_remove_first, trace);
            // The other branch's removal is checked first, so a row removed by both branches still
            // becomes INCONSISTENT. Example: the first branch adds p(a) and the second removes it,
            // so p(a) is INCONSISTENT.
            if (removals.in_other == TRUE) {
                rows.add_ids(ids.data(), INCONSISTENT);
            } else if (removals.in_same == TRUE) {
                // Removed only by its own branch, the row stays but its value becomes UNKNOWN;
                // find_row succeeds because the row came from this table.
                rows.set_row_value(rows.find_row(ids.data()), UNKNOWN);
            }
        }
        if (trace) trace_entry("After changes entry: ", relation, rows);
    });
}

// The second branch's additions join the first's, by the same rules.
void join_second_additions(Database& to_add_first, const Database& to_remove_first,
                           const Database& to_add_second, const Database& to_remove_second,
                           bool trace) {
    if (trace) std::cout << "[composite] Checking to_add_second.\n";
    to_add_second.for_each([&](const std::string& relation, const Valuation& table) {
        if (trace) trace_entry("Checking single entry: ", relation, table);
        // The second branch's rows go into the first branch's table for the relation, which takes
        // their arity if it has no rows; with differing arities the relation is skipped.
        Valuation& into = to_add_first.table(relation);
        if (!adopt_arity(into, table)) return;
        for (const auto& [ids, value] : ordered_rows(table)) {
            const Removals removals =
                removals_of(relation, ids, value, to_remove_first, to_remove_second, trace);
            // to_remove_first still holds only the first branch's removals here, because
            // collect_removals runs after this function.
            if (removals.in_other == TRUE) {
                if (trace) {
                    std::cout << "[composite] Adding entry: " << relation
                              << " with value INCONSISTENT\n";
                }
                into.add_ids(ids.data(), INCONSISTENT);
            } else if (removals.in_same != TRUE) {
                // Any value other than INCONSISTENT is added as TRUE; add_ids joins it with a row
                // the first branch may already have for the same tuple.
                const logic_type added = value == INCONSISTENT ? INCONSISTENT : TRUE;
                if (trace) {
                    std::cout << "[composite] Adding entry: " << relation << " with value " << added
                              << "\n";
                }
                into.add_ids(ids.data(), added);
            }
        }
    });
}

// Removals of both branches are collected; every tuple of a removal database is true.
void collect_removals(Database& to_remove_first, const Database& to_remove_second, bool trace) {
    if (trace) std::cout << "[composite] Checking to_remove_second.\n";
    to_remove_second.for_each([&](const std::string& relation, const Valuation& table) {
        if (trace) trace_entry("Checking single entry of to_remove_second: ", relation, table);
        Valuation& into = to_remove_first.table(relation);
        if (!adopt_arity(into, table)) return;
        // The stored values are ignored: each row joins as TRUE.
        table.for_each([&into](const ValueId* ids, logic_type) { into.add_ids(ids, TRUE); });
    });
}

// The branch of a composite if that is executed: the then-branch when the condition, evaluated
// in the world now, is true.
const Expression* chosen_branch(const Expression* expression, ModuleGeneric* world) {
    const Expression* condition = expression->get_left_expression();
    int rating = 0;
    // The condition is evaluated each time the if element is expanded, against the world as the
    // calls executed so far have left it.
    const Result answer =
        evaluate_expression_global(const_cast<Expression*>(condition), world, interpreter_modules(),
                                   world->get_domains(), rating);
    // A condition with free variables answers with a table over them, not one value, and is
    // rejected.
    if (!answer.get_variable_names().empty()) {
        throw new Exception(
            "Condition of composite if-action have to evaluate to single logic value. "
            "Problematic expression: " +
            print_expression(condition));
    }
    // Only TRUE picks the then-branch; FALSE, UNKNOWN and INCONSISTENT all pick the else-branch.
    const bool holds = answer.get_valuation().get_first_logic_value() == TRUE;
    return holds ? expression->get_right_expression() : expression->get_else_expression();
}

// Puts the elements of one expanded composite expression on the composite stack, each with the
// expression's bindings, the name of its action and its nesting level.
class BodyPusher {
  public:
    // The pusher keeps references to the caller's stack, bindings and name, so it is used only
    // within the call that makes it; each element takes its own share of the bindings pointer.
    BodyPusher(std::vector<std::shared_ptr<StackElem>>& stack,
               const std::shared_ptr<Bindings>& bindings, const std::string& name, int level,
               bool trace)
        : stack_(stack), bindings_(bindings), name_(name), level_(level), trace_(trace) {}

    void push_expression(const Expression* body, bool parallel_branch) {
        auto element =
            std::make_shared<StackElem>(TagType::EXPRESSION, body, bindings_, name_, level_);
        // Elements marked as a parallel branch may let a call with failed preconditions through,
        // in call_action.
        element->parallel_branch = parallel_branch;
        push(element);
    }

    // The stack is read from the top: START, the left branch, RESET, the right branch, END.
    void push_parallel(const Expression* expression, ModuleGeneric* world) {
        // Every parallel element starts its branch from the world as it is now; the elements
        // only read the saved databases, so one copy serves all three.
        auto saved_add = std::make_shared<Database>(copy_database(*world->get_add_database()));
        auto saved_remove =
            std::make_shared<Database>(copy_database(*world->get_remove_database()));
        // The end element is made first so the reset element can point to it as its partner;
        // through it the reset hands the first branch's environment to the end.
        auto end = std::make_shared<StackElem>(TagType::END_PARALLEL, name_, level_);
        auto reset =
            std::make_shared<StackElem>(TagType::RESET_ENV_PARALLEL, end.get(), name_, level_);
        auto start = std::make_shared<StackElem>(TagType::START_PARALLEL, name_, level_);
        for (StackElem* element : {end.get(), reset.get(), start.get()}) {
            element->saved_add = saved_add;
            element->saved_remove = saved_remove;
        }
        // Pushing end first and start last leaves start on top, so the left branch runs before the
        // right.
        push(end);
        push_expression(expression->get_right_expression(), true);
        push(reset);
        push_expression(expression->get_left_expression(), true);
        push(start);
    }

  private:
    void push(const std::shared_ptr<StackElem>& element) {
        stack_.push_back(element);
        if (trace_) std::cout << "[composite] \"" << element->print() << "\" put on stack!\n";
    }

    std::vector<std::shared_ptr<StackElem>>& stack_;
    const std::shared_ptr<Bindings>& bindings_;
    const std::string& name_;
    int level_;
    bool trace_;
};

// Trace lines of the execution of a composite body. Each checks its debug switch itself, so that
// the control flow calls it unconditionally and no line is built while its switch is off.

void trace_traversal(int step, int rating) {
    // The banner appears when either the composite or the probing trace is on.
    if (!composite_traced() && !probing_traced()) return;
    std::cout << "[composite] ======================= traverse_composite_expr step " << step
              << " (rating " << rating << ") =======================\n";
}

// The element taken from the stack, then what kind of element it is.
void trace_read(int step, const StackElem& element, std::size_t stack_size) {
    if (!composite_traced()) return;
    const std::string printed = element.print();
    std::cout << at_step(step) << "Read \"" << printed
              << "\" from stack! Current size is: " << stack_size << "\n";
    if (element.tag == TagType::EXPRESSION) {
        std::cout << at_step(step) << "Read EXPRESSION \"" << printed << "\"!\n";
    } else {
        std::cout << at_step(step) << "Read " << printed << "!\n";
    }
}

void trace_expansion(int step, const StackElem& element) {
    if (!composite_traced()) return;
    std::cout << "[composite] (Step " << step
              << "d) Expression read from stack is composite! Read expression is \""
              << element.print() << "\" and will be put on stack!\n";
}

// The rating an element hands back, and where it comes from.
void trace_rating_output(int step, int rating, const char* source) {
    if (!probing_traced()) return;
    std::cout << probing_at(step) << "Setting rating " << rating << " as output (" << source
              << ")!\n";
}

void trace_merge(int step, const std::string& relation, const Valuation& table) {
    if (!composite_traced()) return;
    std::cout << at_step(step) << "Adding name " << relation
              << " to 'add_database' with valuation:\n";
    table.print();
}

void trace_composite_term(int step) {
    if (composite_traced()) std::cout << at_step(step) << "Composite term!\n";
}

void trace_checking_action(int step, const ModuleAction& callee) {
    if (!composite_traced()) return;
    std::cout << at_step(step) << "Checking action \"" << callee.get_name() << "\":\n\n";
}

void trace_precondition(int step, const ModuleAction& callee, const Result& answer) {
    if (!composite_traced()) return;
    std::cout << at_step(step) << "Plan execution - precondition result for action \""
              << callee.get_name() << "\":\n"
              << answer.print(false, false) << "\n";
}

void trace_binding_mismatch() {
    if (!composite_traced()) return;
    std::cout << "Warning: TRUE binding skipped due to mismatch with binding from upper layer!\n";
}

void trace_executable(int step, const ModuleAction& callee, int rating,
                      const std::vector<std::string>& names, const std::vector<Value*>& values,
                      int max_rating) {
    if (!composite_traced() && !probing_traced()) return;
    std::cout << at_step(step) << "Action \"" << callee.get_name()
              << "\" is executable with rating " << rating
              << " and values: " << value_list(names, values) << "max_rating: " << max_rating
              << "\n";
}

void trace_call_expansion(int step, const ModuleAction& callee) {
    if (!composite_traced()) return;
    std::cout << at_step(step) << "Action is composite! \""
              << print_expression(callee.get_composite_expr()) << "\" will be put to stack!\n";
}

void trace_before_choice(int step, int rating) {
    if (!probing_traced()) return;
    std::cout << probing_at(step) << "Before recursive call; rating_local: " << rating << "\n";
}

void trace_after_choice(int step, int rating, int max_rating) {
    if (!probing_traced()) return;
    std::cout << probing_at(step) << "After recursive call; rating_local: " << rating
              << ", max_rating: " << max_rating << "\n";
}

void trace_violated(int step, const ModuleAction& callee, const std::vector<std::string>& names,
                    const std::vector<Value*>& values) {
    if (!composite_traced() && !probing_traced()) return;
    std::cout << at_step(step) << "Action \"" << callee.get_name()
              << "\" violated constraints with values: " << value_list(names, values);
}

void trace_let_through(int step, const ModuleAction& callee) {
    if (!composite_traced()) return;
    std::cout << at_step(step) << "Action \"" << callee.get_name()
              << "\" is not executable due to failed preconditions! Letting it conditionally "
                 "through! ";
}

// A call that led to a plan: with its arguments, or let through without them (no bindings).
void trace_call_success(int step, const ModuleAction& callee, const Bindings* bindings) {
    if (!composite_traced()) return;
    std::cout << at_step(step) << "(planning) Planning success! " << callee.get_name();
    // Null bindings mean the call was let through, with no arguments to print.
    if (bindings != nullptr) {
        std::cout << "(" << argument_list(&callee, *bindings) << ")\n";
    } else {
        std::cout << "() - failed preconditions!\n";
    }
}

}  // namespace

std::string get_id(const std::string& action, const std::string& belief, const std::string& world,
                   int step, int level, const std::vector<Value*>* valuation) {
    // Example: step 3, level 1, action move, belief b and world w with two values printing as x
    // and y give "3.1.move.b.w.x.y."; a null valuation ends in "failed." instead.
    std::string id = std::to_string(step) + "." + std::to_string(level) + "." + action + "." +
                     belief + "." + world + ".";
    if (valuation == nullptr) return id + "failed.";
    for (const Value* value : *valuation) id += value->print(true) + ".";
    return id;
}

void combine_parallel_parts(Database& to_add_first, Database& to_remove_first,
                            const Database& to_add_second, const Database& to_remove_second,
                            bool trace) {
    // The order matters: additions are settled and joined while to_remove_first holds only the
    // first branch's removals, and only then are the second's removals added to it. The result is
    // left in the first branch's databases.
    settle_first_additions(to_add_first, to_remove_first, to_remove_second, trace);
    join_second_additions(to_add_first, to_remove_first, to_add_second, to_remove_second, trace);
    collect_removals(to_remove_first, to_remove_second, trace);
}

const Expression* ModuleProblem::simple_term(const Expression* term) {
    // operator[] inserts a null entry for a term seen the first time, so each term gets one marked
    // copy, kept in simple_terms_ and reused afterwards.
    std::unique_ptr<Expression>& marked = simple_terms_[term];
    if (marked == nullptr) {
        marked = std::make_unique<Expression>(TERM_EXPR, nullptr, nullptr, term->get_term());
        // The copy shares the original's term and is flagged as a simple relation, which
        // traverse_term demands.
        marked->set_delete_term(false);
        marked->set_simple_relation_flag(true);
    }
    return marked.get();
}

void ModuleProblem::extract_composite_to_stack(const Expression* expression,
                                               const std::shared_ptr<Bindings>& bindings,
                                               ModuleGeneric* world, ModuleAction* action,
                                               int level, const std::string& name, bool trace) {
    BodyPusher pusher(composite_stack_, bindings, name, level, trace);
    const expression_type type = expression->get_type();
    // Only an implication with an else part counts as an if; one without falls through to the
    // exception.
    if (type == IMPLICATION_EXPR && expression->get_else_expression() != nullptr) {
        if (trace) std::cout << "[composite] Composite if!\n";
        pusher.push_expression(chosen_branch(expression, world), false);
    } else if (type == TERM_EXPR) {
        if (trace) std::cout << "[composite] Composite term!\n";
        pusher.push_expression(simple_term(expression), false);
    } else if (type == PARALLEL_EXPR) {
        if (trace) std::cout << "[composite] Composite parallel!\n";
        pusher.push_parallel(expression, world);
    } else if (type == SEQUENTIAL_EXPR) {
        if (trace) std::cout << "[composite] Composite sequential!\n";
        // The right part goes on first so the left part is on top and runs first.
        pusher.push_expression(expression->get_right_expression(), false);
        pusher.push_expression(expression->get_left_expression(), false);
    } else {
        throw new Exception(
            "Allowed relations between actions in composite expression are '||', ';' and '=>'. "
            "Unexpected operator found in composite action " +
            action->get_name());
    }
}

std::string ModuleProblem::Traversal::choice_key(const ModuleAction& callee,
                                                 const std::vector<Value*>* valuation) const {
    return key_prefix +
           get_id(callee.get_name(), belief->get_name(), world->get_name(), step, level, valuation);
}

bool ModuleProblem::continue_after(const Traversal& run) {
    // While elements remain, the search goes on inside the composite; once the stack is empty the
    // composite is done and planning goes on at the next step.
    if (!composite_stack_.empty()) return traverse_composite_expr(run.next_element());
    // For the search from here on, selected_rating_ ends with this choice's rating; PopOnExit
    // removes it on return or on an exception, keeping the vector balanced.
    selected_rating_.push_back(run.rating_in);
    struct PopOnExit {
        std::vector<int>& ratings;
        ~PopOnExit() { ratings.pop_back(); }
    } pop_on_exit{selected_rating_};
    return find_and_apply_action(run.step + 1, run.plan, run.rating);
}

bool ModuleProblem::traverse_composite_expr(const Traversal& run) {
    // Each element taken is a point where an interrupt can stop a long search.
    poll_interrupt();
    trace_traversal(run.step, run.rating);
    const std::shared_ptr<StackElem> element = composite_stack_.back();
    composite_stack_.pop_back();
    // The size after the pop is what the handlers trim back to; on failure each handler leaves the
    // stack as it was on entry, element included, so the caller can try another choice.
    const std::size_t stack_size = composite_stack_.size();
    trace_read(run.step, *element, stack_size);
    if (element->tag != TagType::EXPRESSION) return traverse_flow(run, element);
    if (element->expression->get_type() == TERM_EXPR) {
        return traverse_term(run, element, stack_size);
    }
    return traverse_expansion(run, element, stack_size);
}

bool ModuleProblem::traverse_expansion(const Traversal& run,
                                       const std::shared_ptr<StackElem>& element,
                                       std::size_t stack_size) {
    trace_expansion(run.step, *element);
    // The element's children go on the stack with its bindings, name and level; the constraint
    // check runs before the first child is read.
    extract_composite_to_stack(element->expression, element->bindings, run.world, run.action,
                               element->level, element->name, composite_traced());
    const bool consistent = !maybe_violated_constraints(run.belief, open_branches());
    const bool success = consistent && continue_after(run);
    // -50 marks a path cut off by violated constraints, the same rating try_choice records for
    // such a choice.
    if (!consistent) run.rating = -50;
    trace_rating_output(run.step, run.rating,
                        consistent ? "cexpr - pass through" : "cexpr - failed precondition");
    if (success) return true;
    // Children still on the stack, pushed by the expansion or put back by a failed deeper call,
    // are removed before the element itself goes back.
    trim_stack(stack_size, run.step);
    put_back(element, run.step);
    return false;
}

bool ModuleProblem::traverse_flow(const Traversal& run, const std::shared_ptr<StackElem>& element) {
    std::optional<Database> before_merge;
    if (element->tag == TagType::START_PARALLEL) {
        // START opens a new environment: the branch's additions and removals are collected in
        // fresh databases, and the world starts from the databases saved when the parallel was
        // pushed.
        add_database_stack_.push_back(std::make_shared<Database>());
        remove_database_stack_.push_back(std::make_shared<Database>());
        install(run.world, *element);
    } else if (element->tag == TagType::RESET_ENV_PARALLEL) {
        // The first branch's environment waits at the end element; the second starts empty.
        element->partner->first_add = add_database_stack_.back();
        element->partner->first_remove = remove_database_stack_.back();
        add_database_stack_.back() = std::make_shared<Database>();
        remove_database_stack_.back() = std::make_shared<Database>();
        // The second branch starts from the same saved world as the first.
        install(run.world, *element);
    } else {
        // END merges both branches into the enclosing additions and keeps what those were before,
        // for the undo below.
        before_merge = close_parallel(run, *element);
    }
    // Constraints are asked only when open_branches() is below 1.
    const bool consistent = !maybe_violated_constraints(run.belief, open_branches());
    const bool success = consistent && continue_after(run);
    if (!consistent) run.rating = -50;
    trace_rating_output(run.step, run.rating, "flow elem - pass through");
    // Whether or not the rest of the search succeeded, the merge is undone on the way back, so
    // earlier levels of the recursion see the additions as they were.
    if (before_merge) restore_enclosing_additions(run.world, std::move(*before_merge));
    if (success) return true;
    put_back(element, run.step);
    return false;
}

Database ModuleProblem::close_parallel(const Traversal& run, StackElem& end) {
    // The world gets back the databases saved before the parallel; the branches act on the result
    // only through their environments.
    install(run.world, end);
    const std::shared_ptr<Database> second_add = add_database_stack_.back();
    const std::shared_ptr<Database> second_remove = remove_database_stack_.back();
    add_database_stack_.pop_back();
    remove_database_stack_.pop_back();
    // The first branch's environment comes from the hand-over at the reset element; without one,
    // the first branch counts as having no effects.
    Database first_add = end.first_add ? copy_database(*end.first_add) : Database();
    Database first_remove = end.first_remove ? copy_database(*end.first_remove) : Database();
    // Example: the left branch adds q(a), the right adds r(b) and removes q(a); q(a) becomes
    // INCONSISTENT, r(b) TRUE, and both are merged into the target.
    combine_parallel_parts(first_add, first_remove, *second_add, *second_remove,
                           composite_traced());
    // Nested in an enclosing branch, the result goes into that branch's additions; otherwise into
    // the world's own add database.
    Database* merged_into = add_database_stack_.empty() ? run.world->get_add_database()
                                                        : add_database_stack_.back().get();
    // A copy of the target before the merge, returned so traverse_flow can undo it.
    Database before = copy_database(*merged_into);
    // Removals made inside the branches are not applied after the composition.
    first_add.for_each([&](const std::string& relation, const Valuation& table) {
        trace_merge(run.step, relation, table);
        merge_table(merged_into->table(relation), table);
    });
    return before;
}

void ModuleProblem::restore_enclosing_additions(ModuleGeneric* world, Database before) {
    // By now the slot on top of the stack may hold another database than the merge wrote into (a
    // reset element of the enclosing composition was executed and put back), so the slot is
    // replaced rather than the database written through.
    if (add_database_stack_.empty()) {
        *world->get_add_database() = std::move(before);
    } else {
        add_database_stack_.back() = std::make_shared<Database>(std::move(before));
    }
}

bool ModuleProblem::traverse_term(const Traversal& run, const std::shared_ptr<StackElem>& element,
                                  std::size_t stack_size) {
    trace_composite_term(run.step);
    // Only a marked simple relation, an action name with arguments, may stand as a term.
    if (!element->expression->is_simple_relation()) {
        throw new Exception(
            "[composite] Allowed terms in composite expression should be only action name with "
            "arguments. Unexpected term found in composite action " +
            run.action->get_name() + "\n");
    }
    // One TermCall serves every action of that name, so max_rating gathers the best rating over
    // all of them.
    TermCall call{run, element, stack_size};
    const std::string& called = element->expression->get_term()->get_relation();
    std::vector<ModuleGeneric*> actions;
    // The loop runs over a copy of the loaded actions, so a change to that list during the
    // recursion below does not affect it; with none loaded, nothing matches.
    if (const std::vector<ModuleGeneric*>* loaded = interpreter_actions()) actions = *loaded;
    for (ModuleGeneric* module : actions) {
        // Several loaded actions may share the name; each is tried in turn until one leads to a
        // plan.
        if (module->get_name() != called) continue;
        auto* callee = static_cast<ModuleAction*>(module);
        const CallOutcome outcome = call_action(call, callee);
        if (outcome == CallOutcome::SUCCEEDED) return true;
    }
    // No action of the name led to a plan: the term goes back on the stack for the caller's next
    // choice.
    put_back(element, run.step);
    return false;
}

ModuleProblem::CallOutcome ModuleProblem::call_action(TermCall& call, ModuleAction* callee) {
    const Traversal& run = call.run;
    trace_checking_action(run.step, *callee);
    // The precondition is asked of the world as the composite has left it so far.
    const Result answer = precondition_answer(callee, run.world, run.step);
    trace_precondition(run.step, *callee, answer);
    const std::multiset<ActionEntry, action_entry_compare> choices =
        rank_choices(run, callee, answer);
    // With no true tuple, a call inside a parallel branch is let through unless failed
    // preconditions are disallowed; elsewhere it just fails.
    if (choices.empty() && call.element->parallel_branch && !disallow_failed_preconditions_) {
        return let_through(call, callee);
    }
    const std::vector<std::string>& names = answer.get_variable_names();
    for (const ActionEntry& choice : choices) {
        // In the increase-rating modes, and only while the rating is negative, choices rated below
        // the last selected rating are skipped. Example: last selected 10 and a choice rated 5 is
        // skipped.
        if (run.rating < 0 && (increase_rating_only_ || strict_increase_rating_only_) &&
            choice.get_rating() < selected_rating_.back()) {
            continue;
        }
        const Bindings bindings = bindings_of(names, choice.get_valuation());
        // Names bound by the enclosing composite must keep their values. Example: upper X=a and a
        // tuple giving X=b is skipped; a name the upper bindings lack is free.
        if (conflicts_with(bindings, *call.element->bindings)) {
            trace_binding_mismatch();
            continue;
        }
        if (try_choice(call, callee, choice, names, bindings)) return CallOutcome::SUCCEEDED;
    }
    // Every choice failed: the best rating any of them got becomes the run's rating.
    run.rating = call.max_rating;
    trace_rating_output(run.step, run.rating, "from max_rating");
    return CallOutcome::FAILED;
}

std::multiset<ActionEntry, action_entry_compare> ModuleProblem::rank_choices(const Traversal& run,
                                                                             ModuleAction* callee,
                                                                             const Result& answer) {
    std::vector<std::vector<Value*>> tuples = true_tuples(answer, callee);
    std::multiset<ActionEntry, action_entry_compare> choices;
    std::vector<Value*> tuple;
    // Each true tuple is rated by what earlier attempts recorded for the same key at this step, 0
    // when nothing was; the multiset puts higher ratings first and keeps equal ones in the order
    // found.
    while (select(tuples, tuple)) {
        const int rating = stored_rating(run.step, run.choice_key(*callee, &tuple));
        // Variable names are left empty here; call_action takes them from the answer.
        choices.insert(ActionEntry(run.belief, run.world, callee, tuple, {}, rating));
    }
    return choices;
}

bool ModuleProblem::try_choice(TermCall& call, ModuleAction* callee, const ActionEntry& choice,
                               const std::vector<std::string>& names, const Bindings& bindings) {
    const Traversal& run = call.run;
    const std::vector<Value*>& values = choice.get_valuation();
    trace_executable(run.step, *callee, choice.get_rating(), names, values, call.max_rating);
    // The world is captured before the call and restored after it whatever the outcome, so the
    // next choice starts from the same state.
    const WorldSnapshot snapshot(run.world);
    apply_call(call, callee, bindings);
    const std::string key = run.choice_key(*callee, &values);
    bool success = false;
    // A choice that breaks constraints is not followed; it is recorded with -50.
    if (maybe_violated_constraints(run.belief, open_branches())) {
        trace_violated(run.step, *callee, names, values);
        note_choice_rating(call, key, -50);
    } else {
        trace_before_choice(run.step, run.rating);
        int choice_rating = 0;
        success = continue_with_choice(call, key, choice.get_rating(), choice_rating);
        trace_after_choice(run.step, choice_rating, call.max_rating);
    }
    if (success) {
        trace_call_success(run.step, *callee, &bindings);
        // Entries of later calls were pushed while the recursion ran, so this call's entry comes
        // after them in the plan.
        run.plan.push_back(plan_entry(callee, names, values, indent_of(call.element->level)));
    } else {
        // On failure the children a composite callee pushed are removed, back to the size when the
        // term was read.
        trim_stack(call.stack_size, run.step);
    }
    snapshot.restore();
    return success;
}

void ModuleProblem::apply_call(const TermCall& call, ModuleAction* callee,
                               const Bindings& bindings) {
    const Traversal& run = call.run;
    if (!callee->is_composite()) {
        // Inside a parallel branch the effects go into the innermost branch environment; outside,
        // null databases send them to the world's own.
        process_non_composite(
            run.world, add_database_stack_.empty() ? nullptr : add_database_stack_.back().get(),
            remove_database_stack_.empty() ? nullptr : remove_database_stack_.back().get(), callee,
            bindings, composite_traced(), &reasoning_cache_);
        return;
    }
    trace_call_expansion(run.step, *callee);
    // A composite action that calls itself would expand without end.
    const int level = call.element->level + 1;
    if (level > MAX_COMPOSITE_LEVEL) {
        // Example: a composite action that calls itself expands once per call, and the expansion
        // that would reach level 1001 throws.
        throw new Exception("Composite actions nested more than " +
                            std::to_string(MAX_COMPOSITE_LEVEL) +
                            " levels deep in composite action " + run.action->get_name() + "!\n");
    }
    extract_composite_to_stack(callee->get_composite_expr(), std::make_shared<Bindings>(bindings),
                               run.world, run.action, level, callee->get_name(),
                               composite_traced());
}

bool ModuleProblem::continue_with_choice(TermCall& call, const std::string& key, int rating_in,
                                         int& choice_rating) {
    // choice_rating starts at the run's rating; the traversal made by after_choice carries it,
    // rating_in and the key into the rest of the search, and its final value is recorded for the
    // key.
    choice_rating = call.run.rating;
    const bool success = continue_after(call.run.after_choice(choice_rating, rating_in, key));
    note_choice_rating(call, key, choice_rating);
    return success;
}

void ModuleProblem::note_choice_rating(TermCall& call, const std::string& key, int rating) {
    // A rating is stored only while the run's rating is positive; max_rating is raised in any
    // case. Example: choices rated -50 and then 3 leave max_rating at least 3.
    if (call.run.rating > 0) record_rating(call.run.step, key, rating);
    call.max_rating = std::max(call.max_rating, rating);
}

ModuleProblem::CallOutcome ModuleProblem::let_through(TermCall& call, ModuleAction* callee) {
    // A failed precondition inside a parallel branch: the search goes on as if the call were
    // made, with no values bound.
    const Traversal& run = call.run;
    trace_let_through(run.step, *callee);
    // The key ends in "failed.", so the let-through call has its own stored rating apart from any
    // valued choice.
    const std::string key = run.choice_key(*callee, nullptr);
    int choice_rating = 0;
    if (continue_with_choice(call, key, stored_rating(run.step, key), choice_rating)) {
        trace_call_success(run.step, *callee, nullptr);
        // The plan records the call with empty arguments and the failed-precondition note.
        run.plan.push_back(indent_of(call.element->level) + callee->get_name() +
                           "() - failed preconditions");
        trim_stack(call.stack_size, run.step);
        return CallOutcome::SUCCEEDED;
    }
    run.rating = call.max_rating;
    return CallOutcome::FAILED;
}

bool ModuleProblem::conflicts_with(const Bindings& bindings, const Bindings& upper) {
    for (const auto& [name, value] : bindings) {
        const auto bound = upper.find(name);
        // Only names both sides bind are compared, by value; with empty upper bindings nothing
        // conflicts.
        if (bound != upper.end() && *bound->second != *value) return true;
    }
    return false;
}

void ModuleProblem::put_back(const std::shared_ptr<StackElem>& element, int step) {
    composite_stack_.push_back(element);
    const bool trace = composite_traced();
    // Putting back undoes what executing the element did to the environment stacks: START had
    // pushed an environment, RESET had replaced the top one, END had popped one.
    switch (element->tag) {
        case TagType::START_PARALLEL:
            if (trace) std::cout << at_step(step) << "Putting back START_PARALLEL!\n";
            add_database_stack_.pop_back();
            remove_database_stack_.pop_back();
            break;
        case TagType::RESET_ENV_PARALLEL:
            if (trace) std::cout << at_step(step) << "Putting back RESET_ENV_PARALLEL!\n";
            // The top slot becomes an empty database again; the first branch's environment stays
            // at the end element.
            add_database_stack_.back() = std::make_shared<Database>();
            remove_database_stack_.back() = std::make_shared<Database>();
            break;
        case TagType::END_PARALLEL:
            if (trace) std::cout << at_step(step) << "Putting back END_PARALLEL!\n";
            // Empty environments are pushed for the ones END popped, so the stacks are as deep as
            // before END ran.
            add_database_stack_.push_back(std::make_shared<Database>());
            remove_database_stack_.push_back(std::make_shared<Database>());
            break;
        case TagType::EXPRESSION:
            break;
    }
    if (trace) {
        std::cout << at_step(step) << "Finished execution without success - putting elem \""
                  << element->print() << "\" back!!\n";
    }
}

void ModuleProblem::trim_stack(std::size_t size, int step) {
    // The environments of an enclosing branch stay: the put-back of each element popped here
    // has already undone what executing it did to them.
    while (composite_stack_.size() > size) {
        if (composite_traced()) {
            std::cout << at_step(step) << "Popping \"" << composite_stack_.back()->print()
                      << "\" from stack! (stack size is " << composite_stack_.size()
                      << ", going down to " << size << ")\n";
        }
        composite_stack_.pop_back();
    }
}

void ModuleProblem::record_rating(int step, const std::string& key, int rating) {
    if (probing_traced()) {
        std::cout << probing_at(step) << "Adding key \"" << key
                  << "\" to database with rating: " << rating << "\n";
    }
    // For one step, a key keeps the highest rating recorded. Example: 2, then 7, then 4 leave 7.
    auto [entry, added] = composite_ratings_[step].try_emplace(key, rating);
    if (!added) entry->second = std::max(entry->second, rating);
}

int ModuleProblem::stored_rating(int step, const std::string& key) const {
    const auto ratings = composite_ratings_.find(step);
    // A step or key with nothing recorded rates 0.
    if (ratings == composite_ratings_.end()) return 0;
    const auto found = ratings->second.find(key);
    return found != ratings->second.end() ? found->second : 0;
}

}  // namespace Morvel
