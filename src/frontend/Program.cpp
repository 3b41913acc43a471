// Completion of module names and parameter types when a program has been parsed.
#include "frontend/Program.h"

#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "modules/ModuleGroup.h"
#include "reasoning/ModuleGeneric.h"
#include "reasoning/ModuleLocal.h"

namespace Morvel {

namespace {

// Walks the hard list, then the soft list, and gives every unqualified term the module's name. A
// module without a constraint set, or with a null list, is left as it is.
void complete_constraints(ModuleGeneric* module) {
    Constraints* constraints = module->get_constraints();
    if (constraints == nullptr) return;
    for (auto* list : {constraints->get_hard_constraints(), constraints->get_soft_constraints()}) {
        if (list == nullptr) continue;
        for (Expression* expression : *list) {
            Program::add_module_to_internal_facts(expression, module->get_name());
        }
    }
}

// Parameters that name a domain take the type of the module's domain of that name (INVALID when
// it declares none, which the checker reports); the relations learn their home module.
template <typename Module>
void complete_relations(Module* module) {
    const std::string name = module->get_name();
    for (Relation* relation : *module->get_relations()) {
        for (Domain* domain : *relation->get_params()) {
            domain->set_type(
                static_cast<variable_type>(module->get_domain_type(domain->get_name())));
        }
        // The relation's home module is recorded only after its parameters are typed. Both steps
        // use the name copied once above.
        relation->set_module(name);
    }
}

// Relations are typed first. Every rule head then takes this module's name, even if the head
// already names a module. A body literal takes it only when it names none. In module A, "B.r(x)"
// keeps B and "r(x)" becomes A.r(x).
void complete_local_module(ModuleLocal* module) {
    const std::string name = module->get_name();
    complete_relations(module);
    for (Rule* rule : *module->get_rules()) {
        rule->get_head()->set_module(name);
        for (auto* disjunct : *rule->get_body()) {
            for (Fact* literal : *disjunct) {
                if (literal->get_module().empty()) literal->set_module(name);
            }
        }
    }
}

}  // namespace

// Each module's constraints are completed. Local modules also get their relations and rules
// completed, and group modules their relations. Modules of any other type get only the constraint
// pass.
Program::Program(std::vector<ModuleGeneric*>* modules) : modules_(modules) {
    for (ModuleGeneric* module : *modules_) {
        complete_constraints(module);
        if (module->get_module_type() == MODULE_LOCAL_T) {
            complete_local_module(static_cast<ModuleLocal*>(module));
        } else if (module->get_module_type() == MODULE_GROUP_T) {
            complete_relations(static_cast<ModuleGroup*>(module));
        }
    }
}

// Recursion reaches terms only through negation (left child), a quantifier's body, and both sides
// of and, or and implication. Any other expression type is left untouched. A null child returns at
// once.
void Program::add_module_to_internal_facts(Expression* expression, const std::string& module) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case NEGATION_EXPR:
            add_module_to_internal_facts(expression->get_left_expression(), module);
            break;
        case QUANTIFIED_EXPR:
            add_module_to_internal_facts(expression->get_quantified_entry()->get_body(), module);
            break;
        case TERM_EXPR:
            // A term that already names a module keeps it. This is how qualified terms such as
            // M.r(x) stay bound to M.
            if (expression->get_term()->get_module().empty())
                expression->get_term()->set_module(module);
            break;
        case AND_EXPR:
        case OR_EXPR:
        case IMPLICATION_EXPR:
            add_module_to_internal_facts(expression->get_left_expression(), module);
            add_module_to_internal_facts(expression->get_right_expression(), module);
            break;
        default:
            break;
    }
}

}  // namespace Morvel
