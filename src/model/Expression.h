// Expression: the tree of a query, constraint, goal, precondition or composite action, and the
// free functions that print it and list its variables.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Morvel {

class Fact;
class ConstraintEntry;

enum expression_type {
    AND_EXPR = 0,
    OR_EXPR = 1,
    IMPLICATION_EXPR = 2,
    NEGATION_EXPR = 3,
    QUANTIFIED_EXPR = 4,
    TERM_EXPR = 5,
    PARALLEL_EXPR = 6,
    SEQUENTIAL_EXPR = 7,
};

class Expression {
  public:
    /// A connective or a term node; the term is owned (delete-term flag set).
    Expression(expression_type type, Expression* left, Expression* right, Fact* term = nullptr);
    /// A node with an else branch (the conditional action); no term.
    Expression(expression_type type, Expression* left, Expression* right,
               Expression* else_expression);
    /// A node without a term or else branch, written with a literal null fourth argument (which
    /// would otherwise match both constructors above).
    Expression(expression_type type, Expression* left, Expression* right, std::nullptr_t)
        : Expression(type, left, right, static_cast<Fact*>(nullptr)) {}
    /// A quantified node over the entry, which it owns.
    explicit Expression(ConstraintEntry* entry);
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;
    /// Frees the children, the else branch, the quantified entry and, with the delete-term flag,
    /// the term; nothing while a failed parse is being cleaned up (the registry frees each part).
    ~Expression();

    expression_type get_type() const { return type_; }
    Expression* get_left_expression() const { return left_; }
    Expression* get_right_expression() const { return right_; }
    Expression* get_else_expression() const { return else_; }
    Fact* get_term() const { return term_; }
    ConstraintEntry* get_quantified_entry() const { return quantified_entry_; }
    const std::string& get_module() const { return module_; }
    void set_module(std::string module) { module_ = std::move(module); }
    void set_delete_term(bool flag) { delete_term_ = flag; }
    /// Marks a term that names an action inside a composite action.
    void set_simple_relation_flag(bool flag) { simple_relation_ = flag; }
    bool is_simple_relation() const { return simple_relation_; }

    /// The number of levels of the tree, belief expressions of terms included.
    std::size_t get_depth() const { return depth_; }

  private:
    expression_type type_;
    Expression* left_ = nullptr;
    Expression* right_ = nullptr;
    Expression* else_ = nullptr;
    Fact* term_ = nullptr;
    ConstraintEntry* quantified_entry_ = nullptr;
    std::string module_;
    bool delete_term_;
    bool simple_relation_ = false;
    std::size_t depth_ = 1;
};

/// The printed form of the tree; the empty string for an absent expression.
std::string print_expression(const Expression* expression);
/// Appends the quantifiers, the parenthesised body and " in {" values "}"; nothing for null.
void print_constraint(std::string& text, const ConstraintEntry* entry);
/// Appends each constraint on a line of its own after two tabs; nothing for null or empty.
void print_constraints(std::string& text, const std::vector<Expression*>* constraints);
/// Appends the compact form used inside a belief literal.
void printBelParams(std::string& text, const Expression* expression);
/// The variables of the terms, left before right, duplicates kept.
std::vector<std::string> get_variables(const Expression* expression);

}  // namespace Morvel
