// Group modules: how the members' answers are counted and combined, by the default rule and by
// when-conditions, seen through whole sessions and through the group's own answer.
#include "modules/ModuleGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Session.h"
#include "modules/BooleanExpression.h"
#include "modules/SessionAnswers.h"
#include "reasoning/LocalProgram.h"
#include "reasoning/Result.h"

namespace Morvel {
namespace {

using testing::run_session;
using testing::SessionOutput;

using testing::Answers;
using testing::ask;

// Members asked about p(a): m1 says true, m2 false, m3 has no row for it, m4 has it unknown, m5
// says inconsistent; m6 holds p(b) true but its hard constraint fails, so it answers nothing.
const char* const kMembers =
    "module m1: domains: literal d. relations: p(d). facts: p(a). end.\n"
    "module m2: domains: literal d. relations: p(d). facts: -p(a). end.\n"
    "module m3: domains: literal d. relations: p(d). end.\n"
    "module m4: domains: literal d. relations: p(d). q(d). facts: q(a). end.\n"
    "module m5: domains: literal d. relations: p(d). facts: p(a). -p(a). end.\n"
    "module m6: constraints: rigid: q(a). domains: literal d. relations: p(d). q(d).\n"
    "  facts: p(b). -q(a). end.\n";

std::string group(const std::string& name, const std::string& when_info,
                  const std::string& members) {
    return "group " + name + ": relations: p(literal). " + when_info + " members: " + members +
           " end.\n";
}

// One member true, one false, one silent, under a range of conditions: m1 (true), m2 (false), m3
// (silent); the counts are true 1, false 1, inconsistent 0, unknown 1, all 3.
TEST(ModuleGroupSession, CountingTableOfOneTrueOneFalseOneSilent) {
    struct Case {
        const char* when_info;
        const char* value;
    };
    const Case cases[] = {
        {"", "inconsistent"},
        {"true_when: #true > #false", "unknown"},
        {"true_when: #true >= 1", "true"},
        {"false_when: #false == 1", "false"},
        {"false_when: #unknown == 0", "unknown"},
        {"true_when: #true == 1 false_when: #false == 1", "inconsistent"},
        {"inconsitent_when: #unknown == 1", "inconsistent"},
        // A condition that is not written does not hold, whatever the counts.
        {"inconsitent_when: #inconsistent > 0 true_when: #true > 0", "true"},
        {"true_when: #unknown == 1 & #all == 3", "true"},
        {"true_when: #all - #true - 1 == 3", "true"},
        {"true_when: #true + #false * 2 == 4", "true"},
        {"true_when: #true > 5 | #false == 1", "true"},
        {"true_when: #true > 5 | #false == 1 & #unknown > 1", "unknown"},
    };
    std::string program = kMembers;
    std::vector<std::string> queries;
    int number = 0;
    for (const Case& test : cases) {
        const std::string name = "g" + std::to_string(number++);
        program += group(name, test.when_info, "m1. m2. m3.");
        queries.push_back(name + ".p(a).");
    }
    const Answers answers = ask({{"g.vsk", program}}, queries);
    EXPECT_EQ(answers.err, "");
    for (std::size_t k = 0; k < queries.size(); ++k) {
        EXPECT_EQ(answers.by_query.at(queries[k]), std::string(cases[k].value) + "\n")
            << cases[k].when_info;
    }
}

// An inconsistent member makes the default answer inconsistent; with conditions only the
// conditions decide.
TEST(ModuleGroupSession, InconsistentMember) {
    const Answers answers =
        ask({{"g.vsk", std::string(kMembers) + group("plain", "", "m1. m5.") +
                           group("counted", "true_when: #inconsistent == 1", "m1. m5.") +
                           group("only_true", "true_when: #true == 2", "m1. m5.")}},
            {"plain.p(a).", "counted.p(a).", "only_true.p(a)."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("plain.p(a)."), "inconsistent\n");
    EXPECT_EQ(answers.by_query.at("counted.p(a)."), "true\n");
    EXPECT_EQ(answers.by_query.at("only_true.p(a)."), "unknown\n");
}

// A tuple is in the group's answer when some member reported a row for it, an unknown row
// included; a set query on unknown shows which tuples are there.
TEST(ModuleGroupSession, ExplicitUnknownKeepsTheTuple) {
    const Answers answers =
        ask({{"g.vsk", std::string(kMembers) + group("kept", "", "m3. m4.") +
                           group("silent", "", "m3.") + group("told", "", "m4. m1.")}},
            {"kept.p(X) in {unknown}.", "kept.p(X).", "silent.p(X) in {unknown}.", "told.p(X)."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("kept.p(X) in {unknown}."), "X: a = true\n");
    EXPECT_EQ(answers.by_query.at("kept.p(X)."), "");
    // No member has a row: no tuple, no variables.
    EXPECT_EQ(answers.by_query.at("silent.p(X) in {unknown}."), "unknown\n");
    // Unknown gives way to what another member says.
    EXPECT_EQ(answers.by_query.at("told.p(X)."), "X: a = true\n");
}

// #unknown counts members that answered unknown and members without a row alike; #all is the
// number of members. For p(a) among m4 (unknown), m3 (no row) and m1 (true): unknown 2, all 3.
TEST(ModuleGroupSession, UnknownCountsSilentMembersAndAllCountsMembers) {
    const std::string members = "m4. m3. m1.";
    const Answers answers =
        ask({{"g.vsk", std::string(kMembers) +
                           group("unknown_two", "true_when: #unknown == 2", members) +
                           group("all_three", "true_when: #all == 3", members) +
                           group("unknown_one", "true_when: #unknown == 1", members) +
                           group("sum", "true_when: #true + #unknown == #all", members)}},
            {"unknown_two.p(X).", "all_three.p(X).", "unknown_one.p(X).", "sum.p(X)."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("unknown_two.p(X)."), "X: a = true\n");
    EXPECT_EQ(answers.by_query.at("all_three.p(X)."), "X: a = true\n");
    EXPECT_EQ(answers.by_query.at("unknown_one.p(X)."), "");
    EXPECT_EQ(answers.by_query.at("sum.p(X)."), "X: a = true\n");
}

// m1 and m2 hold their own pooled constant a; the group counts both under one tuple.
TEST(ModuleGroupSession, EqualTuplesFromDifferentMembersAreOneTuple) {
    const Answers answers =
        ask({{"g.vsk", std::string(kMembers) +
                           group("both", "true_when: #true == 1 & #false == 1", "m3. m1. m2.") +
                           group("plain", "", "m3. m1. m2.")}},
            {"both.p(X).", "plain.p(X)."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("both.p(X)."), "X: a = true\n");
    EXPECT_EQ(answers.by_query.at("plain.p(X)."), "X: a = inconsistent\n");
}

// A member that answers nothing (no row, or a failed hard constraint) does not take the
// variables away from the rows the other members gave.
TEST(ModuleGroupSession, SilentLastMemberKeepsTheVariables) {
    const Answers answers =
        ask({{"g.vsk", std::string(kMembers) + group("no_rows", "", "m1. m3.") +
                           group("violated", "", "m1. m6.") +
                           group("counted", "true_when: #unknown == 1", "m1. m6.")}},
            {"m6.p(X).", "no_rows.p(X).", "violated.p(X).", "counted.p(X)."});
    EXPECT_EQ(answers.err, "");
    // The member itself answers with no rows at all.
    EXPECT_EQ(answers.by_query.at("m6.p(X)."), "unknown\n");
    EXPECT_EQ(answers.by_query.at("no_rows.p(X)."), "X: a = true\n");
    // p(b) of m6 is not seen while its constraint fails.
    EXPECT_EQ(answers.by_query.at("violated.p(X)."), "X: a = true\n");
    EXPECT_EQ(answers.by_query.at("counted.p(X)."), "X: a = true\n");
}

// Asked for a whole expression (a belief literal naming the group), the group has every member
// evaluate it and counts the members' answers: under -p(X), m1 answers a false.
TEST(ModuleGroupSession, MembersEvaluateTheExpression) {
    const Answers answers =
        ask({{"g.vsk", std::string(kMembers) +
                           group("only_true", "true_when: #true == 1 & #false == 0", "m1. m3.") +
                           group("plain", "", "m1. m2. m3.")}},
            {"Bel[only_true](p(X)).", "Bel[only_true](-p(X)).", "Bel[plain](p(X))."});
    EXPECT_EQ(answers.err, "");
    EXPECT_EQ(answers.by_query.at("Bel[only_true](p(X))."), "X: a = true\n");
    EXPECT_EQ(answers.by_query.at("Bel[only_true](-p(X))."), "");
    EXPECT_EQ(answers.by_query.at("Bel[plain](p(X))."), "X: a = inconsistent\n");
}

// A group may declare domains and name them in its relations; a name it does not declare is
// still an unknown domain.
TEST(ModuleGroupSession, RelationsOverTheGroupsOwnDomains) {
    const Answers answers =
        ask({{"members.vsk", kMembers},
             {"own.vsk",
              "group own: domains: literal person. integer age. relations: p(person). members: m1. "
              "m2. end.\n"},
             {"undeclared.vsk", "group bad: relations: p(nobody). members: m1. end.\n"}},
            {"own.p(X)."});
    EXPECT_EQ(answers.err, "Unknown domain nobody in relation p in module bad!\n");
    EXPECT_EQ(answers.by_query.at("own.p(X)."), "X: a = inconsistent\n");
}

// The group's own answer, with conditions set directly and members that do not exist.
class ModuleGroupAnswer : public LocalProgramTest {
  protected:
    ModuleGroup* load_group(const std::string& name) {
        load(std::string(kMembers) + group(name, "", "m3. m1. m2."));
        return dynamic_cast<ModuleGroup*>(find_named(*app().public_get_modules(), name));
    }

    // "#true + n" for a non-negative n, "#true - (-n)" otherwise.
    static BooleanExpression* true_plus(int n) {
        auto* expression = new BooleanExpression();
        expression->add_element(BOOL_TRUE_COUNT, 0);
        expression->add_element(BOOL_NUMBER, n >= 0 ? n : -n);
        expression->add_element(BOOL_OPERATOR, n >= 0 ? 2 : 3);
        return expression;
    }

    static std::string answer(ModuleGroup* group) {
        const std::unique_ptr<Fact> question = literal(group->get_name(), "p", {"X"});
        return group->ask_for_result(question.get()).print(false, true);
    }
};

// Only condition values above zero hold: #true is 1 here, so #true - 2 is -1 and #true - 1 is 0.
TEST_F(ModuleGroupAnswer, OnlyPositiveConditionValuesHold) {
    ModuleGroup* g = load_group("g");
    ASSERT_NE(g, nullptr);
    struct Case {
        int true_offset;   // true_when: #true + offset
        int false_offset;  // false_when: #true + offset, or none when 99
        const char* expected;
    };
    const Case cases[] = {
        {-2, 99, "X: a = unknown\n"}, {-1, 99, "X: a = unknown\n"}, {1, 99, "X: a = true\n"},
        {0, 99, "X: a = true\n"},     {1, -1, "X: a = true\n"},     {1, 0, "X: a = inconsistent\n"},
        {-1, 1, "X: a = false\n"},
    };
    for (const Case& test : cases) {
        g->add_whens(true_plus(test.true_offset),
                     test.false_offset == 99 ? nullptr : true_plus(test.false_offset), nullptr);
        EXPECT_EQ(answer(g), test.expected) << test.true_offset << " " << test.false_offset;
    }
    g->add_whens(nullptr, nullptr, true_plus(-1));
    EXPECT_EQ(answer(g), "X: a = unknown\n");
    g->add_whens(nullptr, nullptr, nullptr);
    EXPECT_EQ(answer(g), "X: a = inconsistent\n");
}

TEST_F(ModuleGroupAnswer, MembersThatAreNoneOrMissing) {
    load(kMembers);
    ModuleGroup empty("empty", new std::vector<Domain*>(), new std::vector<Relation*>(),
                      new std::vector<std::string>());
    const std::unique_ptr<Fact> question = literal("empty", "p", {"X"});
    const Result nothing = empty.ask_for_result(question.get());
    EXPECT_TRUE(nothing.get_variable_names().empty());
    EXPECT_EQ(nothing.get_valuation().size(), 0u);

    ModuleGroup ghost("ghost_group", new std::vector<Domain*>(), new std::vector<Relation*>(),
                      new std::vector<std::string>{"m1", "ghost"});
    EXPECT_EQ(message_thrown_by([&] { ghost.ask_for_result(question.get()); }),
              "Module ghost does not exist in program!\n");
}

}  // namespace
}  // namespace Morvel
