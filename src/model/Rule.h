// Rule: a head literal with a body in disjunctive normal form.
#pragma once

#include <string>
#include <vector>

#include "model/Fact.h"

namespace Morvel {

class Rule {
  public:
    /// Takes ownership of the head, the body list, every disjunct list and every fact.
    Rule(Fact* head, std::vector<std::vector<Fact*>*>* body);
    /// A rule whose only disjunct is the conjunction; takes ownership as above.
    Rule(Fact* head, std::vector<Fact*>* conjunction);
    /// A deep copy of the structure whose facts are copies (Fact(const Fact*)): the copy owns its
    /// facts and lists but shares the argument values of the source, which must outlive it.
    explicit Rule(const Rule* other);
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;
    ~Rule();

    Fact* get_head() const { return head_; }
    std::vector<std::vector<Fact*>*>* get_body() const { return body_; }

    /// Substitutes the bindings in the head and in every body fact.
    void valuate_rule(const Bindings& bindings);
    /// Head " :- " disjuncts, the facts of a disjunct joined by ", ", disjuncts by "\n\t|\t".
    std::string print() const;

  private:
    Fact* head_;
    std::vector<std::vector<Fact*>*>* body_;
    // The outer body list was made here, so no parse registry knows it.
    bool body_made_here_ = false;
};

}  // namespace Morvel
