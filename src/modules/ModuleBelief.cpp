// ModuleBelief: construction, ownership and the printed form.
#include "modules/ModuleBelief.h"

#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Expression.h"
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
    auto* hard = constraints_->get_hard_constraints();
    auto* soft = constraints_->get_soft_constraints();
    const bool has_hard = hard != nullptr && !hard->empty();
    const bool has_soft = soft != nullptr && !soft->empty();
    if (has_hard || has_soft) text += "constraints:\n";
    if (has_hard) {
        text += "\thard:\n";
        print_constraints(text, hard);
    }
    if (has_soft) {
        text += "\tsoft:\n";
        print_constraints(text, soft);
    }
    if (!members_->empty()) text += "members:\n";
    for (const std::string& member : *members_) {
        if (member != "BEL") text += "\t" + member + "\n";
    }
    return text + "\n";
}

Result ModuleBelief::ask_for_result(Fact*) { return Result(); }

}  // namespace Morvel
