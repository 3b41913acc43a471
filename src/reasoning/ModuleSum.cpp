// ModuleSum: merging the databases and declarations of modules.
#include "reasoning/ModuleSum.h"

#include <vector>

#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Rule.h"
#include "reasoning/FactDatabase.h"

namespace Morvel {

ModuleSum::ModuleSum()
    : ModuleLocal("", new Constraints(nullptr, nullptr), new std::vector<Domain*>(),
                  new std::vector<Relation*>(), new std::vector<Rule*>(),
                  new std::vector<Fact*>()) {}

ModuleSum::~ModuleSum() = default;

void ModuleSum::add_module(ModuleGeneric* module) {
    if (module->constraints_violated()) return;
    // Only a module that has a model database adds its model; without one, it still adds its add
    // and remove rows and its declarations below.
    if (const Database* model = module->get_wsm_database(); model != nullptr) {
        add_to_database(model, get_wsm_database());
    }
    add_to_database(module->get_add_database(), get_add_database());
    add_to_database(module->get_remove_database(), get_remove_database());
    if (const std::vector<Relation*>* relations = module->get_relations(); relations != nullptr) {
        for (const Relation* relation : *relations) {
            // A relation already contained is skipped, so when two modules declare the same
            // relation, the first module added keeps its declaration.
            if (contains_relation(relation)) continue;
            // Each parameter domain is built anew from the module's, so the sum's relation shares
            // no Domain objects with the module's declaration.
            auto* params = new std::vector<Domain*>();
            for (const Domain* domain : *relation->get_params())
                params->push_back(new Domain(domain));
            add_relation(new Relation(relation->get_name(), params, relation->get_module()));
        }
    }
    if (const std::vector<Domain*>* domains = module->get_domains(); domains != nullptr) {
        for (const Domain* domain : *domains) {
            // Like relations, a contained domain is skipped; a new one keeps only the name and
            // type.
            if (!contains_domain(domain))
                add_domain(new Domain(domain->get_name(), domain->get_type()));
        }
    }
}

}  // namespace Morvel
