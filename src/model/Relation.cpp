// Printing and release of relation declarations.
#include "model/Relation.h"

#include <utility>

#include "frontend/Disposable.h"

namespace Morvel {

Relation::Relation(std::string name, std::vector<Domain*>* params, std::string module)
    : name_(std::move(name)), params_(params), module_(std::move(module)) {}

Relation::~Relation() {
    // A relation declared without a parameter list owns nothing. The check on null also keeps the
    // loop below from dereferencing that list.
    if (Disposable::errorMode || params_ == nullptr) return;
    for (Domain* domain : *params_) delete domain;
    delete params_;
}

std::string Relation::print_params() const {
    std::string text;
    if (params_ == nullptr) return text;
    // A separator goes before every domain but the first, so domains a and b give "a, b". An empty
    // list gives "", and print() then shows "name()."
    for (std::size_t i = 0; i < params_->size(); ++i) {
        if (i > 0) text += ", ";
        text += (*params_)[i]->print();
    }
    return text;
}

std::string Relation::print() const {
    return name_ + "(" + print_params() + ").";
}

}  // namespace Morvel
