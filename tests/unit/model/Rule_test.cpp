// Rules: construction, printed form, substitution and copies.
#include "model/Rule.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "frontend/Disposable.h"

namespace Morvel {
namespace {

// Builds a fact whose arguments are new Values made from the texts. A negative literal passes
// false and then true, and it prints with a leading minus and ": false", as the expected texts
// below show.
Fact* literal(const char* relation, std::initializer_list<const char*> args, bool positive = true) {
    auto* list = new std::vector<Value*>();
    for (const char* text : args) list->push_back(new Value(std::string(text)));
    return new Fact("", relation, list, positive, !positive);
}

// p(X) :- q(X, Y), -r(Y) | s(X).
std::unique_ptr<Rule> two_disjunct_rule() {
    // Each inner list is one disjunct, and print separates disjuncts with a newline, a tab, a bar
    // and a tab.
    auto* body = new std::vector<std::vector<Fact*>*>{
        new std::vector<Fact*>{literal("q", {"X", "Y"}), literal("r", {"Y"}, false)},
        new std::vector<Fact*>{literal("s", {"X"})},
    };
    return std::make_unique<Rule>(literal("p", {"X"}), body);
}

TEST(Rule, PrintsDisjunctsOnSeparateLinesAfterTabBarTab) {
    EXPECT_EQ(two_disjunct_rule()->print(),
              "p(X (variable)) : true :- q(X (variable), Y (variable)) : true, "
              "-r(Y (variable)) : false\n\t|\ts(X (variable)) : true");
}

TEST(Rule, ConjunctionBecomesTheOnlyDisjunct) {
    // A flat list of facts is taken as one conjunction and wrapped as the rule's only disjunct, so
    // the body has one entry that holds two facts.
    Rule rule(literal("p", {"X"}),
              new std::vector<Fact*>{literal("q", {"X"}), literal("r", {"a"})});
    ASSERT_EQ(rule.get_body()->size(), 1u);
    EXPECT_EQ((*rule.get_body())[0]->size(), 2u);
    EXPECT_EQ(rule.print(),
              "p(X (variable)) : true :- q(X (variable)) : true, r(a (literal)) : true");
}

TEST(Rule, ValuateSubstitutesInHeadAndEveryBodyFact) {
    auto rule = two_disjunct_rule();
    Value a(std::string("a"));
    // Only X is bound. X becomes the literal a in the head and in both disjuncts, while Y stays a
    // variable in q and r.
    rule->valuate_rule(Bindings{{"X", &a}});
    EXPECT_EQ(rule->print(),
              "p(a (literal)) : true :- q(a (literal), Y (variable)) : true, "
              "-r(Y (variable)) : false\n\t|\ts(a (literal)) : true");
}

TEST(Rule, CopyKeepsTheFullBodyAndValuatingItLeavesTheSourceUnchanged) {
    auto source = two_disjunct_rule();
    const std::string printed = source->print();
    // A copy built from a pointer to a rule has its own head, its own disjunct lists and its own
    // facts, as the inequality checks below show.
    auto copy = std::make_unique<Rule>(source.get());
    EXPECT_EQ(copy->print(), printed);
    ASSERT_EQ(copy->get_body()->size(), 2u);
    EXPECT_NE(copy->get_head(), source->get_head());
    EXPECT_NE((*copy->get_body())[0], (*source->get_body())[0]);
    EXPECT_NE((*(*copy->get_body())[0])[0], (*(*source->get_body())[0])[0]);

    Value a(std::string("a"));
    Value b(std::string("b"));
    copy->valuate_rule(Bindings{{"X", &a}, {"Y", &b}});
    EXPECT_EQ(copy->print(),
              "p(a (literal)) : true :- q(a (literal), b (literal)) : true, "
              "-r(b (literal)) : false\n\t|\ts(a (literal)) : true");
    // The source still prints exactly as before, so valuating the copy changed none of the
    // source's facts.
    EXPECT_EQ(source->print(), printed);
    // Copies own no values: releasing the copy first leaves the source whole.
    copy.reset();
    EXPECT_EQ(source->print(), printed);
}

TEST(Rule, InErrorModeFreesOnlyTheBodyListItMadeItself) {
    Fact* head = literal("p", {"a"});
    Fact* body_fact = literal("q", {"a"});
    auto* conjunction = new std::vector<Fact*>{body_fact};
    // Given a conjunction, the rule builds its own one-element body list around it. In error mode,
    // deleting the rule frees only that list, not the conjunction or the facts.
    auto* rule = new Rule(head, conjunction);

    Disposable::errorMode = true;
    delete rule;
    Disposable::errorMode = false;

    // What the registry would free is still alive and is freed exactly once here.
    EXPECT_EQ(conjunction->size(), 1u);
    // print(false) leaves out the type tags that print() shows, such as "(literal)".
    EXPECT_EQ(head->print(false), "p(a) : true");
    delete head;
    delete body_fact;
    delete conjunction;
}

}  // namespace
}  // namespace Morvel
