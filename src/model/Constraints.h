// Quantified subformulas (QuantifierEntry, ConstraintEntry) and a module's hard and soft
// constraints (Constraints).
#pragma once

#include <string>
#include <vector>

#include "model/Expression.h"
#include "model/Value.h"

namespace Morvel {

/// One quantifier: its kind ("forall" or "exists"), the variable and the domain it ranges over.
class QuantifierEntry {
  public:
    QuantifierEntry(std::string type, std::string id, std::string domain);

    const std::string& get_type() const { return type_; }
    const std::string& get_id() const { return id_; }
    const std::string& get_domain() const { return domain_; }

  private:
    std::string type_;
    std::string id_;
    std::string domain_;
};

/// A quantified subformula: quantifiers outermost first, the body, and the truth values for which
/// the formula counts as satisfied.
class ConstraintEntry {
  public:
    /// Takes ownership of both lists, their elements and the body.
    ConstraintEntry(std::vector<QuantifierEntry*>* quantifiers, Expression* body,
                    std::vector<Value*>* values);
    ConstraintEntry(const ConstraintEntry&) = delete;
    ConstraintEntry& operator=(const ConstraintEntry&) = delete;
    ~ConstraintEntry();

    std::vector<QuantifierEntry*>* get_quantifiers() const { return quantifiers_; }
    Expression* get_body() const { return body_; }
    std::vector<Value*>* get_values() const { return values_; }

  private:
    std::vector<QuantifierEntry*>* quantifiers_;
    Expression* body_;
    std::vector<Value*>* values_;
};

/// The hard and soft constraints of a module; either list may be absent.
class Constraints {
  public:
    /// Takes ownership of both lists and their expressions.
    Constraints(std::vector<Expression*>* hard, std::vector<Expression*>* soft);
    Constraints(const Constraints&) = delete;
    Constraints& operator=(const Constraints&) = delete;
    ~Constraints();

    std::vector<Expression*>* get_hard_constraints() const { return hard_; }
    std::vector<Expression*>* get_soft_constraints() const { return soft_; }
    /// The hard constraints when hard is set, then the soft ones when soft is set, in order.
    std::vector<Expression*> selected(bool hard, bool soft) const;
    /// Whether there is no constraint, hard or soft.
    bool empty() const;

    /// The constraints section of a module's printed form: "constraints:" with a "\thard:" and
    /// a "\tsoft:" part for the lists that are not empty; nothing when both are empty.
    std::string print_section() const;

  private:
    std::vector<Expression*>* hard_;
    std::vector<Expression*>* soft_;
};

}  // namespace Morvel
