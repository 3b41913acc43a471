// The plain model computation: every pass evaluates every rule in full; the lookups inside it are
// indexed.
#include "reasoning/PlainComputation.h"

#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Fact.h"
#include "model/Rule.h"
#include "reasoning/Database.h"
#include "reasoning/Evaluation.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/ModelStore.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/Result.h"
#include "reasoning/ThreePhases.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

// The passes of the plain computation, with none of the shortcuts between phases.
class PlainPasses : public Passes {
  public:
    PlainPasses(ModelStore& store, PlainComputation& computation)
        : store_(store), computation_(computation) {}

    bool pass(logic_type target, bool& weight_changed) override {
        return computation_.pass(target, weight_changed);
    }
    bool pass_without(const Database& supported) override {
        return computation_.pass_without(supported);
    }
    void restart_from_facts() override { store_.initialize_database(); }

  private:
    ModelStore& store_;
    PlainComputation& computation_;
};

}  // namespace

void PlainComputation::run() {
    store_.initialize_database();
    PlainPasses passes(store_, *this);
    run_three_phases(store_, passes);
}

void PlainComputation::meet(const Rule* rule) {
    if (met_.insert(rule).second) intern_rule_constants(*rule);
}

bool PlainComputation::pass(logic_type target, bool& weight_changed) {
    bool gained = false;
    for (const Rule* rule : *store_.get_rules()) {
        poll_interrupt();
        meet(rule);
        // The head's table is looked up only after the rule ran, so that a failure of its body
        // is the one reported.
        const Valuation* table = store_.model().find(rule->get_head()->get_relation());
        const std::size_t weight = table == nullptr ? 0 : phase_two_weight(*table);
        if (reason_about_rule(rule, target)) gained = true;
        table = store_.model().find(rule->get_head()->get_relation());
        if (table != nullptr && phase_two_weight(*table) != weight) weight_changed = true;
    }
    return gained;
}

bool PlainComputation::pass_without(const Database& inconsistent) {
    bool changed = false;
    for (const Rule* rule : *store_.get_rules()) {
        poll_interrupt();
        meet(rule);
        const std::string& head = rule->get_head()->get_relation();
        const std::size_t weight = phase_two_weight(store_.model_table(head));
        reason_about_rule(rule, TRUE);
        Valuation& table = store_.model_table(head);
        table.remove_inconsistent(inconsistent.existing(head));
        if (phase_two_weight(table) != weight) changed = true;
    }
    return changed;
}

Result PlainComputation::answer_literal(Fact* literal, const Result& conjunction) {
    if (literal->get_module() == store_.get_name()) return store_.ask_for_result(literal);
    ModuleGeneric* module = interpreter_module(literal->get_module());
    if (module == nullptr) {
        throw new Exception("Module " + literal->get_module() + " does not exist in program!\n");
    }
    const int type = module->get_module_type();
    if (type != MODULE_INTERNAL_T && type != MODULE_EXTERNAL_T) {
        return module->ask_for_result(literal);
    }
    return ask_computed_module(module, literal, conjunction);
}

bool PlainComputation::reason_about_rule(const Rule* rule, logic_type target) {
    const Fact* head = rule->get_head();
    const std::vector<std::string> head_names = head->get_variable_names();

    Result body;
    for (const std::vector<Fact*>* disjunct : *rule->get_body()) {
        Result conjunction;
        conjunction.add_element({}, TRUE);
        for (Fact* literal : *disjunct) {
            Result answer = answer_literal(literal, conjunction);
            if (literal->is_set_query()) {
                // The set string already accounts for the literal's sign.
                apply_set_test(answer, literal->get_set_string());
            } else if (literal->get_value() == FALSE) {
                answer.negate();
            }
            conjunction.sum_Results_OP(answer, AND_OP);
        }
        // Variables only in the body are read existentially: their rows collapse by TUP.
        body.sum_Results_OP(conjunction.trim_variables(head_names), OR_OP);
    }

    // Rows of the body that fire, as bindings of its variables. They are collected first and
    // the model changed afterwards, so that the body is read as it was when the rule started.
    const std::vector<std::string>& names = body.get_variable_names();
    std::vector<std::vector<ValueId>> firing;
    body.get_valuation().for_each_ordered_if(
        [target](logic_type value) { return value == target; },
        [&](const ValueId* ids, logic_type) { firing.emplace_back(ids, ids + names.size()); });
    if (firing.empty()) {
        store_.model_table(head->get_relation());
        return false;
    }
    const ValueIds& table_of_ids = ValueIds::instance();
    std::vector<std::vector<Value*>> tuples;
    Bindings bindings;
    for (const std::vector<ValueId>& row : firing) {
        bindings.clear();
        for (std::size_t i = 0; i < names.size(); ++i) {
            bindings.try_emplace(names[i], table_of_ids.value(row[i]));
        }
        tuples.push_back(apply_bind(*head->get_params(), bindings));
    }
    const logic_type derived = head->get_value() == FALSE ? Logic::NOT(target) : target;
    return store_.fire(head, tuples, derived);
}

}  // namespace Morvel
