// ModelStore: the operations every store shares.
#include "reasoning/ModelStore.h"

#include "base/Interpreter.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/FactList.h"
#include "model/Rule.h"
#include "model/ValueIds.h"
#include "model/VariableSpace.h"
#include "reasoning/Database.h"
#include "reasoning/Valuation.h"

namespace Morvel {

// Reads through the virtual model(), so the table comes from whichever database the concrete store
// computes into.
Valuation& ModelStore::model_table(const std::string& relation) {
    return model().existing(relation);
}

void intern_beginning_constants(ModelStore& store) {
    ValueIds& ids = ValueIds::instance();
    for (const FactList::Row fact : store.get_facts()) {
        for (const Value* argument : fact.arguments) ids.intern(argument);
    }
    // Without a variable space only the facts' constants are interned; the domain pools are then
    // not visited.
    VariableSpace* space = interpreter_variable_space();
    if (space == nullptr) return;
    for (const Domain* domain : *store.get_domains()) {
        // A pool holds the id table's own copies, interned when pooled, but for reals.
        if (domain->get_type() != REAL) continue;
        // The pool is found by the domain's type, the module's name and the domain's name; a
        // domain with no pool adds nothing.
        const VariableSpace::Pool* pool =
            space->get_space_of(domain->get_type(), store.get_name(), domain->get_name());
        if (pool != nullptr) pool->for_each([&ids](const Value* value) { ids.intern(value); });
    }
}

void intern_rule_constants(const Rule& rule) {
    ValueIds& ids = ValueIds::instance();
    auto intern_literal = [&ids](const Fact& literal) {
        for (const Value* argument : *literal.get_params()) {
            // Variables are bound during evaluation, so only the literal's constants are interned.
            if (argument->get_type() != VARIABLE) ids.intern(argument);
        }
    };
    intern_literal(*rule.get_head());
    // The body is a list of alternatives, each a list of literals; all are walked in their written
    // order.
    for (const std::vector<Fact*>* alternative : *rule.get_body()) {
        for (const Fact* literal : *alternative) intern_literal(*literal);
    }
}

void intern_constants_in_model_order(ModelStore& store) {
    intern_beginning_constants(store);
    for (const Rule* rule : *store.get_rules()) intern_rule_constants(*rule);
}

}  // namespace Morvel
