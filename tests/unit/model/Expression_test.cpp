// Expression trees: printed forms, belief-literal forms, variable lists and ownership.
#include "model/Expression.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Disposable.h"
#include "model/Constraints.h"
#include "model/Fact.h"

namespace Morvel {
namespace {

// positive sets the true part and its negation the false part, so false gives a FALSE literal
// printed with "-" and ": false".
Fact* literal(const char* relation, std::initializer_list<const char*> args, bool positive = true) {
    auto* list = new std::vector<Value*>();
    for (const char* text : args) list->push_back(new Value(std::string(text)));
    return new Fact("", relation, list, positive, !positive);
}

Expression* term(const char* relation, std::initializer_list<const char*> args,
                 bool positive = true) {
    return new Expression(TERM_EXPR, nullptr, nullptr, literal(relation, args, positive));
}

// Each inner list is read as type, id, domain in that order and must hold at least three entries,
// since it[2] is read unchecked.
std::vector<QuantifierEntry*>* quantifiers(
    std::initializer_list<std::initializer_list<const char*>> entries) {
    auto* list = new std::vector<QuantifierEntry*>();
    for (auto entry : entries) {
        auto it = entry.begin();
        list->push_back(new QuantifierEntry(it[0], it[1], it[2]));
    }
    return list;
}

std::vector<Value*>* truth_values(std::initializer_list<const char*> names) {
    auto* list = new std::vector<Value*>();
    for (const char* name : names) list->push_back(new Value(std::string(name)));
    return list;
}

// Wraps the quantifiers, body and value set in a ConstraintEntry and then in an Expression, which
// makes a QUANTIFIED_EXPR node.
Expression* quantified(std::initializer_list<std::initializer_list<const char*>> entries,
                       Expression* body, std::initializer_list<const char*> values) {
    return new Expression(new ConstraintEntry(quantifiers(entries), body, truth_values(values)));
}

// The printed forms of the two terms used throughout: with print(true), "X" is tagged as a
// variable and "a" as a literal.
const char* const P = "p(X (variable)) : true";
const char* const Q = "q(a (literal)) : true";

TEST(Expression, PrintsEachConnectiveWithItsOwnSeparator) {
    struct Case {
        std::unique_ptr<Expression> expression;
        std::string expected;
    };
    // Separators per connective: AND ", ", OR "| " with no space before the bar, implication "->
    // (" right ")", negation a "-" prefix, parallel " || " and sequential "; ".
    Case cases[] = {
        {std::make_unique<Expression>(AND_EXPR, term("p", {"X"}), term("q", {"X"}, false)),
         "p(X (variable)) : true, -q(X (variable)) : false"},
        {std::make_unique<Expression>(OR_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + "| " + Q},
        {std::make_unique<Expression>(IMPLICATION_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + "-> (" + Q + ")"},
        {std::make_unique<Expression>(NEGATION_EXPR, term("p", {"X"}), nullptr),
         std::string("-") + P},
        {std::make_unique<Expression>(PARALLEL_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + " || " + Q},
        {std::make_unique<Expression>(SEQUENTIAL_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + "; " + Q},
        // No parentheses other than the implication's are added.
        {std::make_unique<Expression>(
             AND_EXPR, new Expression(OR_EXPR, term("p", {"X"}), term("q", {"a"})),
             new Expression(NEGATION_EXPR,
                            new Expression(AND_EXPR, term("p", {"X"}), term("q", {"a"})), nullptr)),
         std::string(P) + "| " + Q + ", -" + P + ", " + Q},
    };
    // Only the unique_ptr's target is deleted explicitly; the raw operands nested inside are left
    // to their parent Expression.
    for (const Case& c : cases) EXPECT_EQ(print_expression(c.expression.get()), c.expected);
    // A null expression prints as the empty string.
    EXPECT_EQ(print_expression(nullptr), "");
}

TEST(Expression, ConditionalActionPrintsElseAfterTheThenPart) {
    // The third operand is the else part, printed after " / (" and closed with ")"; a null else
    // leaves the plain implication form.
    Expression conditional(IMPLICATION_EXPR, term("p", {"X"}), term("q", {"a"}), term("r", {"X"}));
    EXPECT_EQ(print_expression(&conditional),
              std::string(P) + "-> (" + Q + ") / (r(X (variable)) : true)");
    Expression without_else(IMPLICATION_EXPR, term("p", {"X"}), term("q", {"a"}), nullptr);
    EXPECT_EQ(print_expression(&without_else), std::string(P) + "-> (" + Q + ")");
}

TEST(Expression, QuantifiedFormulaPrintsQuantifiersBodyAndValueSet) {
    std::unique_ptr<Expression> single(
        quantified({{"forall", "X", "person"}}, term("p", {"X"}), {"true"}));
    // The format is "type id:domain", then the body in parentheses, then " in {" with the values
    // joined by ", " and a closing "}".
    EXPECT_EQ(print_expression(single.get()), "forall X:person (p(X (variable)) : true) in {true}");

    std::unique_ptr<Expression> nested(quantified(
        {{"forall", "X", "person"}, {"exists", "Y", "thing"}},
        new Expression(AND_EXPR, term("p", {"X"}), term("q", {"Y"})), {"true", "unknown"}));
    // Several quantifiers print in list order, separated by single spaces, before one
    // parenthesised body.
    EXPECT_EQ(print_expression(nested.get()),
              "forall X:person exists Y:thing (p(X (variable)) : true, q(Y (variable)) : true) "
              "in {true, unknown}");

    std::string text = "<";
    // A null constraint appends nothing to the text.
    print_constraint(text, nullptr);
    EXPECT_EQ(text, "<");
}

TEST(Expression, PrintConstraintsWritesOneLinePerConstraintAfterTwoTabs) {
    std::string text = "x";
    // A null list and an empty list both leave the text unchanged.
    print_constraints(text, nullptr);
    EXPECT_EQ(text, "x");
    std::vector<Expression*> empty;
    print_constraints(text, &empty);
    EXPECT_EQ(text, "x");

    std::unique_ptr<Expression> first(term("p", {"X"}));
    std::unique_ptr<Expression> second(term("q", {"a"}));
    std::vector<Expression*> list{first.get(), second.get()};
    print_constraints(text, &list);
    // The lines are appended after the existing "x", not written over it.
    EXPECT_EQ(text, std::string("x\t\t") + P + "\n\t\t" + Q + "\n");
}

TEST(Expression, BeliefFormUsesCompactSeparatorsAndSkipsOtherNodes) {
    struct Case {
        std::unique_ptr<Expression> expression;
        std::string expected;
    };
    // In belief form, AND and OR use the same separators as print_expression, implication drops
    // its parentheses, and quantified, parallel and sequential nodes add nothing.
    Case cases[] = {
        {std::make_unique<Expression>(AND_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + ", " + Q},
        {std::make_unique<Expression>(OR_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + "| " + Q},
        {std::make_unique<Expression>(IMPLICATION_EXPR, term("p", {"X"}), term("q", {"a"})),
         std::string(P) + "-> " + Q},
        {std::make_unique<Expression>(NEGATION_EXPR, term("p", {"X"}), nullptr),
         std::string("-") + P},
        {std::unique_ptr<Expression>(
             quantified({{"forall", "X", "t"}}, term("p", {"X"}), {"true"})),
         ""},
        {std::make_unique<Expression>(PARALLEL_EXPR, term("p", {"X"}), term("q", {"a"})), ""},
        {std::make_unique<Expression>(SEQUENTIAL_EXPR, term("p", {"X"}), term("q", {"a"})), ""},
    };
    for (const Case& c : cases) {
        std::string text = ">";
        // printBelParams appends to text, so the ">" prefix must survive in every case.
        printBelParams(text, c.expression.get());
        EXPECT_EQ(text, ">" + c.expected);
    }
}

TEST(Expression, VariablesAreListedLeftToRightWithDuplicates) {
    Expression conjunction(AND_EXPR, term("p", {"X", "Y"}), term("q", {"Y"}));
    // Left operand before right, and nothing is merged across subtrees, so "Y" appears twice.
    EXPECT_EQ(get_variables(&conjunction), (std::vector<std::string>{"X", "Y", "Y"}));

    // A term lists its own variables sorted; the quantified variable counts as well.
    std::unique_ptr<Expression> constraint(
        quantified({{"forall", "X", "t"}},
                   new Expression(NEGATION_EXPR, term("r", {"Z", "X"}), nullptr), {"true"}));
    // The body holds X and Z under a quantifier on X, yet only two names come back: the negation
    // is looked through and X is not repeated.
    EXPECT_EQ(get_variables(constraint.get()), (std::vector<std::string>{"X", "Z"}));

    Expression implication(IMPLICATION_EXPR, term("q", {"B"}), term("p", {"A"}));
    // The condition's variable comes first, so B precedes A; there is no ordering across subtrees.
    EXPECT_EQ(get_variables(&implication), (std::vector<std::string>{"B", "A"}));
    // A null expression yields an empty list.
    EXPECT_TRUE(get_variables(nullptr).empty());
}

TEST(Expression, ConstructorsSetTheirDefaults) {
    Expression with_term(TERM_EXPR, nullptr, nullptr, literal("p", {"X"}));
    // The four-argument constructor leaves the module empty, the simple-relation flag off, and no
    // else part or quantified entry.
    EXPECT_EQ(with_term.get_module(), "");
    EXPECT_FALSE(with_term.is_simple_relation());
    EXPECT_EQ(with_term.get_else_expression(), nullptr);
    EXPECT_EQ(with_term.get_quantified_entry(), nullptr);
    with_term.set_module("BEL");
    with_term.set_simple_relation_flag(true);
    EXPECT_EQ(with_term.get_module(), "BEL");
    EXPECT_TRUE(with_term.is_simple_relation());

    std::unique_ptr<Expression> entry(
        quantified({{"exists", "X", "t"}}, term("p", {"X"}), {"true"}));
    // The quantified constructor sets the type to QUANTIFIED_EXPR and leaves both term and left
    // operand null.
    EXPECT_EQ(entry->get_type(), QUANTIFIED_EXPR);
    EXPECT_EQ(entry->get_term(), nullptr);
    EXPECT_EQ(entry->get_left_expression(), nullptr);
    ASSERT_NE(entry->get_quantified_entry(), nullptr);
    // The entry's getters return type, id and domain in the order they were passed to
    // QuantifierEntry.
    EXPECT_EQ((*entry->get_quantified_entry()->get_quantifiers())[0]->get_type(), "exists");
    EXPECT_EQ((*entry->get_quantified_entry()->get_quantifiers())[0]->get_id(), "X");
    EXPECT_EQ((*entry->get_quantified_entry()->get_quantifiers())[0]->get_domain(), "t");
}

TEST(Expression, TermIsKeptWhenItsDeleteFlagIsCleared) {
    std::unique_ptr<Fact> fact(literal("p", {"X"}));
    {
        Expression borrowed(TERM_EXPR, nullptr, nullptr, fact.get());
        // With the delete flag cleared, the Expression's destructor leaves the fact alone; the
        // unique_ptr frees it exactly once afterwards.
        borrowed.set_delete_term(false);
    }
    // print(false) omits the type tags that print(true) adds.
    EXPECT_EQ(fact->print(false), "p(X) : true");
}

TEST(Expression, InErrorModeFreesNoPart) {
    Expression* left = term("p", {"X"});
    Expression* right = term("q", {"a"});
    Expression* otherwise = term("r", {"a"});
    // In errorMode the destructor frees none of the condition, then-part or else-part, so each is
    // deleted by hand after the flag is cleared.
    Disposable::errorMode = true;
    delete new Expression(IMPLICATION_EXPR, left, right, otherwise);
    Disposable::errorMode = false;
    // Printing the condition after its parent is gone shows it was left intact.
    EXPECT_EQ(print_expression(left), P);
    delete left;
    delete right;
    delete otherwise;
}

}  // namespace
}  // namespace Morvel
