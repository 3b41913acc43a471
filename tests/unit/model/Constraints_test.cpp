// Quantifier entries, quantified subformulas and constraint sets: accessors and ownership.
#include "model/Constraints.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/Disposable.h"
#include "model/Fact.h"

namespace Morvel {
namespace {

// Builds a TERM_EXPR around a positive one-argument fact; as the expected output shows, "X" prints
// as a variable and "a" as a literal.
Expression* term(const char* relation, const char* argument) {
    return new Expression(
        TERM_EXPR, nullptr, nullptr,
        new Fact("", relation, new std::vector<Value*>{new Value(std::string(argument))}, true,
                 false));
}

TEST(Constraints, AbsentListsStayAbsent) {
    // Null lists are kept as null rather than replaced by empty vectors.
    Constraints none(nullptr, nullptr);
    EXPECT_EQ(none.get_hard_constraints(), nullptr);
    EXPECT_EQ(none.get_soft_constraints(), nullptr);

    auto* hard = new std::vector<Expression*>{term("p", "X"), term("q", "a")};
    Constraints only_hard(hard, nullptr);
    // The getter hands back the very vector given to the constructor, not a copy.
    EXPECT_EQ(only_hard.get_hard_constraints(), hard);
    EXPECT_EQ(only_hard.get_soft_constraints(), nullptr);
    std::string text;
    print_constraints(text, only_hard.get_hard_constraints());
    // Each constraint is appended as two tabs, its printed expression and a newline, in list
    // order.
    EXPECT_EQ(text, "\t\tp(X (variable)) : true\n\t\tq(a (literal)) : true\n");
}

TEST(Constraints, EntryOwnsQuantifiersBodyAndValues) {
    auto* list = new std::vector<QuantifierEntry*>{new QuantifierEntry("forall", "X", "person")};
    auto* values = new std::vector<Value*>{new Value(std::string("true"))};
    Expression* body = term("p", "X");
    Constraints constraints(
        new std::vector<Expression*>{new Expression(new ConstraintEntry(list, body, values))},
        new std::vector<Expression*>{});
    // The entry is reached through its wrapping Expression, and each accessor returns the pointer
    // passed to the ConstraintEntry constructor.
    const ConstraintEntry* entry = (*constraints.get_hard_constraints())[0]->get_quantified_entry();
    EXPECT_EQ(entry->get_quantifiers(), list);
    EXPECT_EQ(entry->get_body(), body);
    EXPECT_EQ(entry->get_values(), values);
}

TEST(Constraints, InErrorModeNeitherFreesItsParts) {
    auto* list = new std::vector<QuantifierEntry*>{new QuantifierEntry("exists", "X", "t")};
    auto* values = new std::vector<Value*>{new Value(std::string("true"))};
    Expression* body = term("p", "X");
    auto* hard = new std::vector<Expression*>{body};

    // With errorMode set, the two destructors leave every part alive, so the test frees them by
    // hand; body is held by both the entry and the hard list, so freeing it in either place would
    // make the later deletes double frees.
    Disposable::errorMode = true;
    delete new ConstraintEntry(list, body, values);
    delete new Constraints(hard, nullptr);
    // The flag is cleared again so later code gets normal ownership.
    Disposable::errorMode = false;

    // Reading the id shows the quantifier entry outlived the ConstraintEntry that held it.
    EXPECT_EQ((*list)[0]->get_id(), "X");
    delete (*list)[0];
    delete list;
    delete (*values)[0];
    delete values;
    delete body;
    delete hard;
}

}  // namespace
}  // namespace Morvel
