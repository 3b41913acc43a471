// ModuleBelief: construction, ownership, the printed form, resolving the worlds and merging their
// answers.
#include "modules/ModuleBelief.h"

#include <unordered_map>

#include "base/Exception.h"
#include "base/Interrupt.h"
#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Domain.h"
#include "model/Expression.h"
#include "model/Relation.h"
#include "reasoning/Evaluation.h"
#include "reasoning/ModuleSum.h"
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

template <typename Ask>
Result ModuleBelief::merge_worlds(Ask ask) {
    Result merged;
    if (modules_ == nullptr || !check_constraints_local(true, true)) return merged;
    for (ModuleGeneric* world : member_modules_) {
        Result answer;
        try {
            answer = ask(world);
        } catch (Exception* raised) {
            // A world that fails adds nothing, but Ctrl-C stops the whole command.
            if (interrupt_requested()) throw raised;
            delete raised;
            continue;
        }
        merged.sum_Results_OP(answer, OR_RESULT_OP);
    }
    return merged;
}

Result ModuleBelief::ask_for_result(Fact* fact) {
    return merge_worlds([fact](ModuleGeneric* world) { return world->ask_for_result(fact); });
}

Result ModuleBelief::evaluate_expression(Expression* expression) {
    return merge_worlds(
        [expression](ModuleGeneric* world) { return world->evaluate_expression(expression); });
}

Result ModuleBelief::evaluate_expression_bf(Expression* expression) {
    if (modules_ == nullptr || !check_constraints_local(true, true)) return Result();
    ModuleSum sum;
    sum.set_disable_constraints(true);
    for (ModuleGeneric* world : member_modules_) sum.add_module(world);
    return sum.ModuleGeneric::evaluate_expression(expression);
}

bool ModuleBelief::check_constraints_local(bool hard, bool soft) {
    std::vector<Expression*> constraints = constraints_->selected(hard, soft);
    return check_constraints(&constraints, constraints_busy_, &domains_, &member_modules_, this);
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

namespace {

// The index of the first declaration that prints differently from the first one, or 0 when all
// agree.
std::size_t first_disagreement(const std::vector<Relation*>& declared) {
    if (declared.empty()) return 0;
    const std::string first = declared.front()->print();
    for (std::size_t i = 1; i < declared.size(); ++i) {
        if (declared[i]->print() != first) return i;
    }
    return 0;
}

}  // namespace

std::vector<Relation*> ModuleBelief::declarations_of(const std::string& name) {
    std::vector<Relation*> declared;
    if (relation_lookup_busy_) return declared;
    relation_lookup_busy_ = true;
    for (ModuleGeneric* world : member_modules_) {
        if (world->get_name() == name_) continue;
        // A world without the relation is simply left out. A belief world answers with the
        // relation its own worlds agree on; every other module holds its relations in one list,
        // the first of a name being the one it answers with.
        Relation* relation = nullptr;
        if (world->get_module_type() == MODULE_BELIEF_T) {
            relation = static_cast<ModuleBelief*>(world)->find_relation(name);
        } else if (const std::vector<Relation*>* relations = world->get_relations()) {
            for (Relation* candidate : *relations) {
                if (candidate->get_name() == name) {
                    relation = candidate;
                    break;
                }
            }
        }
        if (relation != nullptr) declared.push_back(relation);
    }
    relation_lookup_busy_ = false;
    return declared;
}

Relation* ModuleBelief::find_relation(const std::string& name) {
    const std::vector<Relation*> declared = declarations_of(name);
    if (declared.empty() || first_disagreement(declared) != 0) return nullptr;
    return declared.front();
}

Relation* ModuleBelief::get_relation(const std::string& name) {
    const std::vector<Relation*> declared = declarations_of(name);
    if (declared.empty()) {
        throw new Exception("None of the worlds in belief '" + name_ + "' declare relation '" +
                            name +
                            "'! Referencing this relations cannot be therefore type-checked and "
                            "executed.\n");
    }
    if (const std::size_t differing = first_disagreement(declared); differing != 0) {
        throw new Exception("Ambigous reference to relation '" + name + "' located in belief '" +
                            name_ + "'! E.g. declarations from worlds " +
                            declared.front()->get_module() + " and " +
                            declared[differing]->get_module() + " differ!\n");
    }
    return declared.front();
}

}  // namespace Morvel
