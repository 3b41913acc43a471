// Literals: truth values from their parts, printed forms, set strings, variable names,
// substitution, copies and ownership of argument values.
#include "model/Fact.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Disposable.h"
#include "model/Expression.h"

namespace Morvel {
namespace {

std::vector<Value*>* values_of(std::initializer_list<const char*> texts) {
    auto* list = new std::vector<Value*>();
    for (const char* text : texts) list->push_back(new Value(std::string(text)));
    return list;
}

// positive sets only the true part, giving a TRUE literal; negated sets only the false part,
// giving FALSE.
std::unique_ptr<Fact> positive(const std::string& module, const std::string& relation,
                               std::initializer_list<const char*> args) {
    return std::make_unique<Fact>(module, relation, values_of(args), true, false);
}

std::unique_ptr<Fact> negated(const std::string& module, const std::string& relation,
                              std::initializer_list<const char*> args) {
    return std::make_unique<Fact>(module, relation, values_of(args), false, true);
}

Expression* term(const char* relation, std::initializer_list<const char*> args) {
    return new Expression(TERM_EXPR, nullptr, nullptr,
                          new Fact("", relation, values_of(args), true, false));
}

TEST(Fact, ValueFollowsTheTrueAndFalseParts) {
    struct Case {
        bool true_part;
        bool false_part;
        logic_type expected;
    };
    // (true, false) gives TRUE, (false, true) gives FALSE, both parts give INCONSISTENT and
    // neither gives UNKNOWN.
    for (const Case& c : {Case{true, false, TRUE}, Case{false, true, FALSE},
                          Case{true, true, INCONSISTENT}, Case{false, false, UNKNOWN}}) {
        Fact fact("", "p", values_of({"a"}), c.true_part, c.false_part);
        EXPECT_EQ(fact.get_value(), c.expected) << c.true_part << c.false_part;
    }
    // A belief literal takes an Expression in place of an argument list; its value follows the
    // same rule.
    Fact belief("BEL", "w", term("p", {"X"}), true, true);
    EXPECT_EQ(belief.get_value(), INCONSISTENT);
}

TEST(Fact, PrintsModuleSignArgumentsAndValue) {
    // The module and a dot are printed only when the module is non-empty, and a negated literal
    // gets a leading "-".
    EXPECT_EQ(positive("m", "p", {"a"})->print(false), "m.p(a) : true");
    EXPECT_EQ(negated("m", "p", {"a"})->print(false), "-m.p(a) : false");
    EXPECT_EQ(positive("", "p", {"X", "a"})->print(true), "p(X (variable), a (literal)) : true");
    Fact unknown("", "p", values_of({"a"}), false, false);
    EXPECT_EQ(unknown.print(false), "p(a) : unknown");
    Fact inconsistent("", "p", values_of({"a"}), true, true);
    EXPECT_EQ(inconsistent.print(false), "p(a) : inconsistent");
    auto typed = std::make_unique<Fact>(
        "", "q", new std::vector<Value*>{new Value(7, INTEGER), new Value(2.5)}, true, false);
    // print_params joins arguments with ", "; a double argument such as 2.5 is tagged as real.
    EXPECT_EQ(typed->print_params(true), "7 (integer), 2.5 (real)");
    EXPECT_EQ(typed->print_params(false), "7, 2.5");
}

TEST(Fact, SetQueryPrintsTheSetInsteadOfTheValue) {
    auto fact = positive("m", "p", {"X"});
    EXPECT_FALSE(fact->is_set_query());
    // Setting a set makes the literal a set query, and print then shows two spaces and "in {...}"
    // in place of " : value".
    fact->set_set(values_of({"true", "unknown"}));
    EXPECT_TRUE(fact->is_set_query());
    EXPECT_EQ(fact->print(true), "m.p(X (variable))  in {true, unknown}");
    auto negative = negated("", "p", {"X"});
    negative->set_set(values_of({"false"}));
    EXPECT_EQ(negative->print(false), "-p(X)  in {false}");
}

TEST(Fact, ReplacingTheSetFreesThePreviousOne) {
    auto fact = positive("", "p", {"X"});
    fact->set_set(values_of({"true"}));
    fact->set_set(values_of({"unknown", "inconsistent"}));
    // The second set alone decides the result: "1001" marks just unknown and inconsistent.
    EXPECT_EQ(fact->get_set_string(), "1001");
}

TEST(Fact, BeliefLiteralPrintsWorldAndExpression) {
    Fact free("BEL", "w", term("p", {"X"}), true, false);
    // A belief literal has an empty argument list and starts as a free query, printed "Bel*"; once
    // the flag is cleared it prints "Bel", and the world text goes in brackets.
    EXPECT_TRUE(free.get_params()->empty());
    EXPECT_TRUE(free.is_bel_free_query());
    EXPECT_EQ(free.print(false), "Bel*[w](p(X (variable)) : true) : true");

    Fact bound("BEL", "<w1,w2>", new Expression(AND_EXPR, term("p", {"X"}), term("q", {"a"})),
               false, true);
    bound.set_bel_free_query(false);
    EXPECT_EQ(bound.print(false),
              "-Bel[<w1,w2>](p(X (variable)) : true, q(a (literal)) : true) : false");
}

TEST(Fact, SetStringDescribesTheTupleValuesThatSatisfyTheLiteral) {
    struct Case {
        bool true_part;
        bool false_part;
        std::initializer_list<const char*> set;
        const char* expected;
    };
    const Case cases[] = {
        {true, false, {"true", "unknown"}, "1010"},
        {false, true, {"true", "unknown"}, "1100"},
        {true, false, {"false"}, "0100"},
        {false, true, {"false"}, "0010"},
        {true, false, {"inconsistent"}, "0001"},
        // True and false members say nothing for an unknown or inconsistent literal.
        {false, false, {"true", "false", "unknown"}, "1000"},
        {true, true, {"true", "false", "inconsistent"}, "0001"},
        // Members that are not truth values are skipped.
        {true, false, {"a", "true"}, "0010"},
    };
    // Read from the cases, the four characters mark tuple values unknown, false, true and
    // inconsistent in that order; for example, negated with {"false"} is satisfied only when the
    // tuple is true, which gives "0010".
    for (const Case& c : cases) {
        Fact fact("", "p", values_of({"X"}), c.true_part, c.false_part);
        fact.set_set(values_of(c.set));
        EXPECT_EQ(fact.get_set_string(), c.expected) << fact.print(false);
    }
    // Without a set, no position is marked.
    EXPECT_EQ(positive("", "p", {"X"})->get_set_string(), "0000");
}

TEST(Fact, VariableNamesAreDistinctAndInByteOrder) {
    auto fact = positive("", "p", {"Y", "a", "X", "Y"});
    // Constants are left out, and repeated variables are listed only once.
    EXPECT_EQ(fact->get_variable_names(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_TRUE(positive("", "p", {"a", "b"})->get_variable_names().empty());
    // Byte order puts upper-case letters before lower-case ones and "X1" after "X".
    auto mixed = positive("", "p", {"Xa", "X1", "XA", "X"});
    EXPECT_EQ(mixed->get_variable_names(), (std::vector<std::string>{"X", "X1", "XA", "Xa"}));
}

TEST(Fact, BeliefLiteralVariablesComeFromItsExpressionInExpressionOrder) {
    Fact belief("BEL", "w", new Expression(AND_EXPR, term("q", {"Y"}), term("p", {"X", "Y"})), true,
                false);
    // A belief literal takes its names from its expression, left to right with duplicates kept,
    // unlike the sorted, distinct list of a plain literal.
    EXPECT_EQ(belief.get_variable_names(), (std::vector<std::string>{"Y", "X", "Y"}));
}

TEST(Fact, ValuateReplacesOnlyBoundVariablesByTheBoundPointer) {
    auto fact = positive("", "p", {"X", "Y", "c"});
    std::vector<Value*>* list_before = fact->get_params();
    Value a(std::string("a"));
    Value b(std::string("b"));
    // Only variable arguments are replaced: the binding for the constant "c" is ignored, and X's
    // slot takes the bound pointer itself within the same list.
    fact->valuate_fact(Bindings{{"X", &a}, {"c", &b}});
    EXPECT_EQ(fact->get_params(), list_before);
    ASSERT_EQ(fact->get_params()->size(), 3u);
    EXPECT_EQ((*fact->get_params())[0], &a);
    EXPECT_EQ(fact->print(false), "p(a, Y, c) : true");
    // Once bound, X is no longer a variable, so only Y remains.
    EXPECT_EQ(fact->get_variable_names(), (std::vector<std::string>{"Y"}));
}

TEST(Fact, EqualityComparesModuleRelationAndArgumentValuesOnly) {
    auto fact = positive("m", "p", {"a", "c"});
    // Sign and truth value are not compared, so a positive and a negated literal with the same
    // parts are equal.
    EXPECT_TRUE(*fact == *negated("m", "p", {"a", "c"}));
    EXPECT_FALSE(*fact == *positive("", "p", {"a", "c"}));
    EXPECT_FALSE(*fact == *positive("m", "q", {"a", "c"}));
    EXPECT_FALSE(*fact == *positive("m", "p", {"a"}));
    EXPECT_FALSE(*fact == *positive("m", "p", {"a", "b"}));
}

TEST(Fact, CopySharesValuesButHasItsOwnListAndNoSet) {
    auto source = negated("m", "p", {"X", "a"});
    source->set_set(values_of({"true"}));
    source->set_bel_free_query(false);
    // Copying from a pointer keeps module, relation, value and the belief-free flag but drops the
    // set; the copy gets a new vector holding the same Value pointers.
    auto copy = std::make_unique<Fact>(source.get());
    EXPECT_FALSE(copy->is_set_query());
    EXPECT_EQ(copy->get_value(), FALSE);
    EXPECT_FALSE(copy->is_bel_free_query());
    EXPECT_EQ(copy->get_module(), "m");
    EXPECT_EQ(copy->get_relation(), "p");
    EXPECT_NE(copy->get_params(), source->get_params());
    EXPECT_EQ(*copy->get_params(), *source->get_params());

    Value bound(std::string("b"));
    copy->valuate_fact(Bindings{{"X", &bound}});
    EXPECT_EQ(copy->print(false), "-m.p(b, a) : false");
    // Valuation changes only the copy's own list, so the source still shows X and keeps its set.
    EXPECT_EQ(source->print(false), "-m.p(X, a)  in {true}");
    // The copy owns none of the shared values: freeing it first must leave the source intact.
    copy.reset();
    EXPECT_EQ(source->print_params(false), "X, a");
}

TEST(Fact, CopyOfABeliefLiteralSharesTheExpressionWithoutFreeingIt) {
    auto source = std::make_unique<Fact>("BEL", "w", term("p", {"X"}), true, false);
    {
        Fact copy(source.get());
        // The copy holds the very expression pointer of its source.
        EXPECT_EQ(copy.get_bel_params(), source->get_bel_params());
    }
    EXPECT_EQ(source->print(false), "Bel*[w](p(X (variable)) : true) : true");
}

TEST(Fact, ReplaceArgumentFreesOnlyValuesTheFactOwns) {
    Value pooled(std::string("a"));
    auto fact = positive("", "p", {"a", "X"});
    // The value the fact made for "a" is freed here; the borrowed ones later swapped in and out
    // are not, and an index past the end changes nothing.
    fact->replace_argument(0, &pooled);
    EXPECT_EQ((*fact->get_params())[0], &pooled);
    // Replacing a borrowed value again must not free it.
    Value other(std::string("b"));
    fact->replace_argument(0, &other);
    fact->replace_argument(0, &pooled);
    // Out of range is ignored.
    fact->replace_argument(5, &pooled);
    fact.reset();
    // Printing pooled after the fact is gone shows the fact never freed it.
    EXPECT_EQ(pooled.print(false), "a");
}

TEST(Fact, ValueListedTwiceIsOwnedOnceAndKeptWhileStillReferenced) {
    Value pooled(std::string("a"));
    auto* shared = new Value(std::string("a"));
    auto fact =
        std::make_unique<Fact>("", "p", new std::vector<Value*>{shared, shared}, true, false);
    // Slot 1 still holds the shared value, so replacing slot 0 must not free it; it may be freed
    // only once, when slot 1 is replaced too.
    fact->replace_argument(0, &pooled);
    EXPECT_EQ(fact->print(false), "p(a, a) : true");
    EXPECT_EQ((*fact->get_params())[1], shared);
    fact->replace_argument(1, &pooled);
}

TEST(Fact, SubstitutedFactFreesItsOriginalValuesAndNotTheBoundOnes) {
    auto fact = positive("", "p", {"X"});
    auto bound = std::make_unique<Value>(std::string("a"));
    // Destroying the fact frees the original "X" value but not the bound one, which the unique_ptr
    // still owns.
    fact->valuate_fact(Bindings{{"X", bound.get()}});
    fact.reset();
    EXPECT_EQ(bound->print(false), "a");
}

TEST(Fact, InErrorModeFreesOnlyWhatNoRegistryKnows) {
    auto* args = values_of({"a", "X"});
    std::vector<Value*> values = *args;
    auto* set = values_of({"true"});
    Value* set_value = (*set)[0];
    Expression* expression = term("q", {"Y"});
    auto* fact = new Fact("", "p", args, true, false);
    fact->set_set(set);
    auto* belief = new Fact("BEL", "w", expression, true, false);

    // In errorMode the two deletes leave the argument values, the set and its value, and the
    // belief expression alive, so each is freed by hand after the flag is cleared.
    Disposable::errorMode = true;
    delete fact;
    delete belief;  // its empty argument list was made by the fact itself
    Disposable::errorMode = false;

    // The registry's share: every registered part is still alive.
    EXPECT_EQ(values[0]->print(false), "a");
    EXPECT_EQ(print_expression(expression), "q(Y (variable)) : true");
    for (Value* value : values) delete value;
    delete args;
    delete set_value;
    delete set;
    delete expression;
}

TEST(Fact, BeliefExpressionIsKeptWhenAskedNotToDeleteIt) {
    std::unique_ptr<Expression> expression(term("p", {"X"}));
    {
        Fact belief("BEL", "w", expression.get(), true, false);
        // With the flag cleared, the belief literal's destructor leaves the expression to its
        // unique_ptr.
        belief.should_delete_bel_params(false);
    }
    EXPECT_EQ(print_expression(expression.get()), "p(X (variable)) : true");
}

}  // namespace
}  // namespace Morvel
