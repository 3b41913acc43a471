// A module's stated facts as rows: what a row reads back, the stable constants rows share, and
// the literal a row stands for.
#include "model/FactList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/Fact.h"
#include "model/ValueIds.h"

namespace Morvel {
namespace {

// Adds a row of values made from texts; the caller's values are freed at once, as a parse frees
// its tokens.
void add(FactList& facts, const std::string& relation, std::vector<Value> values,
         logic_type value) {
    std::vector<Value*> arguments;
    for (Value& argument : values) arguments.push_back(&argument);
    facts.add(relation, arguments, value);
}

std::string printed(const FactList& facts, std::size_t row) {
    return FactList::fact(facts[row], "m")->print(true);
}

TEST(FactList, RowsReadBackInOrderWithTheirRelationValueAndArguments) {
    FactList facts;
    EXPECT_TRUE(facts.empty());
    add(facts, "p", {Value("fact_list_a")}, TRUE);
    add(facts, "q", {Value("fact_list_a"), Value(7, INTEGER), Value(-0.0)}, FALSE);
    add(facts, "r", {}, TRUE);
    add(facts, "p", {Value("fact_list_b")}, INCONSISTENT);
    ASSERT_EQ(facts.size(), 4u);

    const std::string expected[] = {
        "m.p(fact_list_a (literal)) : true",
        "-m.q(fact_list_a (literal), 7 (integer), -0 (real)) : false",
        "m.r() : true",
        "m.p(fact_list_b (literal)) : inconsistent",
    };
    std::size_t row = 0;
    for (const FactList::Row fact : facts) {
        EXPECT_EQ(printed(facts, row), expected[row]);
        EXPECT_EQ(fact.relation, facts[row].relation);
        EXPECT_EQ(fact.arguments.size(), facts[row].arguments.size());
        ++row;
    }
    EXPECT_EQ(row, 4u);
    EXPECT_EQ(facts[1].value, FALSE);
    EXPECT_EQ(facts[2].arguments.size(), 0u);
}

TEST(FactList, RowsOfEveryWidthReadTheSameInOrderAndByIndex) {
    // Arities from none to past what a row's head holds, over many strides of rows.
    FactList facts;
    for (std::size_t row = 0; row < 300; ++row) {
        std::vector<Value> values;
        for (std::size_t place = 0; place < row % 41; ++place) {
            values.emplace_back(static_cast<std::int32_t>(row * 100 + place), INTEGER);
        }
        add(facts, "w" + std::to_string(row % 3), values, row % 2 == 0 ? TRUE : FALSE);
    }
    std::size_t row = 0;
    for (const FactList::Row fact : facts) {
        const FactList::Row indexed = facts[row];
        ASSERT_EQ(fact.arguments.size(), row % 41) << row;
        ASSERT_EQ(indexed.arguments.data(), fact.arguments.data()) << row;
        EXPECT_EQ(indexed.relation, "w" + std::to_string(row % 3));
        EXPECT_EQ(indexed.value, row % 2 == 0 ? TRUE : FALSE);
        if (!fact.arguments.empty()) {
            EXPECT_EQ(fact.arguments.back()->get_value_int(),
                      static_cast<std::int32_t>(row * 100 + row % 41 - 1));
        }
        ++row;
    }
    EXPECT_EQ(row, 300u);
}

TEST(FactList, RowsHoldOneStableObjectPerConstantAndRealsKeepTheirSign) {
    FactList facts;
    add(facts, "p", {Value("fact_list_c"), Value(0.0)}, TRUE);
    add(facts, "p", {Value("fact_list_c"), Value(-0.0)}, TRUE);
    const Value again("fact_list_c");
    EXPECT_EQ(facts[0].arguments[0], facts[1].arguments[0]);
    EXPECT_EQ(facts[0].arguments[0], ValueIds::instance().stable(&again));
    // 0.0 and -0.0 are equal in content but print apart, so each row keeps its own.
    EXPECT_NE(facts[0].arguments[1], facts[1].arguments[1]);
    EXPECT_EQ(facts[1].arguments[1]->print(false), "-0");

    // Pooling puts another value in place; the row reads it from then on.
    Value* pooled = facts[0].arguments[1];
    facts.set_argument(facts[1], 1, pooled);
    EXPECT_EQ(printed(facts, 1), "m.p(fact_list_c (literal), 0 (real)) : true");
}

TEST(FactList, AParseObjectBecomesARowAndTheLiteralOfARowOwnsNoValue) {
    FactList facts;
    auto* arguments = new std::vector<Value*>{new Value(std::string("fact_list_d"))};
    facts.add(std::make_unique<Fact>("m", "p", arguments, false, true));
    ASSERT_EQ(facts.size(), 1u);
    {
        // The literal borrows the row's constants: destroying it leaves them to the row.
        std::unique_ptr<Fact> literal = FactList::fact(facts[0], "m");
        EXPECT_EQ(literal->print(false), "-m.p(fact_list_d) : false");
        EXPECT_EQ((*literal->get_params())[0], facts[0].arguments[0]);
    }
    EXPECT_EQ(facts[0].arguments[0]->print(false), "fact_list_d");
}

}  // namespace
}  // namespace Morvel
