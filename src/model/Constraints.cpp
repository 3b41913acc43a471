// Construction and release of quantifiers, quantified subformulas and constraint sets.
#include "model/Constraints.h"

#include <utility>

#include "frontend/Disposable.h"

namespace Morvel {

namespace {

// Deletes each expression, then the list itself. A null list is a no-op, since either list of a
// constraint set may be absent.
void delete_expressions(std::vector<Expression*>* list) {
    if (list == nullptr) return;
    for (Expression* expression : *list) delete expression;
    delete list;
}

}  // namespace

QuantifierEntry::QuantifierEntry(std::string type, std::string id, std::string domain)
    : type_(std::move(type)), id_(std::move(id)), domain_(std::move(domain)) {}

ConstraintEntry::ConstraintEntry(std::vector<QuantifierEntry*>* quantifiers, Expression* body,
                                 std::vector<Value*>* values)
    : quantifiers_(quantifiers), body_(body), values_(values) {}

// Outside error mode, the entry owns its quantifiers, body and value set and frees them along with
// their lists. While Disposable::errorMode is set, it frees none of them.
ConstraintEntry::~ConstraintEntry() {
    if (Disposable::errorMode) return;
    if (quantifiers_ != nullptr) {
        for (QuantifierEntry* quantifier : *quantifiers_) delete quantifier;
        delete quantifiers_;
    }
    delete body_;
    if (values_ != nullptr) {
        for (Value* value : *values_) delete value;
        delete values_;
    }
}

Constraints::Constraints(std::vector<Expression*>* hard, std::vector<Expression*>* soft)
    : hard_(hard), soft_(soft) {}

// Under the same errorMode rule, both lists are freed with their expressions.
Constraints::~Constraints() {
    if (Disposable::errorMode) return;
    delete_expressions(hard_);
    delete_expressions(soft_);
}

// Returns a new vector of borrowed pointers, hard before soft. With hard [a], soft [b] and both
// flags set, it yields [a, b]. With only soft set, it yields [b]. The expressions still belong to
// the constraint set.
std::vector<Expression*> Constraints::selected(bool hard, bool soft) const {
    std::vector<Expression*> constraints;
    if (hard && hard_ != nullptr)
        constraints.insert(constraints.end(), hard_->begin(), hard_->end());
    if (soft && soft_ != nullptr)
        constraints.insert(constraints.end(), soft_->begin(), soft_->end());
    return constraints;
}

bool Constraints::empty() const {
    return (hard_ == nullptr || hard_->empty()) && (soft_ == nullptr || soft_->empty());
}

// The "constraints:" header appears only when some list has entries, and an empty section gets no
// heading. With hard empty and soft [x], the text is "constraints:\n\tsoft:\n" followed by x's
// lines.
std::string Constraints::print_section() const {
    const bool has_hard = hard_ != nullptr && !hard_->empty();
    const bool has_soft = soft_ != nullptr && !soft_->empty();
    std::string text;
    if (has_hard || has_soft) text += "constraints:\n";
    if (has_hard) {
        text += "\thard:\n";
        print_constraints(text, hard_);
    }
    if (has_soft) {
        text += "\tsoft:\n";
        print_constraints(text, soft_);
    }
    return text;
}

}  // namespace Morvel
