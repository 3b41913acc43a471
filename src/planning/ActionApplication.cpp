// Applying a simple action: its rules, valuated under the bindings, are reasoned with in the
// world, and the heads they make true become additions and removals.
#include "planning/ActionApplication.h"

#include <iostream>
#include <memory>
#include <vector>

#include "model/Rule.h"
#include "model/Value.h"
#include "model/ValueIds.h"
#include "planning/ModuleAction.h"
#include "planning/StackElem.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/ModelComputation.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"

namespace Morvel {

namespace {

using RuleList = std::vector<std::unique_ptr<Rule>>;

// Copies of the rules with the bindings substituted. Literals written without a module name mean
// the world the action is applied to.
RuleList valuated(const std::vector<Rule*>* rules, const Bindings& bindings,
                  const std::string& world) {
    RuleList copies;
    // A null rule list, as for an action without add or remove rules, gives no copies, so that
    // phase reasons with no extra rules and records no effect.
    if (rules == nullptr) return copies;
    for (const Rule* rule : *rules) {
        // Each copy is valuated, not the action's own rule, so the action can be applied again
        // under other bindings.
        auto copy = std::make_unique<Rule>(rule);
        copy->valuate_rule(bindings);
        if (copy->get_head()->get_module().empty()) copy->get_head()->set_module(world);
        // The body is a list of disjuncts, each a list of literals; the world default is set on
        // every literal of every disjunct.
        for (std::vector<Fact*>* disjunct : *copy->get_body()) {
            for (Fact* literal : *disjunct) {
                if (literal->get_module().empty()) literal->set_module(world);
            }
        }
        copies.push_back(std::move(copy));
    }
    return copies;
}

std::vector<Rule*> pointers(const RuleList& rules) {
    // The pointers borrow from the owning list, which must outlive every use of them.
    std::vector<Rule*> list;
    for (const auto& rule : rules) list.push_back(rule.get());
    return list;
}

// Calls take(fact) for each instance of the rule's head that the world now holds true or
// inconsistent.
template <typename Take>
void for_each_made_true(ModuleGeneric* world, const Rule& rule, const char* label, bool trace,
                        Take take) {
    Fact* head = rule.get_head();
    // The head may still hold variables the bindings did not cover; the answer then has one column
    // per such variable, in the order get_variable_names gives.
    const Result answer = world->ask_for_result(head);
    if (trace) {
        std::cout << label << answer.print(true, true) << " (rule: " << rule.print() << ")\n";
    }
    const std::vector<std::string>& names = answer.get_variable_names();
    const ValueIds& ids = ValueIds::instance();
    // Only TRUE and INCONSISTENT rows count, and they are visited in the table's order, so effects
    // are recorded in the same order on every run.
    answer.get_valuation().for_each_ordered_if(
        [](logic_type value) { return value == TRUE || value == INCONSISTENT; },
        [&](const ValueId* row, logic_type) {
            Bindings bindings;
            // Example: names X and Y and a row of ids for a and b give bindings X=a, Y=b, and the
            // head copy becomes the ground fact for (a, b).
            for (std::size_t i = 0; i < names.size(); ++i) bindings[names[i]] = ids.value(row[i]);
            Fact instance(head);
            instance.valuate_fact(bindings);
            take(instance);
        });
}

void trace_rules(const RuleList& rules, const char* label, bool trace) {
    if (!trace) return;
    for (const auto& rule : rules) std::cout << label << rule->print() << "\n";
}

}  // namespace

void process_non_composite(ModuleGeneric* world, Database* add, Database* remove,
                           ModuleAction* action, const Bindings& bindings, bool trace,
                           ReasoningCache* cache) {
    auto reason_with = [world, cache](std::vector<Rule*>* rules) {
        reason_world(world, rules, cache);
    };
    const RuleList to_add = valuated(action->get_add_rules(), bindings, world->get_name());
    const RuleList to_remove = valuated(action->get_remove_rules(), bindings, world->get_name());
    trace_rules(to_add, "(planning) Adding valuated to-add rule ", trace);
    trace_rules(to_remove, "(planning) Adding valuated to-remove rule ", trace);

    // Both databases are needed: with only one of them given, the effects go to the working copies
    // that are installed into the world at the end.
    const bool given = add != nullptr && remove != nullptr;
    Database working_add = copy_database(*world->get_add_database());
    Database working_remove = copy_database(*world->get_remove_database());
    // clean_remove keeps the world's removals as they were before the action, for the remove
    // phase.
    Database clean_remove = copy_database(*world->get_remove_database());

    std::vector<Rule*> rules = pointers(to_add);
    reason_with(&rules);
    for (const auto& rule : to_add) {
        for_each_made_true(world, *rule, "To add result: ", trace, [&](const Fact& fact) {
            if (trace) {
                std::cout << (given ? "(planning) Adding to add fact "
                                    : "(planning) Adding to (main) add fact ")
                          << fact.print(true) << "\n";
            }
            // Adding a fact also drops it from the removals, so a fact removed earlier and added
            // now ends up added.
            add_to_database(given ? add : &working_add, &fact, TRUE);
            remove_from_database(given ? remove : &working_remove, &fact);
        });
    }

    *world->get_remove_database() = std::move(clean_remove);
    // The remove rules are reasoned against the world before the action: the remove database was
    // just reset from clean_remove and working_add is not yet installed, so removals do not see
    // this action's additions.
    rules = pointers(to_remove);
    reason_with(&rules);
    for (const auto& rule : to_remove) {
        for_each_made_true(world, *rule, "To remove result: ", trace, [&](const Fact& fact) {
            if (trace) {
                std::cout << (given ? "(planning) Adding to remove fact "
                                    : "(planning) Adding to (main) remove fact ")
                          << fact.print(true) << "\n";
            }
            // The remove phase runs second and drops the fact from the additions, so a fact this
            // action both adds and removes ends up removed.
            add_to_database(given ? remove : &working_remove, &fact, TRUE);
            remove_from_database(given ? add : &working_add, &fact);
        });
    }

    *world->get_add_database() = std::move(working_add);
    *world->get_remove_database() = std::move(working_remove);
    // A final reasoning without extra rules brings the world's derived facts in line with the
    // databases now installed.
    reason_with(nullptr);
}

void process_non_composite(ModuleGeneric* world, ModuleAction* action, const Bindings& bindings,
                           bool trace, ReasoningCache* cache) {
    // Null databases make the world's own add and remove databases the target of the effects.
    process_non_composite(world, nullptr, nullptr, action, bindings, trace, cache);
}

bool maybe_violated_constraints(ModuleGeneric* module, int open_branches) {
    // A count of zero or below means no branch is open, so only then are the constraints asked.
    return open_branches < 1 && module->constraints_violated();
}

}  // namespace Morvel
