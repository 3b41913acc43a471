// Results: operations by truth value, the join on shared variables (checked against a plain
// nested-loop version on random inputs), projection and printing.
#include "reasoning/Result.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "base/Exception.h"

namespace Morvel {
namespace {

// Each test gets a fresh fixture, so rows added in one test never reach another. a and a_again
// hold equal text in different objects, so a lookup through a_again shows that rows are matched by
// content and not by address.
class ResultTest : public ::testing::Test {
  protected:
    Value a{"a"};
    Value a_again{"a"};
    Value b{"b"};
    Value c{"c"};
    Value one{1, INTEGER};
    // Fetched once here; the first test checks that every call to dummy_plug returns this same
    // pointer.
    Value* plug = Result::dummy_plug();
};

// ---------------------------------------------------------------- truth-value operations

TEST_F(ResultTest, DummyPlugIsOneUnknownTruthConstant) {
    // The shared filler value is a LOGIC constant whose integer holds UNKNOWN, and repeated calls
    // give back one object.
    EXPECT_EQ(plug->get_type(), LOGIC);
    EXPECT_EQ(plug->get_value_int(), UNKNOWN);
    EXPECT_EQ(Result::dummy_plug(), plug);
}

// apply_operation sets each row to op(x, old), with x as the left operand. Worked case:
// IMPLICATION with x = u turns row b (f) into u, because u implies f is u, while row a (t) becomes
// t. With x = f every row becomes t.
TEST_F(ResultTest, ApplyOperationPutsTheGivenValueFirst) {
    struct Case {
        operation_type op;
        logic_type x;
        logic_type after[4];  // rows a, b, c, 1 start as t, f, u, i
    };
    const Case cases[] = {
        {AND_OP, u, {u, f, u, u}},
        {OR_OP, i, {t, i, i, i}},
        {OR_OP, f, {t, f, u, i}},
        {IMPLICATION_OP, t, {t, f, u, i}},
        {IMPLICATION_OP, f, {t, t, t, t}},
        {IMPLICATION_OP, u, {t, u, u, i}},  // the premise is x: u implies f is u, not t
    };
    // A fresh Result for each case, so one operation never runs on top of the previous case's
    // output.
    for (const Case& test : cases) {
        Result result({"X"});
        result.add_element({&a}, t);
        result.add_element({&b}, f);
        result.add_element({&c}, u);
        result.add_element({&one}, i);
        result.apply_operation(test.op, test.x);
        const Valuation& rows = result.get_valuation();
        // The streamed op and x name the failing case, since all cases share these four checks.
        EXPECT_EQ(rows.get_logic_value({&a}), test.after[0]) << test.op << " " << test.x;
        EXPECT_EQ(rows.get_logic_value({&b}), test.after[1]) << test.op << " " << test.x;
        EXPECT_EQ(rows.get_logic_value({&c}), test.after[2]) << test.op << " " << test.x;
        EXPECT_EQ(rows.get_logic_value({&one}), test.after[3]) << test.op << " " << test.x;
    }
}

// OR_RESULT_OP is refused by apply_operation, but only when rows exist. On a Result without rows
// the call returns quietly, because there is nothing to apply it to.
TEST_F(ResultTest, ApplyOperationRejectsTheKnowledgeJoinOnlyWhenThereAreRows) {
    Result empty({"X"});
    empty.apply_operation(OR_RESULT_OP, t);

    Result result({"X"});
    result.add_element({&a}, f);
    result.add_element({&b}, u);
    // The call is expected to throw, and this is the message it must carry.
    EXPECT_EQ(thrown_message([&] { result.apply_operation(OR_RESULT_OP, t); }),
              "Unsupported operation type!");
    // The refused call leaves every row as it was: a is still f and b is still u.
    EXPECT_EQ(result.get_valuation().get_logic_value({&a}), f);
    EXPECT_EQ(result.get_valuation().get_logic_value({&b}), u);
}

// negate swaps t and f. It leaves u and i as they are, because both are their own negation.
TEST_F(ResultTest, NegateFlipsTrueAndFalseOnly) {
    Result result({"X"});
    result.add_element({&a}, t);
    result.add_element({&b}, f);
    result.add_element({&c}, u);
    result.add_element({&one}, i);
    result.negate();
    const Valuation& rows = result.get_valuation();
    EXPECT_EQ(rows.get_logic_value({&a}), f);
    EXPECT_EQ(rows.get_logic_value({&b}), t);
    EXPECT_EQ(rows.get_logic_value({&c}), u);
    EXPECT_EQ(rows.get_logic_value({&one}), i);
}

// ---------------------------------------------------------------- the join, by hand

TEST_F(ResultTest, ConjunctionOnASharedVariableKeepsAgreeingRowsAndFillsTheRest) {
    // Left has X only and right has X and Y, so X is shared and Y is new. The join keys on X, and
    // rows present on only one side are filled with unknown on the other side.
    Result left({"X"});
    left.add_element({&a}, t);
    left.add_element({&b}, f);
    Result right({"X", "Y"});
    right.add_element({&a, &c}, t);
    right.add_element({&c, &c}, f);

    // Left b has no X partner. It is still paired with every right row's Y value, which is c both
    // times, so the two results merge into the one row (b, c).
    left.sum_Results_OP(right, AND_OP);
    EXPECT_EQ(left.get_variable_names(), (std::vector<std::string>{"X", "Y"}));
    const Valuation& rows = left.get_valuation();
    // Three rows: (a, c) comes from the match, (b, c) from unmatched left b as f AND u = f, and
    // (c, c) from unmatched right (c, c), whose X comes from the right side, as u AND f = f.
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.get_logic_value({&a, &c}), t);  // the matching pair
    EXPECT_EQ(rows.get_logic_value({&b, &c}), f);  // left b unmatched: f and unknown
    EXPECT_EQ(rows.get_logic_value({&c, &c}), f);  // right (c, c) unmatched: unknown and f
}

// X is the only shared name. Z and W are appended after the left names in the order they have on
// the right, so the single row reads a, b, c, 1.
TEST_F(ResultTest, NewVariablesFollowTheLeftOnesInTheirRightHandOrder) {
    Result left({"Y", "X"});
    left.add_element({&a, &b}, t);
    Result right({"Z", "X", "W"});
    right.add_element({&c, &b, &one}, t);
    left.sum_Results_OP(right, AND_OP);
    EXPECT_EQ(left.get_variable_names(), (std::vector<std::string>{"Y", "X", "Z", "W"}));
    EXPECT_EQ(left.get_valuation().get_logic_value({&a, &b, &c, &one}), t);
    EXPECT_EQ(left.get_valuation().size(), 1u);
}

// A Result without variables holds at most one row, keyed by the empty tuple. Joining two such
// results just combines their two values: for example OR_RESULT of t and f gives i, and
// IMPLICATION of u and f gives u.
TEST_F(ResultTest, ClosedResultsCombineTheirSingleRows) {
    struct Case {
        operation_type op;
        logic_type left, right, joined;
    };
    const Case cases[] = {
        {OR_OP, f, t, t},        {OR_OP, i, f, i},          {AND_OP, t, u, u},
        {OR_RESULT_OP, t, f, i}, {IMPLICATION_OP, t, f, f}, {IMPLICATION_OP, u, f, u},
    };
    // New closed results for each case, because sum_Results_OP changes left in place.
    for (const Case& test : cases) {
        Result left;
        left.add_element({}, test.left);
        Result right;
        right.add_element({}, test.right);
        left.sum_Results_OP(right, test.op);
        EXPECT_TRUE(left.get_variable_names().empty());
        EXPECT_EQ(left.get_valuation().size(), 1u);
        EXPECT_EQ(left.get_valuation().get_first_logic_value(), test.joined)
            << test.op << " " << test.left << " " << test.right;
    }
}

TEST_F(ResultTest, AnEmptySideIsUnknownTheConclusionOnTheRightThePremiseOnTheLeft) {
    // Left rows against a right side without rows: the new right variable gets dummy_plug and
    // the unknown is the conclusion of an implication.
    Result left({"X"});
    left.add_element({&a}, t);
    left.add_element({&b}, f);
    // The temporary Result({"Y"}) has no rows, so every left row is unmatched. Y is unpaired and
    // is filled with dummy_plug.
    left.sum_Results_OP(Result({"Y"}), IMPLICATION_OP);
    EXPECT_EQ(left.get_variable_names(), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(left.get_valuation().size(), 2u);
    EXPECT_EQ(left.get_valuation().get_logic_value({&a, plug}), u);  // t implies unknown
    EXPECT_EQ(left.get_valuation().get_logic_value({&b, plug}), t);  // f implies unknown

    // Right rows against a left side without rows: the paired left variable takes the right
    // value, the unpaired one dummy_plug, and the unknown is the premise.
    Result empty({"X", "Z"});
    Result right({"X", "Y"});
    right.add_element({&a, &b}, t);
    right.add_element({&b, &b}, f);
    // Z appears only on the left and takes dummy_plug. X takes the right row's value. Y is
    // appended. Each value is IMPLICATION(UNKNOWN, right value).
    empty.sum_Results_OP(right, IMPLICATION_OP);
    EXPECT_EQ(empty.get_variable_names(), (std::vector<std::string>{"X", "Z", "Y"}));
    EXPECT_EQ(empty.get_valuation().size(), 2u);
    EXPECT_EQ(empty.get_valuation().get_logic_value({&a, plug, &b}), t);  // unknown implies t
    EXPECT_EQ(empty.get_valuation().get_logic_value({&b, plug, &b}), u);  // unknown implies f
}

// The argument is the object being changed. Each row can only match itself on X, so a cannot meet
// b, and t joined with t stays t while f joined with f stays f. The row count stays 2.
TEST_F(ResultTest, JoiningAResultWithItself) {
    Result result({"X"});
    result.add_element({&a}, t);
    result.add_element({&b}, f);
    result.sum_Results_OP(result, OR_RESULT_OP);
    EXPECT_EQ(result.get_variable_names(), (std::vector<std::string>{"X"}));
    EXPECT_EQ(result.get_valuation().size(), 2u);
    EXPECT_EQ(result.get_valuation().get_logic_value({&a}), t);
    EXPECT_EQ(result.get_valuation().get_logic_value({&b}), f);
}

// ---------------------------------------------------------------- the join, against a reference

// The join exactly as defined: a nested loop over both sides, rows merged by a linear scan that
// compares values with operator!=.
struct ReferenceRow {
    // One output row of the reference join: its values and its truth value.
    Tuple tuple;
    logic_type value;
};

struct ReferenceJoin {
    std::vector<std::string> names;
    std::vector<ReferenceRow> rows;

    // Rows are merged when their tuples have the same length and every pair of values is equal by
    // operator!=, not by address. The stored value is knowledge-joined with the new one, and the
    // function returns at the first match. Otherwise the tuple becomes a new row.
    void add(const Tuple& tuple, logic_type value) {
        for (ReferenceRow& row : rows) {
            bool same = row.tuple.size() == tuple.size();
            for (std::size_t k = 0; same && k < tuple.size(); ++k)
                same = !(*row.tuple[k] != *tuple[k]);
            if (same) {
                row.value = Logic::OR_RESULT(row.value, value);
                return;
            }
        }
        rows.push_back({tuple, value});
    }
};

// Maps each operation code to its Logic function. Any other code falls through to UNKNOWN.
logic_type reference_op(operation_type op, logic_type x, logic_type y) {
    switch (op) {
        case AND_OP:
            return Logic::AND(x, y);
        case OR_OP:
            return Logic::OR(x, y);
        case OR_RESULT_OP:
            return Logic::OR_RESULT(x, y);
        case IMPLICATION_OP:
            return Logic::IMPLICATION(x, y);
    }
    return UNKNOWN;
}

// The rows of a table in content order, as values.
std::vector<std::pair<Tuple, logic_type>> rows_of(const Valuation& table) {
    std::vector<std::pair<Tuple, logic_type>> rows;
    // for_each_ordered hands over the row's value ids. Each id is turned back into a Value pointer
    // through the ValueIds registry, one per column up to arity().
    table.for_each_ordered([&](const ValueId* ids, logic_type value) {
        Tuple tuple;
        for (std::size_t k = 0; k < table.arity(); ++k) {
            tuple.push_back(ValueIds::instance().value(ids[k]));
        }
        rows.emplace_back(std::move(tuple), value);
    });
    return rows;
}

ReferenceJoin reference_join(const Result& left, const Result& right, operation_type op) {
    const std::vector<std::string>& lnames = left.get_variable_names();
    const std::vector<std::string>& rnames = right.get_variable_names();
    // lpair[l] is the index of the first right variable with the same name as left variable l, or
    // -1 if there is none. rpair is built below as its inverse.
    std::vector<int> lpair(lnames.size(), -1);
    std::vector<int> rpair(rnames.size(), -1);
    for (std::size_t l = 0; l < lnames.size(); ++l) {
        for (std::size_t r = 0; r < rnames.size(); ++r) {
            if (lnames[l] == rnames[r]) {
                lpair[l] = static_cast<int>(r);
                break;
            }
        }
    }
    // rpair[r] is the left variable paired with right variable r, or -1. A right variable with -1
    // is new and becomes an output column.
    for (std::size_t r = 0; r < rnames.size(); ++r) {
        for (std::size_t l = 0; l < lnames.size(); ++l) {
            if (lpair[l] == static_cast<int>(r)) {
                rpair[r] = static_cast<int>(l);
                break;
            }
        }
    }
    const std::vector<std::pair<Tuple, logic_type>> lrows = rows_of(left.get_valuation());
    const std::vector<std::pair<Tuple, logic_type>> rrows = rows_of(right.get_valuation());
    ReferenceJoin out;
    // Output names are all left names, followed by the unpaired right names in right-hand order.
    // For example, Y X joined with Z X W gives Y X Z W.
    out.names = lnames;
    for (std::size_t r = 0; r < rnames.size(); ++r) {
        if (rpair[r] < 0) out.names.push_back(rnames[r]);
    }
    // Appends to a left-shaped tuple the values of k2 at the unpaired right columns, giving a
    // tuple shaped like the output names.
    auto tail = [&](Tuple tuple, const Tuple& k2) {
        for (std::size_t r = 0; r < rnames.size(); ++r) {
            if (rpair[r] < 0) tuple.push_back(k2[r]);
        }
        return tuple;
    };
    std::vector<bool> lmatched(lrows.size(), false);
    std::vector<bool> rmatched(rrows.size(), false);
    // Every left and right row pair that agrees, by content, on every shared variable yields
    // op(left value, right value). Both rows are then marked so the fill passes below skip them.
    for (std::size_t x = 0; x < lrows.size(); ++x) {
        for (std::size_t y = 0; y < rrows.size(); ++y) {
            bool match = true;
            for (std::size_t l = 0; l < lnames.size(); ++l) {
                if (lpair[l] >= 0 && *lrows[x].first[l] != *rrows[y].first[lpair[l]]) match = false;
            }
            if (!match) continue;
            out.add(tail(lrows[x].first, rrows[y].first),
                    reference_op(op, lrows[x].second, rrows[y].second));
            lmatched[x] = rmatched[y] = true;
        }
    }
    // An unmatched left row takes op(left, UNKNOWN). The right side is the unknown conclusion or
    // the second operand.
    for (std::size_t x = 0; x < lrows.size(); ++x) {
        if (lmatched[x]) continue;
        const logic_type value = reference_op(op, lrows[x].second, UNKNOWN);
        // With no right rows there is no tail to borrow, so each new column gets dummy_plug.
        // Otherwise the row is paired with the tail of every right row, matched or not.
        if (rrows.empty()) {
            Tuple tuple = lrows[x].first;
            for (std::size_t r = 0; r < rnames.size(); ++r) {
                if (rpair[r] < 0) tuple.push_back(Result::dummy_plug());
            }
            out.add(tuple, value);
        }
        for (const auto& rrow : rrows) out.add(tail(lrows[x].first, rrow.first), value);
    }
    // An unmatched right row takes op(UNKNOWN, right), with the unknown as the premise. Shared
    // left columns take the right row's value. Left-only columns take the value from each left row
    // in turn, or dummy_plug when the left side has no rows.
    for (std::size_t y = 0; y < rrows.size(); ++y) {
        if (rmatched[y]) continue;
        const logic_type value = reference_op(op, UNKNOWN, rrows[y].second);
        auto left_part = [&](const Tuple* k) {
            Tuple tuple;
            for (std::size_t l = 0; l < lnames.size(); ++l) {
                tuple.push_back(lpair[l] >= 0 ? rrows[y].first[lpair[l]]
                                              : (k ? (*k)[l] : Result::dummy_plug()));
            }
            return tuple;
        };
        if (lrows.empty()) out.add(tail(left_part(nullptr), rrows[y].first), value);
        for (const auto& lrow : lrows) out.add(tail(left_part(&lrow.first), rrows[y].first), value);
    }
    return out;
}

TEST_F(ResultTest, JoinAgreesWithTheNestedLoopOnRandomInputs) {
    // Few distinct contents, several objects per content, so that rows match and merge often
    // and a join that compared pointers would be caught.
    std::vector<std::unique_ptr<Value>> pool;
    // Duplicate texts give several objects per content, so rows are equal in content but not in
    // address.
    for (const char* text : {"a", "a", "b", "b", "c"})
        pool.push_back(std::make_unique<Value>(text));
    pool.push_back(std::make_unique<Value>(1, INTEGER));
    pool.push_back(std::make_unique<Value>(1, INTEGER));
    // The real 1.0 is a different type from the integer 1, so it must never match the integer.
    pool.push_back(std::make_unique<Value>(1.0));
    const std::vector<std::string> all_names = {"X", "Y", "Z", "W"};

    // A fixed seed makes every run draw the same inputs, so a failing round can be repeated by its
    // number.
    std::mt19937 random(20240611);
    // pick(n) is uniform over 0 to n-1, so n must be at least 1.
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto random_result = [&] {
        std::vector<std::string> names = all_names;
        std::shuffle(names.begin(), names.end(), random);
        // Keeps 0 to 3 of the shuffled names, so a result may be closed and the names may share
        // any subset.
        names.resize(pick(4));
        Result result(names);
        // Up to four rows. A tuple drawn twice merges in add_element.
        const std::size_t rows = pick(5);
        for (std::size_t r = 0; r < rows; ++r) {
            Tuple tuple;
            for (std::size_t k = 0; k < names.size(); ++k)
                tuple.push_back(pool[pick(pool.size())].get());
            // The cast gives one of the codes 1 to 4. Code 0 is never produced.
            result.add_element(tuple, static_cast<logic_type>(1 + pick(4)));
        }
        return result;
    };

    for (int round = 0; round < 3000; ++round) {
        const Result left = random_result();
        const Result right = random_result();
        for (operation_type op : {AND_OP, OR_OP, OR_RESULT_OP, IMPLICATION_OP}) {
            const ReferenceJoin expected = reference_join(left, right, op);
            // The join runs on a copy, so left stays intact for the next operation and for the
            // reference.
            Result joined = left;
            joined.sum_Results_OP(right, op);
            ASSERT_EQ(joined.get_variable_names(), expected.names) << "round " << round;
            const Valuation& rows = joined.get_valuation();
            // ASSERT ends the test at the first mismatch, so the lookups below only run on equal
            // sizes.
            ASSERT_EQ(rows.size(), expected.rows.size()) << "round " << round << " op " << op;
            // Equal sizes and every reference row present: the same rows.
            for (const ReferenceRow& row : expected.rows) {
                ASSERT_TRUE(rows.has_row(row.tuple)) << "round " << round << " op " << op;
                EXPECT_EQ(rows.get_logic_value(row.tuple), row.value)
                    << "round " << round << " op " << op;
            }
        }
    }
}

// ---------------------------------------------------------------- projection

TEST_F(ResultTest, ProjectionCombinesCollapsingRowsWithTup) {
    // Rows that collapse onto the same X are combined as OR would combine them. For a, f with u
    // gives u. For b, f with i gives i. For c, t with f gives t. For 1, f with f gives f.
    Result result({"X", "Y"});
    result.add_element({&a, &b}, f);
    result.add_element({&a, &c}, u);
    result.add_element({&b, &b}, f);
    result.add_element({&b, &c}, i);
    result.add_element({&c, &b}, t);
    result.add_element({&c, &c}, f);
    result.add_element({&one, &b}, f);
    result.add_element({&one, &c}, f);

    const Result projected = result.trim_variables({"X"});
    EXPECT_EQ(projected.get_variable_names(), (std::vector<std::string>{"X"}));
    const Valuation& rows = projected.get_valuation();
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows.get_logic_value({&a}), u);
    EXPECT_EQ(rows.get_logic_value({&b}), i);
    EXPECT_EQ(rows.get_logic_value({&c}), t);
    EXPECT_EQ(rows.get_logic_value({&one}), f);
    // trim_variables returns a new Result and leaves the source's eight rows untouched.
    EXPECT_EQ(result.get_valuation().size(), 8u);
}

TEST_F(ResultTest, ProjectionFollowsTheOrderOfTheRequestedNames) {
    Result result({"X", "Y", "Z"});
    result.add_element({&a, &b, &c}, t);
    // Columns come out in the order the names are requested, so the row (a, b, c) becomes (c, a).
    const Result projected = result.trim_variables({"Z", "X"});
    EXPECT_EQ(projected.get_variable_names(), (std::vector<std::string>{"Z", "X"}));
    EXPECT_EQ(projected.get_valuation().get_logic_value({&c, &a}), t);
    EXPECT_EQ(projected.get_valuation().size(), 1u);
}

TEST_F(ResultTest, ProjectionOntoNoNamesCopiesTheWholeResult) {
    Result result({"X", "Y"});
    result.add_element({&a, &b}, t);
    result.add_element({&b, &b}, f);
    // An empty name list keeps every variable and every row rather than projecting onto nothing.
    Result copy = result.trim_variables({});
    EXPECT_EQ(copy.get_variable_names(), result.get_variable_names());
    EXPECT_EQ(copy.get_valuation().size(), 2u);
    EXPECT_EQ(copy.get_valuation().get_logic_value({&b, &b}), f);
    copy.negate();
    // Negating the copy does not reach the source, so the copy owns its own rows.
    EXPECT_EQ(result.get_valuation().get_logic_value({&b, &b}), f);
}

TEST_F(ResultTest, ProjectionOfARowlessResultHasTheRequestedNamesOnly) {
    // Without rows, the projection just adopts the requested names, including Q, which the source
    // never held.
    const Result projected = Result({"X", "Y"}).trim_variables({"Y", "Q"});
    EXPECT_EQ(projected.get_variable_names(), (std::vector<std::string>{"Y", "Q"}));
    EXPECT_EQ(projected.get_valuation().size(), 0u);
}

TEST_F(ResultTest, NamesTheResultDoesNotHoldProjectToDummyPlug) {
    Result result({"X", "Y"});
    result.add_element({&a, &b}, f);
    result.add_element({&a, &c}, t);
    // Q is not held, so it takes dummy_plug. Both rows have X = a, and f with t collapses to t.
    const Result projected = result.trim_variables({"Q", "X"});
    ASSERT_EQ(projected.get_valuation().size(), 1u);
    // Looked up through a_again to show the projected row matches by content.
    EXPECT_EQ(projected.get_valuation().get_logic_value({plug, &a_again}), t);
    EXPECT_EQ(projected.print(true, true), "Q: unknown (logic), X: a (literal) = true\n");

    // A closed result projected onto X keeps its single value, with dummy_plug in the new column.
    Result closed;
    closed.add_element({}, i);
    const Result from_closed = closed.trim_variables({"X"});
    EXPECT_EQ(from_closed.get_variable_names(), (std::vector<std::string>{"X"}));
    EXPECT_EQ(from_closed.get_valuation().get_logic_value({plug}), i);
    EXPECT_EQ(from_closed.get_valuation().size(), 1u);
}

// ---------------------------------------------------------------- printing

TEST_F(ResultTest, Print) {
    // Results covering the edge cases: closed with no rows, closed with a value, open with no
    // rows, only unknown rows, and several rows inserted out of order.
    Result closed_empty;
    Result closed_false;
    closed_false.add_element({}, f);
    Result open_empty({"X"});
    Result only_unknown({"X"});
    only_unknown.add_element({&a}, u);
    Result two_vars({"X", "Y"});
    two_vars.add_element({&b, &one}, i);
    two_vars.add_element({&a, &b}, t);
    two_vars.add_element({&a, &c}, u);

    struct Case {
        const Result* result;
        bool with_types, show_unknown;
        std::string expected;
    };
    // A closed result without rows prints unknown even when unknown rows are hidden. An open
    // result without rows prints nothing. Unknown rows appear only with show_unknown. Rows print
    // in content order, a before b, and each value gets its type in parentheses when with_types is
    // set.
    const Case cases[] = {
        {&closed_empty, false, false, "unknown\n"},
        {&closed_false, true, true, "false\n"},
        {&open_empty, true, true, ""},
        {&only_unknown, false, false, ""},
        {&only_unknown, false, true, "X: a = unknown\n"},
        {&two_vars, false, false, "X: a, Y: b = true\nX: b, Y: 1 = inconsistent\n"},
        {&two_vars, true, true,
         "X: a (literal), Y: b (literal) = true\n"
         "X: a (literal), Y: c (literal) = unknown\n"
         "X: b (literal), Y: 1 (integer) = inconsistent\n"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(test.result->print(test.with_types, test.show_unknown), test.expected);
    }
}

}  // namespace
}  // namespace Morvel
