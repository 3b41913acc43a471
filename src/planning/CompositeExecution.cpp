// Composite actions: their bodies are executed on a stack, element by element, with a recursion
// per element so that every choice inside can be backtracked; parallel branches collect their
// effects in environments of their own, merged when the composition ends.
#include <algorithm>
#include <iostream>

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
    if (table == nullptr || table->arity() != arity) return UNKNOWN;
    const Valuation::RowIndex row = table->find_row(ids);
    if (row == Valuation::NO_ROW || !table->row_alive(row)) return UNKNOWN;
    return static_cast<logic_type>(table->row_value(row));
}

// Merges the rows of from into into by knowledge join.
void merge_table(Valuation& into, const Valuation& from) {
    if (into.row_count() == 0 && !into.has_unknown_product()) into.set_arity(from.arity());
    if (into.arity() != from.arity()) return;
    from.for_each([&into](const ValueId* ids, logic_type value) { into.add_ids(ids, value); });
}

// The rows of the table as id tuples, in content order.
std::vector<std::pair<std::vector<ValueId>, logic_type>> ordered_rows(const Valuation& table) {
    std::vector<std::pair<std::vector<ValueId>, logic_type>> rows;
    table.for_each_ordered([&](const ValueId* ids, logic_type value) {
        rows.emplace_back(std::vector<ValueId>(ids, ids + table.arity()), value);
    });
    return rows;
}

void trace_check(logic_type value, logic_type in_other, logic_type in_same) {
    std::cout << "[composite] Checking elem with value " << value << "\n"
              << "[composite] Checking elem: value_in_other " << in_other << ",  value_in_same "
              << in_same << "\n";
}

}  // namespace

std::string get_id(const std::string& action, const std::string& belief, const std::string& world,
                   int step, int level, const std::vector<Value*>* valuation) {
    std::string id = std::to_string(step) + "." + std::to_string(level) + "." + action + "." +
                     belief + "." + world + ".";
    if (valuation == nullptr) return id + "failed.";
    for (const Value* value : *valuation) id += value->print(true) + ".";
    return id;
}

void combine_parallel_parts(Database& to_add_first, Database& to_remove_first,
                            const Database& to_add_second, const Database& to_remove_second,
                            bool trace) {
    // The first branch's additions: removed by the other branch, they conflict; removed by the
    // same branch, nothing is known of them.
    if (trace) std::cout << "[composite] Checking to_add_first.\n";
    to_add_first.for_each([&](const std::string& relation, const Valuation& table) {
        if (trace) {
            std::cout << "[composite] Checking single entry: " << relation << "\n";
            table.print();
        }
        Valuation& rows = *to_add_first.find(relation);
        for (const auto& [ids, value] : ordered_rows(table)) {
            const logic_type in_other =
                value_in(to_remove_second, relation, ids.data(), ids.size());
            const logic_type in_same = value_in(to_remove_first, relation, ids.data(), ids.size());
            if (trace) trace_check(value, in_other, in_same);
            if (in_other == TRUE) {
                rows.add_ids(ids.data(), INCONSISTENT);
            } else if (in_same == TRUE) {
                rows.set_row_value(rows.find_row(ids.data()), UNKNOWN);
            }
        }
        if (trace) {
            std::cout << "[composite] After changes entry: " << relation << "\n";
            rows.print();
        }
    });

    // The second branch's additions join the first's.
    if (trace) std::cout << "[composite] Checking to_add_second.\n";
    to_add_second.for_each([&](const std::string& relation, const Valuation& table) {
        if (trace) {
            std::cout << "[composite] Checking single entry: " << relation << "\n";
            table.print();
        }
        Valuation& into = to_add_first.table(relation);
        if (into.row_count() == 0 && !into.has_unknown_product()) into.set_arity(table.arity());
        if (into.arity() != table.arity()) return;
        for (const auto& [ids, value] : ordered_rows(table)) {
            const logic_type in_other = value_in(to_remove_first, relation, ids.data(), ids.size());
            const logic_type in_same = value_in(to_remove_second, relation, ids.data(), ids.size());
            if (trace) trace_check(value, in_other, in_same);
            if (in_other == TRUE) {
                if (trace) {
                    std::cout << "[composite] Adding entry: " << relation
                              << " with value INCONSISTENT\n";
                }
                into.add_ids(ids.data(), INCONSISTENT);
            } else if (in_same != TRUE) {
                const logic_type added = value == INCONSISTENT ? INCONSISTENT : TRUE;
                if (trace) {
                    std::cout << "[composite] Adding entry: " << relation << " with value " << added
                              << "\n";
                }
                into.add_ids(ids.data(), added);
            }
        }
    });

    // Removals of both branches are collected; every tuple of a removal database is true.
    if (trace) std::cout << "[composite] Checking to_remove_second.\n";
    to_remove_second.for_each([&](const std::string& relation, const Valuation& table) {
        if (trace) {
            std::cout << "[composite] Checking single entry of to_remove_second: " << relation
                      << "\n";
            table.print();
        }
        Valuation& into = to_remove_first.table(relation);
        if (into.row_count() == 0 && !into.has_unknown_product()) into.set_arity(table.arity());
        if (into.arity() != table.arity()) return;
        table.for_each([&into](const ValueId* ids, logic_type) { into.add_ids(ids, TRUE); });
    });
}

const Expression* ModuleProblem::simple_term(const Expression* term) {
    std::unique_ptr<Expression>& marked = simple_terms_[term];
    if (marked == nullptr) {
        marked = std::make_unique<Expression>(TERM_EXPR, nullptr, nullptr, term->get_term());
        marked->set_delete_term(false);
        marked->set_simple_relation_flag(true);
    }
    return marked.get();
}

void ModuleProblem::extract_composite_to_stack(const Expression* expression,
                                               const std::shared_ptr<Bindings>& bindings,
                                               ModuleGeneric* world, ModuleAction* action,
                                               int level, const std::string& name, bool trace) {
    auto push = [&](std::shared_ptr<StackElem> element) {
        composite_stack_.push_back(element);
        if (trace) std::cout << "[composite] \"" << element->print() << "\" put on stack!\n";
        return element;
    };
    auto push_expression = [&](const Expression* body, bool parallel_branch) {
        auto element =
            std::make_shared<StackElem>(TagType::EXPRESSION, body, bindings, name, level);
        element->parallel_branch = parallel_branch;
        return push(element);
    };

    const expression_type type = expression->get_type();
    if (type == IMPLICATION_EXPR && expression->get_else_expression() != nullptr) {
        if (trace) std::cout << "[composite] Composite if!\n";
        const Expression* condition = expression->get_left_expression();
        int rating = 0;
        const Result answer =
            evaluate_expression_global(const_cast<Expression*>(condition), world,
                                       interpreter_modules(), world->get_domains(), rating);
        if (!answer.get_variable_names().empty()) {
            throw new Exception(
                "Condition of composite if-action have to evaluate to single logic value. "
                "Problematic expression: " +
                print_expression(condition));
        }
        const bool holds = answer.get_valuation().get_first_logic_value() == TRUE;
        push_expression(
            holds ? expression->get_right_expression() : expression->get_else_expression(), false);
    } else if (type == TERM_EXPR) {
        if (trace) std::cout << "[composite] Composite term!\n";
        push_expression(simple_term(expression), false);
    } else if (type == PARALLEL_EXPR) {
        if (trace) std::cout << "[composite] Composite parallel!\n";
        // Every parallel element starts its branch from the world as it is now; the elements
        // only read the saved databases, so one copy serves all three.
        auto saved_add = std::make_shared<Database>(copy_database(*world->get_add_database()));
        auto saved_remove =
            std::make_shared<Database>(copy_database(*world->get_remove_database()));
        auto end = std::make_shared<StackElem>(TagType::END_PARALLEL, name, level);
        auto reset =
            std::make_shared<StackElem>(TagType::RESET_ENV_PARALLEL, end.get(), name, level);
        auto start = std::make_shared<StackElem>(TagType::START_PARALLEL, name, level);
        for (StackElem* element : {end.get(), reset.get(), start.get()}) {
            element->saved_add = saved_add;
            element->saved_remove = saved_remove;
        }
        push(end);
        push_expression(expression->get_right_expression(), true);
        push(reset);
        push_expression(expression->get_left_expression(), true);
        push(start);
    } else if (type == SEQUENTIAL_EXPR) {
        if (trace) std::cout << "[composite] Composite sequential!\n";
        push_expression(expression->get_right_expression(), false);
        push_expression(expression->get_left_expression(), false);
    } else {
        throw new Exception(
            "Allowed relations between actions in composite expression are '||', ';' and '=>'. "
            "Unexpected operator found in composite action " +
            action->get_name());
    }
}

bool ModuleProblem::continue_after(ModuleAction* action, ModuleGeneric* world,
                                   ModuleGeneric* belief, int step, int level,
                                   std::vector<std::string>& plan, int& rating, int rating_in,
                                   const std::string& key_prefix) {
    if (!composite_stack_.empty()) {
        return traverse_composite_expr(action, world, belief, step, level + 1, plan, rating,
                                       rating_in, key_prefix);
    }
    selected_rating_.push_back(rating_in);
    struct PopOnExit {
        std::vector<int>& ratings;
        ~PopOnExit() { ratings.pop_back(); }
    } pop_on_exit{selected_rating_};
    return find_and_apply_action(step + 1, plan, rating);
}

bool ModuleProblem::traverse_composite_expr(ModuleAction* action, ModuleGeneric* world,
                                            ModuleGeneric* belief, int step, int level,
                                            std::vector<std::string>& plan, int& rating,
                                            int rating_in, const std::string& key_prefix) {
    poll_interrupt();
    const bool trace = composite_traced();
    if (trace || probing_traced()) {
        std::cout << "[composite] ======================= traverse_composite_expr step " << step
                  << " (rating " << rating << ") =======================\n";
    }
    const std::shared_ptr<StackElem> element = composite_stack_.back();
    composite_stack_.pop_back();
    const std::size_t stack_size = composite_stack_.size();
    if (trace) {
        std::cout << at_step(step) << "Read \"" << element->print()
                  << "\" from stack! Current size is: " << stack_size << "\n";
    }

    if (element->tag == TagType::EXPRESSION) {
        if (trace)
            std::cout << at_step(step) << "Read EXPRESSION \"" << element->print() << "\"!\n";
        if (element->expression->get_type() == TERM_EXPR) {
            return traverse_term(element, action, world, belief, step, level, plan, rating,
                                 key_prefix, stack_size);
        }
        if (trace) {
            std::cout << "[composite] (Step " << step
                      << "d) Expression read from stack is composite! Read expression is \""
                      << element->print() << "\" and will be put on stack!\n";
        }
        extract_composite_to_stack(element->expression, element->bindings, world, action,
                                   element->level, element->name, trace);
        bool success = false;
        if (!maybe_violated_constraints(belief, open_branches())) {
            success = continue_after(action, world, belief, step, level, plan, rating, rating_in,
                                     key_prefix);
            if (probing_traced()) {
                std::cout << probing_at(step) << "Setting rating " << rating
                          << " as output (cexpr - pass through)!\n";
            }
        } else {
            rating = -50;
            if (probing_traced()) {
                std::cout << probing_at(step) << "Setting rating " << rating
                          << " as output (cexpr - failed precondition)!\n";
            }
        }
        if (success) return true;
        trim_stack(stack_size, step);
        put_back(element, step);
        return false;
    }

    // A flow element of a parallel composition: set up the environment it opens, switches or
    // closes, then go on.
    Database* merged_into = nullptr;
    Database backup;
    if (element->tag == TagType::START_PARALLEL) {
        if (trace) std::cout << at_step(step) << "Read START_PARALLEL!\n";
        add_database_stack_.push_back(std::make_shared<Database>());
        remove_database_stack_.push_back(std::make_shared<Database>());
        install(world, *element);
    } else if (element->tag == TagType::RESET_ENV_PARALLEL) {
        if (trace) std::cout << at_step(step) << "Read RESET_ENV_PARALLEL!\n";
        element->partner->first_add = add_database_stack_.back();
        element->partner->first_remove = remove_database_stack_.back();
        add_database_stack_.back() = std::make_shared<Database>();
        remove_database_stack_.back() = std::make_shared<Database>();
        install(world, *element);
    } else {
        if (trace) std::cout << at_step(step) << "Read END_PARALLEL!\n";
        install(world, *element);
        const std::shared_ptr<Database> second_add = add_database_stack_.back();
        const std::shared_ptr<Database> second_remove = remove_database_stack_.back();
        add_database_stack_.pop_back();
        remove_database_stack_.pop_back();
        Database first_add = element->first_add ? copy_database(*element->first_add) : Database();
        Database first_remove =
            element->first_remove ? copy_database(*element->first_remove) : Database();
        combine_parallel_parts(first_add, first_remove, *second_add, *second_remove, trace);
        merged_into = add_database_stack_.empty() ? world->get_add_database()
                                                  : add_database_stack_.back().get();
        backup = copy_database(*merged_into);
        // Removals made inside the branches are not applied after the composition.
        first_add.for_each([&](const std::string& relation, const Valuation& table) {
            if (trace) {
                std::cout << at_step(step) << "Adding name " << relation
                          << " to 'add_database' with valuation:\n";
                table.print();
            }
            merge_table(merged_into->table(relation), table);
        });
    }

    bool success = false;
    if (!maybe_violated_constraints(belief, open_branches())) {
        success =
            continue_after(action, world, belief, step, level, plan, rating, rating_in, key_prefix);
    } else {
        rating = -50;
    }
    if (probing_traced()) {
        std::cout << probing_at(step) << "Setting rating " << rating
                  << " as output (flow elem - pass through)!\n";
    }
    // The enclosing environment (or the world) gets back what it held before the merge. By now
    // the slot on top of the stack may hold another database than the merge wrote into (a
    // reset element of the enclosing composition was executed and put back), so the slot is
    // replaced rather than the database written through.
    if (merged_into != nullptr) {
        if (add_database_stack_.empty()) {
            *world->get_add_database() = std::move(backup);
        } else {
            add_database_stack_.back() = std::make_shared<Database>(std::move(backup));
        }
    }
    if (success) return true;
    put_back(element, step);
    return false;
}

bool ModuleProblem::traverse_term(const std::shared_ptr<StackElem>& element, ModuleAction* action,
                                  ModuleGeneric* world, ModuleGeneric* belief, int step, int level,
                                  std::vector<std::string>& plan, int& rating,
                                  const std::string& key_prefix, std::size_t stack_size) {
    const bool trace = composite_traced();
    if (trace) std::cout << at_step(step) << "Composite term!\n";
    if (!element->expression->is_simple_relation()) {
        throw new Exception(
            "[composite] Allowed terms in composite expression should be only action name with "
            "arguments. Unexpected term found in composite action " +
            action->get_name() + "\n");
    }
    TermCall call{element, action, world,  belief,     step,
                  level,   plan,   rating, key_prefix, stack_size};
    const std::string& called = element->expression->get_term()->get_relation();
    std::vector<ModuleGeneric*> actions;
    if (const std::vector<ModuleGeneric*>* loaded = interpreter_actions()) actions = *loaded;
    for (ModuleGeneric* module : actions) {
        if (module->get_name() != called) continue;
        auto* callee = static_cast<ModuleAction*>(module);
        const CallOutcome outcome = call_action(call, callee);
        if (outcome == CallOutcome::SUCCEEDED) return true;
    }
    put_back(element, step);
    return false;
}

ModuleProblem::CallOutcome ModuleProblem::call_action(TermCall& call, ModuleAction* callee) {
    const std::shared_ptr<StackElem>& element = call.element;
    ModuleAction* action = call.action;
    ModuleGeneric* world = call.world;
    ModuleGeneric* belief = call.belief;
    const int step = call.step;
    const int level = call.level;
    std::vector<std::string>& plan = call.plan;
    int& rating = call.rating;
    int& max_rating = call.max_rating;
    const std::string& key_prefix = call.key_prefix;
    const bool trace = composite_traced();
    if (trace)
        std::cout << at_step(step) << "Checking action \"" << callee->get_name() << "\":\n\n";
    const Result answer = precondition_answer(callee, world, step);
    if (trace) {
        std::cout << at_step(step) << "Plan execution - precondition result for action \""
                  << callee->get_name() << "\":\n"
                  << answer.print(false, false) << "\n";
    }
    std::vector<std::vector<Value*>> tuples = true_tuples(answer, callee);
    const std::vector<std::string>& names = answer.get_variable_names();
    std::multiset<ActionEntry, action_entry_compare> candidates;
    std::vector<Value*> tuple;
    while (select(tuples, tuple)) {
        const std::string id =
            get_id(callee->get_name(), belief->get_name(), world->get_name(), step, level, &tuple);
        candidates.insert(
            ActionEntry(belief, world, callee, tuple, {}, stored_rating(step, key_prefix + id)));
    }

    if (candidates.empty() && element->parallel_branch && !disallow_failed_preconditions_) {
        return let_through(call, callee);
    }

    for (const ActionEntry& candidate : candidates) {
        if (rating < 0 && (increase_rating_only_ || strict_increase_rating_only_) &&
            candidate.get_rating() < selected_rating_.back()) {
            continue;
        }
        const std::vector<Value*>& values = candidate.get_valuation();
        const Bindings bindings = bindings_of(names, values);
        if (conflicts_with(bindings, *element->bindings)) {
            if (trace) {
                std::cout << "Warning: TRUE binding skipped due to mismatch with binding from "
                             "upper layer!\n";
            }
            continue;
        }
        if (trace || probing_traced()) {
            std::cout << at_step(step) << "Action \"" << callee->get_name()
                      << "\" is executable with rating " << candidate.get_rating()
                      << " and values: " << value_list(names, values)
                      << "max_rating: " << max_rating << "\n";
        }
        const WorldSnapshot snapshot(world);
        if (!callee->is_composite()) {
            process_non_composite(
                world, add_database_stack_.empty() ? nullptr : add_database_stack_.back().get(),
                remove_database_stack_.empty() ? nullptr : remove_database_stack_.back().get(),
                callee, bindings, trace, &reasoning_cache_);
        } else {
            if (trace) {
                std::cout << at_step(step) << "Action is composite! \""
                          << print_expression(callee->get_composite_expr())
                          << "\" will be put to stack!\n";
            }
            // A composite action that calls itself would expand without end.
            if (element->level + 1 > MAX_COMPOSITE_LEVEL) {
                throw new Exception(
                    "Composite actions nested more than " + std::to_string(MAX_COMPOSITE_LEVEL) +
                    " levels deep in composite action " + action->get_name() + "!\n");
            }
            extract_composite_to_stack(callee->get_composite_expr(),
                                       std::make_shared<Bindings>(bindings), world, action,
                                       element->level + 1, callee->get_name(), trace);
        }
        const std::string key = key_prefix + get_id(callee->get_name(), belief->get_name(),
                                                    world->get_name(), step, level, &values);
        bool success = false;
        if (!maybe_violated_constraints(belief, open_branches())) {
            int rating_local = rating;
            if (probing_traced()) {
                std::cout << probing_at(step)
                          << "Before recursive call; rating_local: " << rating_local << "\n";
            }
            success = continue_after(action, world, belief, step, level, plan, rating_local,
                                     candidate.get_rating(), key);
            if (rating > 0) record_rating(step, key, rating_local);
            max_rating = std::max(max_rating, rating_local);
            if (probing_traced()) {
                std::cout << probing_at(step)
                          << "After recursive call; rating_local: " << rating_local
                          << ", max_rating: " << max_rating << "\n";
            }
        } else {
            if (trace || probing_traced()) {
                std::cout << at_step(step) << "Action \"" << callee->get_name()
                          << "\" violated constraints with values: " << value_list(names, values);
            }
            if (rating > 0) record_rating(step, key, -50);
            max_rating = std::max(max_rating, -50);
        }
        if (success) {
            if (trace) {
                std::cout << at_step(step) << "(planning) Planning success! " << callee->get_name()
                          << "(" << argument_list(callee, bindings) << ")\n";
            }
            plan.push_back(plan_entry(callee, names, values, indent_of(element->level)));
            snapshot.restore();
            return CallOutcome::SUCCEEDED;
        }
        trim_stack(call.stack_size, step);
        snapshot.restore();
    }
    rating = max_rating;
    if (probing_traced()) {
        std::cout << probing_at(step) << "Setting rating " << rating
                  << " as output (from max_rating)!\n";
    }
    return CallOutcome::FAILED;
}

ModuleProblem::CallOutcome ModuleProblem::let_through(TermCall& call, ModuleAction* callee) {
    // A failed precondition inside a parallel branch: the search goes on as if the call were
    // made, with no values bound.
    if (composite_traced()) {
        std::cout << at_step(call.step) << "Action \"" << callee->get_name()
                  << "\" is not executable due to failed preconditions! Letting it conditionally "
                     "through! ";
    }
    const std::string key =
        call.key_prefix + get_id(callee->get_name(), call.belief->get_name(),
                                 call.world->get_name(), call.step, call.level, nullptr);
    int rating_local = call.rating;
    const bool success =
        continue_after(call.action, call.world, call.belief, call.step, call.level, call.plan,
                       rating_local, stored_rating(call.step, key), key);
    if (call.rating > 0) record_rating(call.step, key, rating_local);
    call.max_rating = std::max(call.max_rating, rating_local);
    if (success) {
        if (composite_traced()) {
            std::cout << at_step(call.step) << "(planning) Planning success! " << callee->get_name()
                      << "() - failed preconditions!\n";
        }
        call.plan.push_back(indent_of(call.element->level) + callee->get_name() +
                            "() - failed preconditions");
        trim_stack(call.stack_size, call.step);
        return CallOutcome::SUCCEEDED;
    }
    call.rating = call.max_rating;
    return CallOutcome::FAILED;
}

bool ModuleProblem::conflicts_with(const Bindings& bindings, const Bindings& upper) {
    for (const auto& [name, value] : bindings) {
        const auto bound = upper.find(name);
        if (bound != upper.end() && *bound->second != *value) return true;
    }
    return false;
}

void ModuleProblem::put_back(const std::shared_ptr<StackElem>& element, int step) {
    composite_stack_.push_back(element);
    const bool trace = composite_traced();
    switch (element->tag) {
        case TagType::START_PARALLEL:
            if (trace) std::cout << at_step(step) << "Putting back START_PARALLEL!\n";
            add_database_stack_.pop_back();
            remove_database_stack_.pop_back();
            break;
        case TagType::RESET_ENV_PARALLEL:
            if (trace) std::cout << at_step(step) << "Putting back RESET_ENV_PARALLEL!\n";
            add_database_stack_.back() = std::make_shared<Database>();
            remove_database_stack_.back() = std::make_shared<Database>();
            break;
        case TagType::END_PARALLEL:
            if (trace) std::cout << at_step(step) << "Putting back END_PARALLEL!\n";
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
    auto [entry, added] = composite_ratings_[step].try_emplace(key, rating);
    if (!added) entry->second = std::max(entry->second, rating);
}

int ModuleProblem::stored_rating(int step, const std::string& key) const {
    const auto ratings = composite_ratings_.find(step);
    if (ratings == composite_ratings_.end()) return 0;
    const auto found = ratings->second.find(key);
    return found != ratings->second.end() ? found->second : 0;
}

}  // namespace Morvel
