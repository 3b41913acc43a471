// Construction, release, printing and variable lists of expressions.
#include "model/Expression.h"

#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Fact.h"

namespace Morvel {

Expression::Expression(expression_type type, Expression* left, Expression* right, Fact* term)
    : type_(type), left_(left), right_(right), term_(term), delete_term_(true) {}

Expression::Expression(expression_type type, Expression* left, Expression* right,
                       Expression* else_expression)
    : type_(type), left_(left), right_(right), else_(else_expression), delete_term_(false) {}

Expression::Expression(ConstraintEntry* entry)
    : type_(QUANTIFIED_EXPR), quantified_entry_(entry), delete_term_(true) {}

Expression::~Expression() {
    if (Disposable::errorMode) return;
    delete left_;
    delete right_;
    delete else_;
    delete quantified_entry_;
    if (delete_term_) delete term_;
}

std::string print_expression(const Expression* expression) {
    if (expression == nullptr) return "";
    const Expression* left = expression->get_left_expression();
    const Expression* right = expression->get_right_expression();
    switch (expression->get_type()) {
        case AND_EXPR:
            return print_expression(left) + ", " + print_expression(right);
        case OR_EXPR:
            return print_expression(left) + "| " + print_expression(right);
        case IMPLICATION_EXPR: {
            std::string text = print_expression(left) + "-> (" + print_expression(right) + ")";
            if (expression->get_else_expression() != nullptr) {
                text += " / (" + print_expression(expression->get_else_expression()) + ")";
            }
            return text;
        }
        case NEGATION_EXPR:
            return "-" + print_expression(left);
        case QUANTIFIED_EXPR: {
            std::string text;
            print_constraint(text, expression->get_quantified_entry());
            return text;
        }
        case TERM_EXPR:
            return expression->get_term() == nullptr ? "" : expression->get_term()->print(true);
        case PARALLEL_EXPR:
            return print_expression(left) + " || " + print_expression(right);
        case SEQUENTIAL_EXPR:
            return print_expression(left) + "; " + print_expression(right);
    }
    return "";
}

void print_constraint(std::string& text, const ConstraintEntry* entry) {
    if (entry == nullptr) return;
    if (entry->get_quantifiers() != nullptr) {
        for (const QuantifierEntry* quantifier : *entry->get_quantifiers()) {
            text += quantifier->get_type() + " " + quantifier->get_id() + ":" +
                    quantifier->get_domain() + " ";
        }
    }
    text += "(" + print_expression(entry->get_body()) + ")";
    text += " in {";
    if (entry->get_values() != nullptr) {
        const std::vector<Value*>& values = *entry->get_values();
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i > 0) text += ", ";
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
                for (std::string& name : expression->get_term()->get_variable_names()) {
                    names.push_back(std::move(name));
                }
            }
            return;
        case QUANTIFIED_EXPR:
            if (expression->get_quantified_entry() != nullptr) {
                collect_variables(expression->get_quantified_entry()->get_body(), names);
            }
            return;
        case NEGATION_EXPR:
            collect_variables(expression->get_left_expression(), names);
            return;
        default:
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
