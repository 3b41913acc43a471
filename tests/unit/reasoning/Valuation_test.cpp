// Truth-value tables: merging by knowledge join, lookups and order by content, products, printing.
#include "reasoning/Valuation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Morvel {
namespace {

// Each value is its own object, so equal contents sit at different addresses.
class ValuationTest : public ::testing::Test {
  protected:
    Value a{"a"};
    Value a_again{"a"};
    Value b{"b"};
    Value ab{"ab"};
    Value underscore{"_x"};
    Value quoted{"\"a\""};
    Value two{2, INTEGER};
    Value ten{10, INTEGER};
    Value one{1, INTEGER};
    Value one_real{1.0};
    Value truth{"true"};

    Valuation table;

    std::string printed() const {
        std::ostringstream out;
        table.print(out);
        return out.str();
    }
};

TEST_F(ValuationTest, AddElementReportsWhetherKnowledgeGrew) {
    EXPECT_TRUE(table.add_element({&a}, TRUE));
    EXPECT_FALSE(table.add_element({&a}, TRUE));
    EXPECT_FALSE(table.add_element({&a}, UNKNOWN));
    EXPECT_EQ(table.get_logic_value({&a}), TRUE);
    EXPECT_TRUE(table.add_element({&a}, FALSE));
    EXPECT_EQ(table.get_logic_value({&a}), INCONSISTENT);
    EXPECT_FALSE(table.add_element({&a}, TRUE));
    EXPECT_EQ(table.get_logic_value({&a}), INCONSISTENT);

    EXPECT_TRUE(table.add_element({&b}, UNKNOWN));
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(ValuationTest, TuplesEqualInContentAreOneRowThatKeepsItsFirstPointers) {
    table.add_element({&a, &two}, TRUE);
    Value two_again(2, INTEGER);
    EXPECT_TRUE(table.add_element({&a_again, &two_again}, FALSE));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_logic_value({&a_again, &two}), INCONSISTENT);
    EXPECT_EQ(table.begin()->first[0], &a);
    EXPECT_EQ(table.begin()->first[1], &two);
}

TEST_F(ValuationTest, ValuesOfDifferentTypesAreDifferentKeys) {
    // The integer 1, the real 1 and the truth constant true (code 1) never meet.
    table.add_element({&one}, TRUE);
    table.add_element({&one_real}, FALSE);
    table.add_element({&truth}, INCONSISTENT);
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.get_logic_value({&one}), TRUE);
    EXPECT_EQ(table.get_logic_value({&one_real}), FALSE);
    EXPECT_EQ(table.get_logic_value({&truth}), INCONSISTENT);
}

TEST_F(ValuationTest, RowsRunInContentOrderWhateverTheInsertionOrder) {
    // Type codes first (literal 3, string 4, integer 5, real 6, logic 9), numbers numerically,
    // texts in byte order.
    for (Value* x : {&truth, &one_real, &ten, &two, &quoted, &b, &ab, &a, &underscore}) {
        table.add_element({x}, TRUE);
    }
    std::vector<Value*> order;
    for (const auto& [tuple, value] : table) order.push_back(tuple[0]);
    const std::vector<Value*> expected = {&underscore, &a,   &ab,       &b,    &quoted,
                                          &two,        &ten, &one_real, &truth};
    EXPECT_EQ(order, expected);
}

TEST_F(ValuationTest, TuplesCompareColumnByColumnThenShorterFirst) {
    const ContentLess less;
    EXPECT_TRUE(less(Tuple{&a, &b}, Tuple{&b, &a}));
    EXPECT_TRUE(less(Tuple{&a, &a}, Tuple{&a_again, &b}));
    EXPECT_TRUE(less(Tuple{&a}, Tuple{&a_again, &a}));
    EXPECT_FALSE(less(Tuple{&a, &b}, Tuple{&a_again, &b}));
    EXPECT_FALSE(less(Tuple{&a_again, &b}, Tuple{&a, &b}));
}

TEST_F(ValuationTest, FirstValueFollowsContentOrder) {
    EXPECT_EQ(table.get_first_logic_value(), UNKNOWN);
    table.add_element({&b}, FALSE);
    table.add_element({&a}, INCONSISTENT);
    EXPECT_EQ(table.get_first_logic_value(), INCONSISTENT);
}

TEST_F(ValuationTest, AbsentTuplesReadAsUnknown) {
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);
    table.add_element({&a}, FALSE);
    EXPECT_EQ(table.get_logic_value({&b}), UNKNOWN);
}

TEST_F(ValuationTest, RemoveElementErasesTheRowEqualInContent) {
    table.add_element({&a}, TRUE);
    table.add_element({&b}, FALSE);
    EXPECT_TRUE(table.remove_element({&a_again}));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);
    EXPECT_FALSE(table.remove_element({&a}));
    EXPECT_EQ(table.get_logic_value({&b}), FALSE);
}

TEST_F(ValuationTest, ExpandByMultipliesEveryRowByTheValues) {
    table.add_element({&a}, TRUE);
    table.add_element({&b}, FALSE);
    table.expand_by({&ten, &two});
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.get_logic_value({&a, &two}), TRUE);
    EXPECT_EQ(table.get_logic_value({&a, &ten}), TRUE);
    EXPECT_EQ(table.get_logic_value({&b, &two}), FALSE);
    EXPECT_EQ(table.get_logic_value({&b, &ten}), FALSE);
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);

    table.expand_by({});
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(ValuationTest, ExpandingAnEmptyTableStaysEmpty) {
    table.expand_by({&a, &b});
    EXPECT_EQ(table.size(), 0u);
}

TEST_F(ValuationTest, RemoveInconsistentDropsTheRowsInconsistentElsewhere) {
    table.add_element({&a}, TRUE);
    table.add_element({&b}, TRUE);
    table.add_element({&ab}, FALSE);
    Valuation other;
    other.add_element({&a_again}, INCONSISTENT);
    other.add_element({&b}, TRUE);
    other.add_element({&two}, INCONSISTENT);
    table.remove_inconsistent(other);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);
    EXPECT_EQ(table.get_logic_value({&b}), TRUE);
    EXPECT_EQ(table.get_logic_value({&ab}), FALSE);
}

TEST_F(ValuationTest, IsAllUnknown) {
    EXPECT_TRUE(table.is_all_unknown());
    table.add_element({&a}, UNKNOWN);
    table.add_element({&b}, UNKNOWN);
    EXPECT_TRUE(table.is_all_unknown());
    table.add_element({&ab}, FALSE);
    EXPECT_FALSE(table.is_all_unknown());
}

TEST_F(ValuationTest, PrintWritesOneLabelledLinePerRowInOrder) {
    table.add_element({&b, &ten}, UNKNOWN);
    table.add_element({&a, &b}, TRUE);
    table.add_element({&a, &one_real}, FALSE);
    table.add_element({&ab, &truth}, INCONSISTENT);
    EXPECT_EQ(printed(),
              "TRUE (a (literal);b (literal);)\n"
              "FALSE (a (literal);1 (real);)\n"
              "INCONSISTENT (ab (literal);true (logic);)\n"
              "UNKNOWN (b (literal);10 (integer);)\n");
}

TEST_F(ValuationTest, PrintOmitsTheLabelOfAnInvalidCode) {
    table.add_element({&a}, static_cast<logic_type>(0));
    EXPECT_EQ(printed(), "a (literal);)\n");
}

TEST_F(ValuationTest, EmptyTuplesFormOneRow) {
    EXPECT_TRUE(table.add_element({}, TRUE));
    EXPECT_TRUE(table.add_element({}, FALSE));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_first_logic_value(), INCONSISTENT);
    EXPECT_EQ(printed(), "INCONSISTENT ()\n");
}

TEST_F(ValuationTest, RealsThatAreNotANumberShareOneRowAfterTheOtherReals) {
    Value nan1(std::numeric_limits<double>::quiet_NaN());
    Value nan2(std::nan("1"));
    Value big(1e300);
    table.add_element({&nan1}, TRUE);
    table.add_element({&big}, TRUE);
    table.add_element({&one_real}, TRUE);
    EXPECT_TRUE(table.add_element({&nan2}, FALSE));
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.get_logic_value({&nan2}), INCONSISTENT);
    EXPECT_EQ(std::prev(table.end())->first[0], &nan1);
}

TEST_F(ValuationTest, IteratorsLetReadersChangeValues) {
    table.add_element({&a}, TRUE);
    table.begin()->second = FALSE;
    EXPECT_EQ(table.get_logic_value({&a}), FALSE);
    auto found = table.find({&a_again});
    ASSERT_NE(found, table.end());
    EXPECT_EQ(found->first[0], &a);
    EXPECT_EQ(table.find({&b}), table.end());
}

}  // namespace
}  // namespace Morvel
