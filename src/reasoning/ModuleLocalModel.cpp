// ModuleLocal as a model computation sees it (ModelStore): resetting the model to the facts,
// firing head tuples, filling the domain relations and the unknown tuples from the variable
// space, and borrowing rules for one computation.
#include <algorithm>
#include <utility>

#include "reasoning/ModuleLocal.h"

#include "base/Exception.h"
#include "base/Interpreter.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

VariableSpace* variable_space() {
    return interpreter_variable_space();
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

void ModuleLocal::reason_with_rules(std::vector<Rule*>* rules) {
    if (rules == nullptr || rules->empty()) {
        reason();
        return;
    }
    RestoreRules restore(*rules_, own_rules_);
    rules_->insert(rules_->end(), rules->begin(), rules->end());
    reason();
}

bool ModuleLocal::fire(const Fact* head, std::vector<std::vector<Value*>>& tuples,
                       logic_type value) {
    Valuation& table = model_table(head->get_relation());
    Valuation* removed = get_remove_database()->find(head->get_relation());
    // The head's declaration, found once for all rows.
    const Relation* declared = first_relation(head->get_relation());
    bool gained = false;
    for (std::vector<Value*>& tuple : tuples) {
        if (pool_tuple(variable_space(), tuple, head->get_module(), head->get_relation(), declared,
                       [&tuple](std::size_t i, Value* pooled) { tuple[i] = pooled; })) {
            generate_domain_facts();
        }
        if (table.add_element(tuple, value)) gained = true;
        // A derived fact is no longer withdrawn.
        if (removed != nullptr) removed->remove_element(tuple);
    }
    return gained;
}

void ModuleLocal::initialize_database() {
    intern_beginning_constants(*this);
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
