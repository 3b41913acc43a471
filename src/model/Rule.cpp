// Construction, copying, substitution, printing and release of rules.
#include "model/Rule.h"

#include "frontend/Disposable.h"

namespace Morvel {

Rule::Rule(Fact* head, std::vector<std::vector<Fact*>*>* body) : head_(head), body_(body) {
    // A null body becomes an empty list made here, so the destructor, valuate_rule and print() can
    // always dereference body_.
    if (body_ == nullptr) {
        body_ = new std::vector<std::vector<Fact*>*>();
        body_made_here_ = true;
    }
}

Rule::Rule(Fact* head, std::vector<Fact*>* conjunction)
    : head_(head), body_(new std::vector<std::vector<Fact*>*>()), body_made_here_(true) {
    // A null conjunction leaves the body empty rather than holding a null disjunct, which every
    // loop over body_ would dereference.
    if (conjunction != nullptr) body_->push_back(conjunction);
}

Rule::Rule(const Rule* other)
    : head_(new Fact(other->head_)),
      body_(new std::vector<std::vector<Fact*>*>()),
      body_made_here_(true) {
    // Each disjunct list and each fact is made anew, so destroying either rule frees only its own
    // lists and facts.
    body_->reserve(other->body_->size());
    for (const std::vector<Fact*>* disjunct : *other->body_) {
        auto* copy = new std::vector<Fact*>();
        copy->reserve(disjunct->size());
        for (const Fact* fact : *disjunct) copy->push_back(new Fact(fact));
        body_->push_back(copy);
    }
}

Rule::~Rule() {
    if (Disposable::errorMode) {
        // Head, facts and disjunct lists are registered and freed by the registry.
        if (body_made_here_) delete body_;
        return;
    }
    delete head_;
    for (std::vector<Fact*>* disjunct : *body_) {
        for (Fact* fact : *disjunct) delete fact;
        delete disjunct;
    }
    delete body_;
}

void Rule::valuate_rule(const Bindings& bindings) {
    head_->valuate_fact(bindings);
    for (std::vector<Fact*>* disjunct : *body_) {
        for (Fact* fact : *disjunct) fact->valuate_fact(bindings);
    }
}

std::string Rule::print() const {
    // A head h with disjuncts [a, b] and [c] prints as "h :- a, b", then "\n\t|\t", then "c". An
    // empty body prints the head followed by " :- ".
    std::string text = head_->print(true) + " :- ";
    for (std::size_t d = 0; d < body_->size(); ++d) {
        if (d > 0) text += "\n\t|\t";
        const std::vector<Fact*>& disjunct = *(*body_)[d];
        for (std::size_t f = 0; f < disjunct.size(); ++f) {
            if (f > 0) text += ", ";
            text += disjunct[f]->print(true);
        }
    }
    return text;
}

}  // namespace Morvel
