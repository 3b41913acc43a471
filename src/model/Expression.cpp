// Construction, release, printing and variable lists of expressions.
#include "model/Expression.h"

#include <algorithm>

#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Fact.h"

namespace Morvel {

namespace {

// An absent child counts as depth 0, so a node without children has depth 1.
std::size_t depth_of(const Expression* expression) {
    return expression == nullptr ? 0 : expression->get_depth();
}

}  // namespace

Expression::Expression(expression_type type, Expression* left, Expression* right, Fact* term)
    : type_(type), left_(left), right_(right), term_(term), delete_term_(true) {
    // A term's belief expression counts as one more child. For example, a term whose belief
    // expression has depth 2 gives this node depth 3.
    const std::size_t belief = term != nullptr ? depth_of(term->get_bel_params()) : 0;
    depth_ = 1 + std::max({depth_of(left), depth_of(right), belief});
}

Expression::Expression(expression_type type, Expression* left, Expression* right,
                       Expression* else_expression)
    : type_(type), left_(left), right_(right), else_(else_expression), delete_term_(false) {
    // For example, a left child of depth 2, no right child and an else branch of depth 1 give
    // depth 3.
    depth_ = 1 + std::max({depth_of(left), depth_of(right), depth_of(else_expression)});
}

Expression::Expression(ConstraintEntry* entry)
    : type_(QUANTIFIED_EXPR), quantified_entry_(entry), delete_term_(true) {
    // The quantified node is one level above its body; a null entry or a null body gives depth 1.
    depth_ = 1 + (entry != nullptr ? depth_of(entry->get_body()) : 0);
}

Expression::~Expression() {
    // During error cleanup the registry frees each part itself, so returning here keeps any part
    // from being freed twice.
    if (Disposable::errorMode) return;
    delete left_;
    delete right_;
    delete else_;
    delete quantified_entry_;
    // The term is freed only while the flag is set; the else-branch constructor clears it, and
    // set_delete_term can hand the term to another owner.
    if (delete_term_) delete term_;
}

namespace {

// Appends the printed form; one growing text instead of a copy per level of the tree.
void append_expression(std::string& text, const Expression* expression) {
    // An absent child adds nothing, so a negation without a child prints only "-".
    if (expression == nullptr) return;
    const Expression* left = expression->get_left_expression();
    const Expression* right = expression->get_right_expression();
    const auto infix = [&](const char* separator) {
        append_expression(text, left);
        text += separator;
        append_expression(text, right);
    };
    switch (expression->get_type()) {
        case AND_EXPR:
            infix(", ");
            break;
        case OR_EXPR:
            infix("| ");
            break;
        case IMPLICATION_EXPR:
            // An implication prints as the left side, "-> (", the right side and ")", then " / ("
            // else ")" when an else branch is present.
            infix("-> (");
            text += ")";
            if (expression->get_else_expression() != nullptr) {
                text += " / (";
                append_expression(text, expression->get_else_expression());
                text += ")";
            }
            break;
        case NEGATION_EXPR:
            text += "-";
            append_expression(text, left);
            break;
        case QUANTIFIED_EXPR:
            // The quantified entry is appended to the same text through print_constraint.
            print_constraint(text, expression->get_quantified_entry());
            break;
        case TERM_EXPR:
            // A term prints with the types of its arguments; a term node without a term prints
            // nothing.
            if (expression->get_term() != nullptr) text += expression->get_term()->print(true);
            break;
        case PARALLEL_EXPR:
            infix(" || ");
            break;
        case SEQUENTIAL_EXPR:
            infix("; ");
            break;
    }
}

}  // namespace

std::string print_expression(const Expression* expression) {
    std::string text;
    append_expression(text, expression);
    return text;
}

void print_constraint(std::string& text, const ConstraintEntry* entry) {
    if (entry == nullptr) return;
    if (entry->get_quantifiers() != nullptr) {
        for (const QuantifierEntry* quantifier : *entry->get_quantifiers()) {
            // Each quantifier is printed as type, space, id, colon, domain and a trailing space,
            // outermost first.
            text += quantifier->get_type() + " " + quantifier->get_id() + ":" +
                    quantifier->get_domain() + " ";
        }
    }
    // The body is printed into its own string and then wrapped in parentheses; a null body gives
    // "()".
    text += "(" + print_expression(entry->get_body()) + ")";
    text += " in {";
    if (entry->get_values() != nullptr) {
        const std::vector<Value*>& values = *entry->get_values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) text += ", ";
            // Values are printed without types and separated by ", "; a null value list gives " in
            // {}".
            text += values[i]->print(false);
        }
    }
    text += "}";
}

void print_constraints(std::string& text, const std::vector<Expression*>* constraints) {
    if (constraints == nullptr) return;
    for (const Expression* constraint : *constraints) {
        text += "\t\t" + print_expression(constraint) + "\n";
    }
}

// Unlike append_expression, an implication gets no parentheses and its else branch is dropped,
// while quantified, parallel and sequential nodes print nothing.
void printBelParams(std::string& text, const Expression* expression) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case AND_EXPR:
            printBelParams(text, expression->get_left_expression());
            text += ", ";
            printBelParams(text, expression->get_right_expression());
            break;
        case OR_EXPR:
            printBelParams(text, expression->get_left_expression());
            text += "| ";
            printBelParams(text, expression->get_right_expression());
            break;
        case IMPLICATION_EXPR:
            printBelParams(text, expression->get_left_expression());
            text += "-> ";
            printBelParams(text, expression->get_right_expression());
            break;
        case NEGATION_EXPR:
            text += "-";
            printBelParams(text, expression->get_left_expression());
            break;
        case TERM_EXPR:
            if (expression->get_term() != nullptr) text += expression->get_term()->print(true);
            break;
        case QUANTIFIED_EXPR:
        case PARALLEL_EXPR:
        case SEQUENTIAL_EXPR:
            break;
    }
}

namespace {

void collect_variables(const Expression* expression, std::vector<std::string>& names) {
    if (expression == nullptr) return;
    switch (expression->get_type()) {
        case TERM_EXPR:
            if (expression->get_term() != nullptr) {
                // get_variable_names returns a fresh vector, so each name can be moved out of it.
                for (std::string& name : expression->get_term()->get_variable_names()) {
                    names.push_back(std::move(name));
                }
            }
            return;
        case QUANTIFIED_EXPR:
            if (expression->get_quantified_entry() != nullptr) {
                // Only the body is visited, so a quantifier's own id is added only where a term of
                // the body uses it.
                collect_variables(expression->get_quantified_entry()->get_body(), names);
            }
            return;
        case NEGATION_EXPR:
            // A negation has only a left child.
            collect_variables(expression->get_left_expression(), names);
            return;
        default:
            // Connectives, implication, parallel and sequential visit left and then right; an else
            // branch is never visited.
            collect_variables(expression->get_left_expression(), names);
            collect_variables(expression->get_right_expression(), names);
            return;
    }
}

}  // namespace

std::vector<std::string> get_variables(const Expression* expression) {
    std::vector<std::string> names;
    collect_variables(expression, names);
    return names;
}

}  // namespace Morvel
