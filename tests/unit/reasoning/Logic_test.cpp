// Truth tables of the four-valued connectives, the knowledge order and the truth-value names.
#include "reasoning/Logic.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace Morvel {
namespace {

// Rows and columns of every table run t, f, u, i; row = first argument.
constexpr logic_type ALL[4] = {t, f, u, i};
using Table = logic_type[4][4];

using Binary = logic_type (*)(logic_type, logic_type);

void expect_table(const char* name, Binary op, const Table& expected) {
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(op(ALL[row], ALL[col]), expected[row][col])
                << name << "(" << Logic::get_logic_name(ALL[row]) << ", "
                << Logic::get_logic_name(ALL[col]) << ")";
        }
    }
}

TEST(Logic, NotSwapsTrueAndFalseAndKeepsTheOthers) {
    EXPECT_EQ(Logic::NOT(t), f);
    EXPECT_EQ(Logic::NOT(f), t);
    EXPECT_EQ(Logic::NOT(u), u);
    EXPECT_EQ(Logic::NOT(i), i);
}

TEST(Logic, AndIsTheMinimumInTheTruthOrder) {
    const Table expected = {{t, f, u, i}, {f, f, f, f}, {u, f, u, u}, {i, f, u, i}};
    expect_table("AND", Logic::AND, expected);
}

TEST(Logic, OrIsTheMaximumInTheTruthOrder) {
    const Table expected = {{t, t, t, t}, {t, f, u, i}, {t, u, u, i}, {t, i, i, i}};
    expect_table("OR", Logic::OR, expected);
}

TEST(Logic, Implication) {
    const Table expected = {{t, f, u, i}, {t, t, t, t}, {t, u, u, i}, {t, i, i, i}};
    expect_table("IMPLICATION", Logic::IMPLICATION, expected);
}

TEST(Logic, TupPrefersTrueThenInconsistentThenUnknown) {
    const Table expected = {{t, t, t, t}, {t, f, u, i}, {t, u, u, i}, {t, i, i, i}};
    expect_table("TUP", Logic::TUP, expected);
}

TEST(Logic, KnowledgeJoin) {
    const Table expected = {{t, i, t, i}, {i, f, f, i}, {t, f, u, i}, {i, i, i, i}};
    expect_table("OR_RESULT", Logic::OR_RESULT, expected);
}

// Tables merge facts through the knowledge join in whatever order they arrive; that is only
// sound because the join is commutative and associative, with unknown as its identity.
TEST(Logic, KnowledgeJoinIsOrderIndependent) {
    for (logic_type a : ALL) {
        EXPECT_EQ(Logic::OR_RESULT(u, a), a);
        for (logic_type b : ALL) {
            EXPECT_EQ(Logic::OR_RESULT(a, b), Logic::OR_RESULT(b, a));
            for (logic_type c : ALL) {
                EXPECT_EQ(Logic::OR_RESULT(Logic::OR_RESULT(a, b), c),
                          Logic::OR_RESULT(a, Logic::OR_RESULT(b, c)));
            }
        }
    }
}

TEST(Logic, IsMoreKnowledgeMeansStrictlyAboveInTheKnowledgeOrder) {
    const bool expected[4][4] = {
        {false, false, true, false},   // true is above unknown only
        {false, false, true, false},   // false likewise
        {false, false, false, false},  // nothing is below unknown
        {true, true, true, false},     // inconsistent is above the other three
    };
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(Logic::is_more_knowledge(ALL[row], ALL[col]), expected[row][col])
                << Logic::get_logic_name(ALL[row]) << " over " << Logic::get_logic_name(ALL[col]);
        }
    }
}

TEST(Logic, NamesOfTheCodes) {
    EXPECT_EQ(Logic::get_logic_name(1), "true");
    EXPECT_EQ(Logic::get_logic_name(2), "false");
    EXPECT_EQ(Logic::get_logic_name(3), "unknown");
    EXPECT_EQ(Logic::get_logic_name(4), "inconsistent");
    EXPECT_EQ(Logic::get_logic_name(0), "invalid");
    EXPECT_EQ(Logic::get_logic_name(5), "invalid");
    EXPECT_EQ(Logic::get_logic_name(-1), "invalid");
}

}  // namespace
}  // namespace Morvel
