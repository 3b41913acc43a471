// Truth-value tables: merging by knowledge join, lookups and order by content, products, the
// unknown product of undecided tuples, printing.
#include "reasoning/Valuation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Exception.h"

namespace Morvel {
namespace {

// Each value is its own object, so equal contents sit at different addresses.
class ValuationTest : public ::testing::Test {
  protected:
    // Equal contents sit in separate objects. quoted holds a text containing quote characters, and
    // truth is the logic constant true.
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

    // Fresh for each test, so it starts with no rows and no arity.
    Valuation table;

    std::string printed() const {
        std::ostringstream out;
        table.print(out);
        return out.str();
    }

    // The rows in content order, each as its values printed with types, separated by ';'.
    std::vector<std::string> ordered() const {
        std::vector<std::string> rows;
        table.for_each_ordered(
            [&](const ValueId* ids, logic_type) { rows.push_back(row_text(ids)); });
        return rows;
    }

    // ValueIds maps each id back to its Value. print(true) adds the type to each value, and every
    // value ends with ';'.
    std::string row_text(const ValueId* ids) const {
        std::string text;
        for (std::size_t k = 0; k < table.arity(); ++k) {
            text += ValueIds::instance().value(ids[k])->print(true) + ";";
        }
        return text;
    }

    // intern gives the id of a value's content. id(a_again) finds rows added through &a.
    static ValueId id(const Value& value) { return ValueIds::instance().intern(&value); }
};

// add_element returns true only when the stored value changes. Adding TRUE again, or UNKNOWN to
// TRUE, changes nothing. FALSE joins TRUE into INCONSISTENT. Nothing changes INCONSISTENT.
TEST_F(ValuationTest, AddElementReportsWhetherKnowledgeGrew) {
    EXPECT_TRUE(table.add_element({&a}, TRUE));
    EXPECT_FALSE(table.add_element({&a}, TRUE));
    EXPECT_FALSE(table.add_element({&a}, UNKNOWN));
    EXPECT_EQ(table.get_logic_value({&a}), TRUE);
    EXPECT_TRUE(table.add_element({&a}, FALSE));
    EXPECT_EQ(table.get_logic_value({&a}), INCONSISTENT);
    EXPECT_FALSE(table.add_element({&a}, TRUE));
    EXPECT_EQ(table.get_logic_value({&a}), INCONSISTENT);

    // A new tuple added as UNKNOWN still creates a row and returns true.
    EXPECT_TRUE(table.add_element({&b}, UNKNOWN));
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(ValuationTest, TuplesEqualInContentAreOneRowThatOutlivesTheValuesGiven) {
    auto first = std::make_unique<Value>(std::string("gone"));
    table.add_element({first.get(), &two}, TRUE);
    auto again = std::make_unique<Value>(std::string("gone"));
    Value two_again(2, INTEGER);
    // Equal contents make one key, so FALSE joins the stored TRUE and the call returns true.
    EXPECT_TRUE(table.add_element({again.get(), &two_again}, FALSE));
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_logic_value({first.get(), &two_again}), INCONSISTENT);
    EXPECT_TRUE(table.has_row({again.get(), &two}));

    // The row holds values of its own: the objects it was given may go.
    first.reset();
    again.reset();
    EXPECT_EQ(printed(), "INCONSISTENT (gone (literal);2 (integer);)\n");
    Value gone(std::string("gone"));
    EXPECT_EQ(table.get_logic_value({&gone, &two}), INCONSISTENT);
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
        // Inserted out of order; the table must still hand them back in content order.
        table.add_element({x}, TRUE);
    }
    std::vector<std::string> expected;
    for (Value* x : {&underscore, &a, &ab, &b, &quoted, &two, &ten, &one_real, &truth}) {
        expected.push_back(x->print(true) + ";");
    }
    EXPECT_EQ(ordered(), expected);

    // The unordered walk visits the same rows.
    std::vector<std::string> unordered;
    // for_each promises no order, so both lists are sorted before being compared.
    table.for_each([&](const ValueId* ids, logic_type value) {
        EXPECT_EQ(value, TRUE);
        unordered.push_back(row_text(ids));
    });
    std::sort(unordered.begin(), unordered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(unordered, expected);
}

TEST_F(ValuationTest, TuplesCompareColumnByColumn) {
    // Tuples compare column by column: the first column decides, and the second breaks ties. That
    // gives a a, a ab, a b, b a, and then 2 a, since integers follow literals.
    for (const Tuple& tuple :
         {Tuple{&b, &a}, Tuple{&a, &b}, Tuple{&two, &a}, Tuple{&a_again, &a}, Tuple{&a, &ab}}) {
        table.add_element(tuple, TRUE);
    }
    EXPECT_EQ(ordered(), (std::vector<std::string>{
                             "a (literal);a (literal);",
                             "a (literal);ab (literal);",
                             "a (literal);b (literal);",
                             "b (literal);a (literal);",
                             "2 (integer);a (literal);",
                         }));
}

TEST_F(ValuationTest, TuplesOfAnotherLengthAreNotRowsOfTheTable) {
    table.add_element({&a}, TRUE);
    // The first row fixes the arity at one. Adding a tuple of any other length throws.
    EXPECT_EQ(thrown_message([&] {
                  table.add_element({&a, &b}, TRUE);
              }),
              "A tuple of 2 values met a table of 1 columns.\n");
    EXPECT_EQ(thrown_message([&] { table.add_element(Tuple{}, TRUE); }),
              "A tuple of 0 values met a table of 1 columns.\n");
    // Reads and removals with the wrong length do not throw. They report absent or unknown, and
    // the one stored row survives.
    EXPECT_EQ(table.get_logic_value({&a, &b}), UNKNOWN);
    EXPECT_FALSE(table.has_row({&a, &b}));
    EXPECT_FALSE(table.remove_element({&a, &a}));
    EXPECT_EQ(printed(), "TRUE (a (literal);)\n");
}

TEST_F(ValuationTest, FirstValueFollowsContentOrder) {
    // With no rows the first value is UNKNOWN. Otherwise it is the value of the smallest tuple, so
    // a wins over b even though b came first.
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
    // Removal also matches by content. A second removal finds nothing and returns false.
    EXPECT_TRUE(table.remove_element({&a_again}));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);
    EXPECT_FALSE(table.remove_element({&a}));
    EXPECT_EQ(table.get_logic_value({&b}), FALSE);
}

TEST_F(ValuationTest, ExpandByMultipliesEveryRowByTheValues) {
    table.add_element({&a}, TRUE);
    table.add_element({&b}, FALSE);
    // expand_by adds a column and pairs every row with every given value, keeping the row's truth
    // value. Two rows times two values gives four rows.
    table.expand_by({&ten, &two});
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.get_logic_value({&a, &two}), TRUE);
    EXPECT_EQ(table.get_logic_value({&a, &ten}), TRUE);
    EXPECT_EQ(table.get_logic_value({&b, &two}), FALSE);
    EXPECT_EQ(table.get_logic_value({&b, &ten}), FALSE);
    // The old one-column tuples no longer fit the arity and read as UNKNOWN.
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);

    // Pairing with zero values leaves zero rows.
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
    // Rows whose tuple is INCONSISTENT in other are dropped. a goes, matched through a_again. b
    // stays because it is TRUE there. ab stays because it is absent there. two is inconsistent in
    // other but absent here, so it removes nothing.
    table.remove_inconsistent(other);
    EXPECT_EQ(table.size(), 2u);
    EXPECT_EQ(table.get_logic_value({&a}), UNKNOWN);
    EXPECT_EQ(table.get_logic_value({&b}), TRUE);
    EXPECT_EQ(table.get_logic_value({&ab}), FALSE);
}

TEST_F(ValuationTest, IsAllUnknown) {
    // An empty table counts as all unknown, and so do stored UNKNOWN rows.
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
    // One line per row in content order, each as LABEL (values). The UNKNOWN row for b comes last
    // because its first column is b.
    EXPECT_EQ(printed(),
              "TRUE (a (literal);b (literal);)\n"
              "FALSE (a (literal);1 (real);)\n"
              "INCONSISTENT (ab (literal);true (logic);)\n"
              "UNKNOWN (b (literal);10 (integer);)\n");
}

TEST_F(ValuationTest, PrintOmitsTheLabelOfAnInvalidCode) {
    // Code 0 has no label, so the line carries only the values and the closing parenthesis.
    table.add_element({&a}, static_cast<logic_type>(0));
    EXPECT_EQ(printed(), "a (literal);)\n");
}

TEST_F(ValuationTest, EmptyTuplesFormOneRow) {
    // With arity zero every empty tuple is the same key, so TRUE then FALSE leave one INCONSISTENT
    // row, and both calls report growth.
    EXPECT_TRUE(table.add_element(Tuple{}, TRUE));
    EXPECT_TRUE(table.add_element(Tuple{}, FALSE));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_first_logic_value(), INCONSISTENT);
    EXPECT_EQ(printed(), "INCONSISTENT ()\n");
}

TEST_F(ValuationTest, RealsThatAreNotANumberShareOneRowAfterTheOtherReals) {
    Value nan1(std::numeric_limits<double>::quiet_NaN());
    Value nan2(std::nan("1"));
    Value negative_nan(-std::numeric_limits<double>::quiet_NaN());
    Value big(1e300);
    table.add_element({&nan1}, TRUE);
    table.add_element({&big}, TRUE);
    table.add_element({&one_real}, TRUE);
    // Every NaN is one key whatever its payload or sign. FALSE joins the stored TRUE, and the
    // later TRUE changes nothing.
    EXPECT_TRUE(table.add_element({&nan2}, FALSE));
    EXPECT_FALSE(table.add_element({&negative_nan}, TRUE));
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.get_logic_value({&nan2}), INCONSISTENT);
    std::vector<double> reals;
    table.for_each_ordered([&](const ValueId* ids, logic_type) {
        reals.push_back(ValueIds::instance().value(ids[0])->get_value_double());
    });
    // In content order the NaN row comes after every other real, including 1e300.
    ASSERT_EQ(reals.size(), 3u);
    EXPECT_EQ(reals[0], 1.0);
    EXPECT_EQ(reals[1], 1e300);
    EXPECT_TRUE(std::isnan(reals[2]));
}

TEST_F(ValuationTest, ZeroAndNegativeZeroAreOneRow) {
    Value zero(0.0);
    Value negative_zero(-0.0);
    table.add_element({&negative_zero}, TRUE);
    // 0.0 and -0.0 make one key, so FALSE merges into the TRUE row.
    EXPECT_TRUE(table.add_element({&zero}, FALSE));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.get_logic_value({&zero}), INCONSISTENT);
}

TEST_F(ValuationTest, TransformValuesChangesEveryRowAndKeepsTheTuples) {
    table.add_element({&a}, TRUE);
    table.add_element({&b}, FALSE);
    table.add_element({&ab}, UNKNOWN);
    // NOT swaps TRUE and FALSE and keeps UNKNOWN. The rows keep their tuples and print in content
    // order.
    table.transform_values([](logic_type value) { return Logic::NOT(value); });
    EXPECT_EQ(printed(),
              "FALSE (a (literal);)\n"
              "UNKNOWN (ab (literal);)\n"
              "TRUE (b (literal);)\n");
    // Every row survives, even when all map to one value.
    table.transform_values([](logic_type) { return INCONSISTENT; });
    EXPECT_EQ(table.size(), 3u);
    EXPECT_EQ(table.get_first_logic_value(), INCONSISTENT);
    EXPECT_FALSE(table.is_all_unknown());
}

// ---------------------------------------------------------------- rows by id

TEST_F(ValuationTest, RowsFoundByIdsAreTheRowsFoundByContent) {
    table.add_element({&a, &two}, TRUE);
    table.add_element({&b, &two}, FALSE);
    // An id key built from a_again finds the row stored from &a.
    const ValueId key[] = {id(a_again), id(two)};
    const Valuation::RowIndex row = table.find_row(key);
    ASSERT_NE(row, Valuation::NO_ROW);
    EXPECT_EQ(row_text(table.row_ids(row)), "a (literal);2 (integer);");
    EXPECT_EQ(table.row_value(row), TRUE);

    // set_row_value writes in place, and count reflects it: both rows are now FALSE.
    table.set_row_value(row, FALSE);
    EXPECT_EQ(table.get_logic_value({&a, &two}), FALSE);
    EXPECT_EQ(table.count(FALSE), 2u);
    EXPECT_EQ(table.count(TRUE), 0u);

    // A removed row keeps its number, reads as absent, and comes back as a new row would.
    EXPECT_TRUE(table.remove_element({&a, &two}));
    EXPECT_FALSE(table.row_alive(row));
    EXPECT_EQ(table.find_row(key), row);
    EXPECT_FALSE(table.has_row({&a, &two}));
    EXPECT_EQ(table.size(), 1u);
    // add_ids stores by ids directly. On the dead row's key it revives the row and counts as
    // growth.
    EXPECT_TRUE(table.add_ids(key, UNKNOWN));
    EXPECT_TRUE(table.has_row({&a, &two}));
    EXPECT_EQ(table.get_logic_value({&a, &two}), UNKNOWN);
    EXPECT_EQ(table.size(), 2u);

    const ValueId absent[] = {id(b), id(ten)};
    EXPECT_EQ(table.find_row(absent), Valuation::NO_ROW);
}

TEST_F(ValuationTest, LookupVisitsTheAliveRowsWithTheKeyAtTheMaskedPositions) {
    // Rows (x, y) for x in a, b, ab and y in 2, 10; the index on column 1 is built by the first
    // lookup and must follow later insertions and removals.
    for (Value* x : {&a, &b, &ab}) {
        for (Value* y : {&two, &ten}) table.add_element({x, y}, TRUE);
    }
    // mask bit k makes key[k] part of the match. Positions outside the mask, such as by_ten[0],
    // are ignored. Results are sorted because lookup promises no order.
    auto lookup = [&](std::uint32_t mask, const ValueId* key) {
        std::vector<std::string> rows;
        table.lookup(mask, key, [&](Valuation::RowIndex row) {
            rows.push_back(row_text(table.row_ids(row)));
        });
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const ValueId by_ten[] = {0, id(ten)};
    EXPECT_EQ(lookup(0b10, by_ten),
              (std::vector<std::string>{"a (literal);10 (integer);", "ab (literal);10 (integer);",
                                        "b (literal);10 (integer);"}));
    table.remove_element({&ab, &ten});
    // Twenty more rows added after the index exists. The next lookup must see them and must not
    // see (ab, 10).
    for (int n = 20; n < 40; ++n) {
        Value number(n, INTEGER);
        table.add_element({&a, &number}, TRUE);
    }
    table.add_element({&underscore, &ten}, FALSE);
    EXPECT_EQ(lookup(0b10, by_ten),
              (std::vector<std::string>{"_x (literal);10 (integer);", "a (literal);10 (integer);",
                                        "b (literal);10 (integer);"}));
    const ValueId both[] = {id(b), id(two)};
    EXPECT_EQ(lookup(0b11, both), (std::vector<std::string>{"b (literal);2 (integer);"}));
    // Mask 0 matches every alive row: 6 − 1 + 20 + 1 = 26.
    EXPECT_EQ(lookup(0, both).size(), 26u);
    // A key on every column finds a row through the table's own hash: a removed row, or a tuple
    // never stored, gives nothing, and no index is needed for it.
    const ValueId removed[] = {id(ab), id(ten)};
    EXPECT_TRUE(lookup(0b11, removed).empty());
    const ValueId absent[] = {id(two), id(two)};
    EXPECT_TRUE(lookup(0b11, absent).empty());
    EXPECT_EQ(table.rows_per_key(0b11), 1u);
}

TEST_F(ValuationTest, AKeyOnAllThirtyTwoColumnsFindsItsRow) {
    // Thirty-two columns, the widest key a mask can cover. The two rows differ only in column 31.
    Tuple wide(32, &b);
    table.add_element(wide, TRUE);
    wide[31] = &a;
    table.add_element(wide, FALSE);
    std::vector<ValueId> key(32, id(b));
    key[31] = id(a);
    std::vector<logic_type> found;
    // All 32 mask bits are set, so column 31 must count and only the FALSE row may come back.
    table.lookup(0xffffffffu, key.data(), [&](Valuation::RowIndex row) {
        found.push_back(static_cast<logic_type>(table.row_value(row)));
    });
    EXPECT_EQ(found, std::vector<logic_type>{FALSE});
}

TEST_F(ValuationTest, RowsWithAValueKeepTheArityAndTheOrderOfThoseRows) {
    table.add_element({&b, &two}, INCONSISTENT);
    table.add_element({&a, &two}, TRUE);
    table.add_element({&a, &ten}, INCONSISTENT);
    // rows_with copies the rows holding one value and keeps the arity even when none match. Rows
    // keep insertion order, not content order: row 0 is (b, 2), added first, and row 1 is (a, 10).
    const Valuation kept = table.rows_with(INCONSISTENT);
    EXPECT_EQ(kept.alive_rows(), 2u);
    EXPECT_EQ(kept.count(INCONSISTENT), 2u);
    ASSERT_EQ(kept.arity(), 2u);
    EXPECT_EQ(kept.row_ids(0)[0], id(b));
    EXPECT_EQ(kept.row_ids(1)[1], id(ten));
    EXPECT_EQ(table.rows_with(FALSE).alive_rows(), 0u);
    EXPECT_EQ(table.rows_with(FALSE).arity(), 2u);
}

// ---------------------------------------------------------------- the unknown product

TEST_F(ValuationTest, TheUnknownProductReadsAsStoredUnknownRows) {
    // Stored: (a, 2) true, (b, 10) false, and (b, b) outside the product. The product of
    // {a, b} and {2, 10} adds (a, 10) and (b, 2) as unknown.
    table.add_element({&a, &two}, TRUE);
    table.add_element({&b, &ten}, FALSE);
    table.add_element({&b, &b}, INCONSISTENT);
    // One id list per column. Every tuple of the product that is not stored reads as an UNKNOWN
    // row. (b, b) is outside the product and keeps its stored value.
    table.set_unknown_product({{id(a), id(b)}, {id(two), id(ten)}});

    const std::string all =
        "TRUE (a (literal);2 (integer);)\n"
        "UNKNOWN (a (literal);10 (integer);)\n"
        "INCONSISTENT (b (literal);b (literal);)\n"
        "UNKNOWN (b (literal);2 (integer);)\n"
        "FALSE (b (literal);10 (integer);)\n";
    EXPECT_EQ(printed(), all);
    // Three stored rows plus the two undecided tuples gives 5.
    EXPECT_EQ(table.size(), 5u);
    EXPECT_FALSE(table.empty());
    EXPECT_TRUE(table.has_row({&a, &ten}));
    EXPECT_EQ(table.get_logic_value({&a, &ten}), UNKNOWN);
    // (a, b) is neither stored nor in the product.
    EXPECT_FALSE(table.has_row({&a, &b}));
    EXPECT_EQ(table.get_first_logic_value(), TRUE);
    std::size_t visited = 0;
    table.for_each([&](const ValueId*, logic_type) { ++visited; });
    EXPECT_EQ(visited, 5u);

    // A copy reads the same and changes apart.
    Valuation copy = table;
    // Adding UNKNOWN to an undecided tuple changes nothing. Turning one TRUE does change it.
    EXPECT_FALSE(table.add_element({&b, &two}, UNKNOWN)) << "an undecided tuple is unknown already";
    EXPECT_TRUE(table.add_element({&a, &ten}, TRUE));
    // An undecided tuple can be removed like a stored row; afterwards it reads as absent.
    EXPECT_TRUE(table.remove_element({&b, &two}));
    EXPECT_FALSE(table.has_row({&b, &two}));
    EXPECT_FALSE(table.remove_element({&b, &two}));
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(printed(),
              "TRUE (a (literal);2 (integer);)\n"
              "TRUE (a (literal);10 (integer);)\n"
              "INCONSISTENT (b (literal);b (literal);)\n"
              "FALSE (b (literal);10 (integer);)\n");
    std::ostringstream copied;
    copy.print(copied);
    EXPECT_EQ(copied.str(), all);

    // Stored, the rows read the same.
    copy.materialize();
    EXPECT_FALSE(copy.has_unknown_product());
    copied.str("");
    copy.print(copied);
    EXPECT_EQ(copied.str(), all);
    EXPECT_EQ(copy.size(), 5u);
    EXPECT_EQ(copy.count(UNKNOWN), 2u);
}

TEST_F(ValuationTest, OperationsOverTheWholeTableIncludeTheUndecidedTuples) {
    table.add_element({&a}, TRUE);
    table.set_unknown_product({{id(a), id(b), id(ab)}});
    // The stored TRUE row makes the table not all unknown, despite the product.
    EXPECT_FALSE(table.is_all_unknown());
    // AND with FALSE reaches the undecided tuples b and ab too, turning them into FALSE rows.
    table.transform_values([](logic_type value) { return Logic::AND(value, FALSE); });
    EXPECT_EQ(printed(),
              "FALSE (a (literal);)\n"
              "FALSE (ab (literal);)\n"
              "FALSE (b (literal);)\n");

    Valuation expanded;
    expanded.set_unknown_product({{id(a), id(b)}});
    expanded.add_element({&b}, TRUE);
    EXPECT_FALSE(expanded.is_all_unknown());
    // The undecided a is paired with 2 as well, giving (a, 2) as UNKNOWN next to the stored (b,
    // 2).
    expanded.expand_by({&two});
    std::ostringstream out;
    expanded.print(out);
    EXPECT_EQ(out.str(),
              "UNKNOWN (a (literal);2 (integer);)\n"
              "TRUE (b (literal);2 (integer);)\n");

    // An empty axis empties the product.
    Valuation none;
    // One empty axis leaves no tuple in the product, so the table is empty and prints nothing.
    none.set_unknown_product({{id(a)}, {}});
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(none.has_row({&a, &a}));
    std::ostringstream nothing;
    none.print(nothing);
    EXPECT_EQ(nothing.str(), "");
}

// Keys name the first 32 columns only: a later column must not take part in hashing or
// comparing a key, whatever value it holds.
TEST_F(ValuationTest, LookupOnAWideTableIgnoresColumnsPastTheKey) {
    Tuple wide(33, &b);
    wide[0] = &a;
    table.add_element(wide, TRUE);
    const ValueId a_id = ValueIds::instance().intern(&a);
    // Every key position except 0 holds 0, and the mask leaves them out.
    std::vector<ValueId> key(33, 0);
    key[0] = a_id;
    int found = 0;
    // The first lookup builds the index on column 0. The second goes through it, and both must
    // find the single row.
    table.lookup(1u, key.data(), [&found](Valuation::RowIndex) { ++found; });
    EXPECT_EQ(found, 1);
    table.lookup(1u, key.data(), [&found](Valuation::RowIndex) { ++found; });  // indexed now
    EXPECT_EQ(found, 2);
}

}  // namespace
}  // namespace Morvel
