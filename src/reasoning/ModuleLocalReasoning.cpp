// ModuleLocal: computing the model of a local module from its facts and rules, in a fixpoint of
// three phases, and filling the domain relations and the unknown tuples from the variable space.
// Every pass evaluates every rule in full; the lookups inside it are indexed.
#include <algorithm>
#include <utility>

#include "reasoning/ModuleLocal.h"

#include "base/Debug.h"
#include "base/Exception.h"
#include "base/Interpreter.h"
#include "base/Interrupt.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/Evaluation.h"
#include "reasoning/FactDatabase.h"
#include "reasoning/Result.h"
#include "reasoning/RuleEngine.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

[[noreturn]] void missing_relation(const std::string& relation) {
    throw new Exception("Relation " + relation + " not found in database.\n");
}

const Valuation& table_in(const Database& database, const std::string& relation) {
    const Valuation* table = database.find(relation);
    if (table == nullptr) missing_relation(relation);
    return *table;
}

VariableSpace* variable_space() {
    return interpreter_variable_space();
}

// Whether a set string (unknown, false, true, inconsistent) selects the truth value.
bool selects(const std::string& set, logic_type value) {
    switch (value) {
        case UNKNOWN:
            return set[0] == '1';
        case FALSE:
            return set[1] == '1';
        case TRUE:
            return set[2] == '1';
        case INCONSISTENT:
            return set[3] == '1';
    }
    return false;
}

// The weight that phase two watches: 2 per inconsistent tuple, 1 per other tuple.
std::size_t phase_two_weight(const Valuation& table) {
    return table.alive_rows() + table.count(INCONSISTENT);
}

// Registers the constants of a tuple of the relation (null: not declared) in the variable space
// and puts the pooled values in their places; whether any was new.
bool intern_tuple(const std::string& module, const std::string& relation, const Relation* declared,
                  std::vector<Value*>& tuple) {
    return pool_tuple(variable_space(), tuple, module, relation, declared,
                      [&tuple](std::size_t i, Value* pooled) { tuple[i] = pooled; });
}

// Puts the rule list back to its former length when the borrowed rules are done with, also when
// reasoning throws: the module frees the rules in its list, and the appended ones are not its own.
class RestoreRules {
  public:
    RestoreRules(std::vector<Rule*>& rules, std::size_t& own_rules)
        : rules_(rules), own_rules_(own_rules), length_(rules.size()), own_before_(own_rules) {
        own_rules_ = length_;
    }
    RestoreRules(const RestoreRules&) = delete;
    RestoreRules& operator=(const RestoreRules&) = delete;
    ~RestoreRules() {
        if (rules_.size() > length_) rules_.resize(length_);
        own_rules_ = own_before_;
    }

  private:
    std::vector<Rule*>& rules_;
    std::size_t& own_rules_;
    std::size_t length_;
    std::size_t own_before_;
};

}  // namespace

Valuation& ModuleLocal::model_table(const std::string& relation) {
    Valuation* table = wsm_.find(relation);
    if (table == nullptr) missing_relation(relation);
    return *table;
}

bool ModuleLocal::plain_reasoning_only = false;

void ModuleLocal::reason() {
    // The computation reads the module's own model, which must not start another one.
    deferred_ = false;
    if (plain_reasoning_only || !RuleEngine::applies(*this)) {
        reason_plainly();
    } else if (!RuleEngine(*this).run_on_static_tables()) {
        RuleEngine(*this).run();
    }
    for (const Relation* relation : *relations_) generate_unknown_facts(relation);
    if (plain_reasoning_only) {
        for (const Relation* relation : *relations_)
            model_table(relation->get_name()).materialize();
    }
    if (is_debug_enabled(DEBUG_DATABASE)) print_database();
}

void ModuleLocal::reason_plainly() {
    initialize_database();
    for (;;) {
        // Iterations repeat until one ends with the fingerprint it started from; that number is
        // all that is needed of the starting model, so no copy of it is kept.
        const std::size_t before = database_fingerprint(wsm_);

        // Phase one: everything the rules support.
        while (apply_rules(TRUE)) {
        }

        // Phase two: derive again from the facts, without the tuples found inconsistent, so that
        // nothing rests on a conflict. The copy keeps the phase-one tables alive; the model gets
        // fresh ones.
        const Database supported = wsm_;
        initialize_database();
        for (const Rule* rule : *rules_) {
            const std::string& head = rule->get_head()->get_relation();
            model_table(head).remove_inconsistent(table_in(supported, head));
        }
        while (apply_rules_without(supported)) {
        }

        // Phase three: the conflicts come back and spread through the rules.
        supported.for_each([this](const std::string& relation, const Valuation& table) {
            if (table.count(INCONSISTENT) == 0) return;
            Valuation& into = wsm_.table(relation);
            table.for_each([&into](const ValueId* ids, logic_type value) {
                if (value == INCONSISTENT) into.add_ids(ids, INCONSISTENT);
            });
        });
        while (apply_rules(INCONSISTENT)) {
        }

        if (database_fingerprint(wsm_) == before) break;
    }
}

void ModuleLocal::reason_with_rules(std::vector<Rule*>* rules) {
    if (rules == nullptr || rules->empty()) {
        reason();
        return;
    }
    RestoreRules restore(*rules_, own_rules_);
    rules_->insert(rules_->end(), rules->begin(), rules->end());
    reason();
}

bool ModuleLocal::apply_rules(logic_type target) {
    bool gained = false;
    for (const Rule* rule : *rules_) {
        poll_interrupt();
        if (reason_about_rule(rule, target)) gained = true;
    }
    return gained;
}

bool ModuleLocal::apply_rules_without(const Database& inconsistent) {
    bool changed = false;
    for (const Rule* rule : *rules_) {
        poll_interrupt();
        const std::string& head = rule->get_head()->get_relation();
        const std::size_t weight = phase_two_weight(model_table(head));
        reason_about_rule(rule, TRUE);
        Valuation& table = model_table(head);
        table.remove_inconsistent(table_in(inconsistent, head));
        if (phase_two_weight(table) != weight) changed = true;
    }
    return changed;
}

Result ModuleLocal::answer_literal(Fact* literal, const Result& conjunction) {
    if (literal->get_module() == name_) return ask_for_result(literal);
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

bool ModuleLocal::reason_about_rule(const Rule* rule, logic_type target) {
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
                const std::string set = literal->get_set_string();
                answer.transform_values(
                    [&set](logic_type value) { return selects(set, value) ? TRUE : FALSE; });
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
        model_table(head->get_relation());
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
    return fire(head, tuples, derived);
}

bool ModuleLocal::fire(const Fact* head, std::vector<std::vector<Value*>>& tuples,
                       logic_type value) {
    Valuation& table = model_table(head->get_relation());
    Valuation* removed = get_remove_database()->find(head->get_relation());
    // The head's declaration, found once for all rows.
    const Relation* declared = first_relation(head->get_relation());
    bool gained = false;
    for (std::vector<Value*>& tuple : tuples) {
        if (intern_tuple(head->get_module(), head->get_relation(), declared, tuple)) {
            generate_domain_facts();
        }
        if (table.add_element(tuple, value)) gained = true;
        // A derived fact is no longer withdrawn.
        if (removed != nullptr) removed->remove_element(tuple);
    }
    return gained;
}

void ModuleLocal::initialize_database() {
    wsm_.clear();
    for (const Relation* relation : *relations_) {
        Valuation& table = wsm_.table(relation->get_name());
        table.set_arity(relation->get_params()->size());
        table.enable_change_log();
    }
    for (const FactList::Row fact : get_facts()) {
        model_table(fact.relation).add_element(fact.arguments, fact.value);
    }
    generate_domain_facts();
}

void ModuleLocal::generate_domain_facts() {
    VariableSpace* space = variable_space();
    for (const Domain* domain : *domains_) {
        if (domain->get_type() == VARIABLE) {
            throw new Exception("Attempt to generate domain relation from variable\n");
        }
        if (space == nullptr) continue;
        const VariableSpace::Pool* pool =
            space->get_space_of(domain->get_type(), name_, domain->get_name());
        if (pool == nullptr) continue;
        Valuation& table = model_table(domain->get_name());
        pool->for_each([&table](Value* value) { table.add_element({value}, TRUE); });
    }
}

void ModuleLocal::generate_unknown_facts(const Relation* relation) {
    // Every tuple of the product reads as unknown unless the model decides it; none is stored.
    std::vector<std::vector<ValueId>> axes = unknown_axes(relation);
    model_table(relation->get_name()).set_unknown_product(std::move(axes));
}

namespace {

// The literal's constant at a place, or null for a variable, a place past its arguments or no
// literal.
const Value* constant_at(const Fact* literal, std::size_t place) {
    if (literal == nullptr || place >= literal->get_params()->size()) return nullptr;
    const Value* argument = (*literal->get_params())[place];
    return argument->get_type() == VARIABLE ? nullptr : argument;
}

}  // namespace

std::vector<std::vector<ValueId>> ModuleLocal::unknown_axes(const Relation* relation,
                                                            const Fact* literal) const {
    // The pools of the parameters, in order; a parameter without constants empties the product.
    std::vector<std::vector<ValueId>> axes;
    VariableSpace* space = variable_space();
    ValueIds& ids = ValueIds::instance();
    const std::vector<Domain*>& params = *relation->get_params();
    for (std::size_t place = 0; place < params.size(); ++place) {
        const Domain* domain = params[place];
        if (domain->get_type() == VARIABLE) {
            throw new Exception("Trying to generate unknown fact with VARIABLE parameter type!\n");
        }
        const VariableSpace::Pool* pool =
            space == nullptr ? nullptr
                             : space->get_space_of(domain->get_type(), relation->get_module(),
                                                   domain->get_name());
        std::vector<ValueId> axis;
        const Value* constant = constant_at(literal, place);
        if (pool != nullptr && constant != nullptr) {
            // Only the tuples with the literal's constant here can match it.
            const ValueId id = ids.find(constant);
            const Value* pooled = id == NO_VALUE_ID ? nullptr : pool->find(*constant);
            if (pooled != nullptr && ids.intern(pooled) == id) axis.push_back(id);
        } else if (pool != nullptr) {
            // Pools are visited in content order, so the axis is in that order too.
            pool->for_each([&](const Value* value) { axis.push_back(ids.intern(value)); });
        }
        axes.push_back(std::move(axis));
    }
    return axes;
}

bool ModuleLocal::add_to_variable_space(const std::string& module, const std::string& relation,
                                        std::vector<Value*>& tuple) {
    return intern_tuple(module, relation, first_relation(relation), tuple);
}

std::size_t ModuleLocal::own_rule_count() const {
    return std::min(own_rules_, rules_->size());
}

const Relation* ModuleLocal::first_relation(const std::string& name) const {
    for (const Relation* relation : *relations_) {
        if (relation->get_name() == name) return relation;
    }
    return nullptr;
}

}  // namespace Morvel
