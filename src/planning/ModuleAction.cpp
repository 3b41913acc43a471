// ModuleAction: ownership and the printed form.
#include "planning/ModuleAction.h"

#include "frontend/Disposable.h"
#include "model/Expression.h"
#include "model/Rule.h"
#include "model/Value.h"
#include "reasoning/Result.h"

namespace Morvel {

// Only stores the pointers. The destructor frees what they point to unless the registry's error
// mode is on.
ModuleAction::ModuleAction(std::string name, std::vector<Value*>* arguments,
                           Expression* preconditions, std::vector<Rule*>* add_rules,
                           std::vector<Rule*>* remove_rules, Expression* composite)
    : arguments_(arguments),
      preconditions_(preconditions),
      add_rules_(add_rules),
      remove_rules_(remove_rules),
      name_(std::move(name)),
      composite_(composite) {}

ModuleAction::~ModuleAction() {
    // While a failed parse is freed, the registry owns every part.
    if (Disposable::errorMode) return;
    // The argument list is read without a null check, so it must always be given. Only the rule
    // lists and the composite expression may be null.
    for (Value* argument : *arguments_) delete argument;
    delete arguments_;
    delete preconditions_;
    // Handles the add and remove lists alike. A null list, as a composite action has, is skipped.
    for (auto* rules : {add_rules_, remove_rules_}) {
        if (rules == nullptr) continue;
        for (Rule* rule : *rules) delete rule;
        delete rules;
    }
    delete composite_;
}

std::string ModuleAction::print() {
    std::string text = "action " + name_ + "(";
    // The separator goes before every argument but the first, so two arguments a and b print as
    // "a, b".
    for (std::size_t i = 0; i < arguments_->size(); ++i) {
        if (i > 0) text += ", ";
        text += (*arguments_)[i]->print(false);
    }
    text += "):\n";
    if (preconditions_ != nullptr) {
        text += "preconditions:\n\t" + print_expression(preconditions_) + "\n";
    }
    if (composite_ != nullptr) text += "composite:\n\t" + print_expression(composite_) + "\n";
    // Preconditions and composite body come first, then add, then remove. A rule section that is
    // null or empty is left out with its heading.
    for (auto [heading, rules] : {std::pair{"add:\n", add_rules_}, {"remove:\n", remove_rules_}}) {
        if (rules == nullptr || rules->empty()) continue;
        text += heading;
        for (const Rule* rule : *rules) text += "\t" + rule->print() + "\n";
    }
    return text;
}

// The argument is ignored. An action answers every query with a default Result.
Result ModuleAction::ask_for_result(Fact*) {
    return Result();
}

}  // namespace Morvel
