// ModuleGroup: construction, ownership, lookups and the printed form.
#include "modules/ModuleGroup.h"

#include "base/Exception.h"
#include "frontend/Disposable.h"
#include "model/Domain.h"
#include "model/Relation.h"
#include "reasoning/Result.h"

namespace Morvel {

ModuleGroup::ModuleGroup(std::string name, std::vector<Domain*>* domains,
                         std::vector<Relation*>* relations, std::vector<std::string>* members)
    : domains_(domains), relations_(relations), members_(members), name_(std::move(name)) {
    add_builtin_domains(builtin_domains_, *domains_);
}

ModuleGroup::~ModuleGroup() {
    // While a failed parse is freed, the registry owns the declared domains, relations and members.
    if (Disposable::errorMode) return;
    domains_->resize(domains_->size() - builtin_domains_.size());
    for (Domain* domain : *domains_) delete domain;
    delete domains_;
    for (Relation* relation : *relations_) delete relation;
    delete relations_;
    delete members_;
}

void ModuleGroup::add_whens(BooleanExpression* true_when, BooleanExpression* false_when,
                            BooleanExpression* inconsistent_when) {
    true_when_.reset(true_when);
    false_when_.reset(false_when);
    inconsistent_when_.reset(inconsistent_when);
}

Relation* ModuleGroup::get_relation(const std::string& name) {
    for (Relation* relation : *relations_) {
        if (relation->get_name() == name) return relation;
    }
    throw new Exception("Relation " + name + " not found in module " + name_ + "!\n");
}

std::string ModuleGroup::print() {
    std::string text = "group " + name_ + ":\n";
    if (!relations_->empty()) text += "relations:\n";
    for (const Relation* relation : *relations_) text += "\t" + relation->print() + "\n";
    return text + "\n";
}

Result ModuleGroup::ask_for_result(Fact*) {
    return Result();
}

}  // namespace Morvel
