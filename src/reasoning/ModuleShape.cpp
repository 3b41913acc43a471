// Sorting local modules by what their model depends on (see ModuleShape.h). What a module's
// state adds (constraints, overlays, borrowed rules, debug switches) ModelComputation checks.
#include "reasoning/ModuleShape.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "base/Interpreter.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/FactList.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "model/VariableSpace.h"
#include "reasoning/ModelStore.h"
#include "reasoning/Valuation.h"

namespace Morvel {

namespace {

bool is_variable(const Value* value) {
    return value->get_type() == VARIABLE;
}

// The module's relations by name, the first of each name, so that checking a literal does not
// walk the list: a module may state a million facts.
class Declared {
  public:
    explicit Declared(ModelStore& module) : module_(module.get_name()) {
        for (const Relation* relation : *module.get_relations()) {
            relations_.emplace(relation->get_name(), relation);
        }
    }

    // Whether the literal is of the module, over a declared relation of its arity, without a
    // truth-value set or belief arguments.
    bool own_literal(const Fact* literal) const {
        if (literal->get_module() != module_) return false;
        if (literal->is_set_query() || literal->get_bel_params() != nullptr) return false;
        return declared_with_arity(literal->get_relation(), literal->get_params()->size());
    }

    // Whether a relation of that name and arity is declared.
    bool declared_with_arity(const std::string& name, std::size_t arity) const {
        const Relation* relation = find(name);
        return relation != nullptr && relation->get_params()->size() == arity;
    }

    // The domain at a place of a declared relation.
    const Domain* domain_of(const std::string& relation, std::size_t place) const {
        return (*find(relation)->get_params())[place];
    }

    // The name of the domain at a place of a declared relation.
    const std::string& domain_at(const std::string& relation, std::size_t place) const {
        return (*find(relation)->get_params())[place]->get_name();
    }

  private:
    const Relation* find(const std::string& name) const {
        auto found = relations_.find(name);
        return found == relations_.end() ? nullptr : found->second;
    }

    const std::string module_;
    std::unordered_map<std::string, const Relation*> relations_;
};

// Whether every head variable is bound in the alternative at a place of the head place's domain,
// so that a derived tuple holds only constants its domains have already.
bool binds_head_in_domain(const Declared& declared, const Fact* head,
                          const std::vector<Fact*>& alternative) {
    const auto& arguments = *head->get_params();
    for (std::size_t place = 0; place < arguments.size(); ++place) {
        const std::string& domain = declared.domain_at(head->get_relation(), place);
        bool found = false;
        for (const Fact* literal : alternative) {
            const auto& terms = *literal->get_params();
            for (std::size_t at = 0; at < terms.size() && !found; ++at) {
                found = is_variable(terms[at]) && terms[at]->text() == arguments[place]->text() &&
                        declared.domain_at(literal->get_relation(), at) == domain;
            }
        }
        if (!found) return false;
    }
    return true;
}

// Whether the rule fits a self-contained module; positive tells whether it also has no negation.
bool self_contained_rule(ModelStore& module, const Declared& declared, const Rule* rule,
                         bool& positive) {
    const Fact* head = rule->get_head();
    if (!declared.own_literal(head)) return false;
    positive = positive && head->get_value() == TRUE;
    for (const Domain* domain : *module.get_domains()) {
        if (domain->get_name() == head->get_relation()) return false;
    }
    for (const Value* argument : *head->get_params()) {
        if (!is_variable(argument)) return false;
    }
    if (rule->get_body() == nullptr || rule->get_body()->empty()) return false;
    for (const std::vector<Fact*>* alternative : *rule->get_body()) {
        if (alternative == nullptr || alternative->empty()) return false;
        for (const Fact* literal : *alternative) {
            if (!declared.own_literal(literal)) return false;
            positive = positive && literal->get_value() == TRUE;
        }
        if (!binds_head_in_domain(declared, head, *alternative)) return false;
    }
    return true;
}

// Whether the constants of a negated fact are in the pools of their places' domains. Loading
// pools the constants of true facts only; a rule deriving from a negated fact could otherwise
// bring a constant into a domain, which changes the domain's relation and every unknown product
// over it.
bool pooled_already(ModelStore& module, const Declared& declared, const FactList::Row& fact) {
    VariableSpace* space = interpreter_variable_space();
    if (space == nullptr) return false;
    const auto& arguments = fact.arguments;
    for (std::size_t place = 0; place < arguments.size(); ++place) {
        const Domain* domain = declared.domain_of(fact.relation, place);
        if (arguments[place]->get_type() != domain->get_type()) return false;
        const VariableSpace::Pool* pool =
            space->get_space_of(domain->get_type(), module.get_name(), domain->get_name());
        if (pool == nullptr || !pool->contains(*arguments[place])) return false;
    }
    return true;
}

// Whether every domain holds constants and every relation fits a mask of bound places.
bool plain_declarations(ModelStore& module) {
    for (const Domain* domain : *module.get_domains()) {
        if (domain->get_type() == VARIABLE) return false;
    }
    for (const Relation* relation : *module.get_relations()) {
        if (relation->get_params()->size() > MAX_KEY_COLUMNS) return false;
        for (const Domain* domain : *relation->get_params()) {
            if (domain->get_type() == VARIABLE) return false;
        }
    }
    return true;
}

}  // namespace

ModuleShape shape_of(ModelStore& module) {
    if (!plain_declarations(module)) return ModuleShape::OTHER;
    const Declared declared(module);
    bool positive = true;
    for (const FactList::Row fact : module.get_facts()) {
        if (!declared.declared_with_arity(fact.relation, fact.arguments.size())) {
            return ModuleShape::OTHER;
        }
        if (fact.value != TRUE && fact.value != FALSE) return ModuleShape::OTHER;
        positive = positive && fact.value == TRUE;
        for (const Value* argument : fact.arguments) {
            if (is_variable(argument)) return ModuleShape::OTHER;
        }
        if (fact.value == FALSE && !pooled_already(module, declared, fact)) {
            return ModuleShape::OTHER;
        }
    }
    for (const Rule* rule : *module.get_rules()) {
        if (!self_contained_rule(module, declared, rule, positive)) return ModuleShape::OTHER;
    }
    return positive ? ModuleShape::POSITIVE : ModuleShape::SELF_CONTAINED;
}

}  // namespace Morvel
