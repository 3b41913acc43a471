// Default behaviour of the module interface.
#include "reasoning/ModuleGeneric.h"

#include "model/Domain.h"
#include "model/Relation.h"
#include "reasoning/Result.h"
#include "reasoning/Valuation.h"

namespace Morvel {

// Both overlay pointers start at the module's own empty databases, so the getters return a usable
// database until the planner sets another.
ModuleGeneric::ModuleGeneric()
    : own_add_database_(std::make_unique<Database>()),
      own_remove_database_(std::make_unique<Database>()),
      add_database_(own_add_database_.get()),
      remove_database_(own_remove_database_.get()) {}

ModuleGeneric::~ModuleGeneric() = default;

// Defaults for kinds without relations, rules, references or domains: lookups give null or empty
// and the setters do nothing.
Relation* ModuleGeneric::get_relation(const std::string&) {
    return nullptr;
}

std::vector<Relation*>* ModuleGeneric::get_relations() {
    return nullptr;
}

void ModuleGeneric::reason_with_rules(std::vector<Rule*>*) {}

std::vector<std::string> ModuleGeneric::get_references(Fact*) {
    return {};
}

void ModuleGeneric::set_modules(std::vector<ModuleGeneric*>*) {}

Constraints* ModuleGeneric::get_constraints() {
    return nullptr;
}

std::vector<Domain*>* ModuleGeneric::get_domains() {
    return nullptr;
}

// Matches by the domains' equality operator, not by pointer; a module with no domain list contains
// none.
bool ModuleGeneric::contains_domain(const Domain* domain) {
    std::vector<Domain*>* domains = get_domains();
    if (domains == nullptr) return false;
    for (const Domain* own : *domains) {
        if (*own == *domain) return true;
    }
    return false;
}

// A relation matches when name, parameter count and each parameter (by equality) agree; for
// example p(int) against an own p(int, int) is skipped at the size check and the search goes on.
bool ModuleGeneric::contains_relation(const Relation* relation) {
    std::vector<Relation*>* relations = get_relations();
    if (relations == nullptr) return false;
    for (const Relation* own : *relations) {
        if (own->get_name() != relation->get_name()) continue;
        const auto& own_params = *own->get_params();
        const auto& params = *relation->get_params();
        if (own_params.size() != params.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < params.size() && same; ++i) same = *own_params[i] == *params[i];
        if (same) return true;
    }
    return false;
}

void ModuleGeneric::set_disable_constraints(bool) {}

// With no constraints of its own the module always passes, whichever of hard and soft is asked.
bool ModuleGeneric::check_constraints_local(bool, bool) {
    return true;
}

Database* ModuleGeneric::get_wsm_database() {
    return nullptr;
}

Database* ModuleGeneric::get_add_database() {
    return add_database_;
}

Database* ModuleGeneric::get_remove_database() {
    return remove_database_;
}

// Only the pointer changes; the own database stays allocated but is no longer read.
void ModuleGeneric::set_add_database(Database* database) {
    add_database_ = database;
}

void ModuleGeneric::set_remove_database(Database* database) {
    remove_database_ = database;
}

bool ModuleGeneric::constraints_violated() {
    return false;
}

}  // namespace Morvel
