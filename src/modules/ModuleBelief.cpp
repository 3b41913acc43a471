// ModuleBelief: construction, ownership and the printed form.
#include "modules/ModuleBelief.h"

#include <unordered_map>

#include "base/Exception.h"
#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Relation.h"
#include "reasoning/Result.h"

namespace Morvel {

ModuleBelief::ModuleBelief(std::string name, Constraints* constraints,
                           std::vector<std::string>* worlds)
    : members_(worlds), name_(std::move(name)), constraints_(constraints) {
    members_->push_back("plugin");
    members_->push_back("math");
    members_->push_back("BEL");
}

ModuleBelief::~ModuleBelief() {
    // While a failed parse is freed, the registry owns the constraints and the world names.
    if (Disposable::errorMode) return;
    delete constraints_;
    delete members_;
}

std::string ModuleBelief::print() {
    std::string text = "belief " + name_ + ":\n";
    text += constraints_->print_section();
    if (!members_->empty()) text += "members:\n";
    for (const std::string& member : *members_) {
        if (member != "BEL") text += "\t" + member + "\n";
    }
    return text + "\n";
}

Result ModuleBelief::ask_for_result(Fact*) {
    return Result();
}

void ModuleBelief::set_modules(std::vector<ModuleGeneric*>* modules) {
    modules_ = modules;
    domains_.clear();
    member_modules_.clear();
    if (modules == nullptr) return;
    // Every module of each name, in list order: a world name may match several modules.
    std::unordered_map<std::string, std::vector<ModuleGeneric*>> by_name;
    for (ModuleGeneric* module : *modules) by_name[module->get_name()].push_back(module);
    std::unordered_map<std::string, variable_type> types;
    for (const std::string& world : *members_) {
        const auto found = by_name.find(world);
        if (found == by_name.end()) continue;
        for (ModuleGeneric* module : found->second) {
            member_modules_.push_back(module);
            const std::vector<Domain*>* domains = module->get_domains();
            // Built-in modules have no domains; the rest of their name's matches are not worlds.
            if (domains == nullptr) break;
            // By index: a belief naming itself as a world reads the list it is extending.
            for (std::size_t i = 0; i < domains->size(); ++i) {
                Domain* domain = (*domains)[i];
                const auto [entry, added] = types.emplace(domain->get_name(), domain->get_type());
                if (added) {
                    domains_.push_back(domain);
                } else if (entry->second != domain->get_type()) {
                    throw new Exception("Mismatch of types for domain '" + domain->get_name() +
                                        "' among worlds of belief '" + name_ +
                                        "'. Domains should have the same type among worlds.\n");
                }
            }
        }
    }
}

Relation* ModuleBelief::get_relation(const std::string& name) {
    std::vector<Relation*> declared;
    if (!relation_lookup_busy_) {
        relation_lookup_busy_ = true;
        for (ModuleGeneric* world : member_modules_) {
            if (world->get_name() == name_) continue;
            try {
                if (Relation* relation = world->get_relation(name)) declared.push_back(relation);
            } catch (Exception* raised) {
                // A world without the relation is simply left out.
                delete raised;
            }
        }
        relation_lookup_busy_ = false;
    }
    if (declared.empty()) {
        throw new Exception("None of the worlds in belief '" + name_ + "' declare relation '" +
                            name +
                            "'! Referencing this relations cannot be therefore type-checked and "
                            "executed.\n");
    }
    const std::string first = declared.front()->print();
    for (std::size_t i = 1; i < declared.size(); ++i) {
        if (declared[i]->print() != first) {
            throw new Exception(
                "Ambigous reference to relation '" + name + "' located in belief '" + name_ +
                "'! E.g. declarations from worlds " + declared.front()->get_module() + " and " +
                declared[i]->get_module() + " differ!\n");
        }
    }
    return declared.front();
}

}  // namespace Morvel
