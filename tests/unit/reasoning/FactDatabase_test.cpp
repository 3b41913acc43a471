// Fact databases: knowledge join on insertion and merging, removal and reads by content,
// matching literals (constants, repeated variables, masking by a remove database), independent
// snapshots, and the binding of argument lists.
#include "reasoning/FactDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Exception.h"
#include "reasoning/Result.h"

namespace Morvel {
namespace {

class FactDatabaseTest : public ::testing::Test {
  protected:
    // A literal of module m over values made from texts; the tuples a database gets from it point
    // to its values, so the fixture keeps it.
    Fact* fact(const std::string& relation, std::initializer_list<const char*> args,
               logic_type value = TRUE) {
        // Each text becomes a new Value in a vector allocated on the heap, and that vector is
        // passed to keep; texts such as X and Y act as variables, as the printed bindings in the
        // matching tests show.
        auto* values = new std::vector<Value*>();
        for (const char* text : args) values->push_back(new Value(std::string(text)));
        return keep(relation, values, value);
    }

    // Like fact, but takes Values the caller has already built, such as typed numbers, NaN or
    // random patterns.
    Fact* fact_of(const std::string& relation, std::vector<Value*> args, logic_type value = TRUE) {
        return keep(relation, new std::vector<Value*>(std::move(args)), value);
    }

    // The Values are owned by scratch_, so the raw pointers in the returned tuple stay valid for
    // the whole test, even after facts_ is cleared.
    Tuple tuple(std::initializer_list<const char*> texts) {
        Tuple values;
        for (const char* text : texts) {
            scratch_.push_back(std::make_unique<Value>(std::string(text)));
            values.push_back(scratch_.back().get());
        }
        return values;
    }

    // The rows the literal matches, printed with unknown rows; matched tells whether any did.
    static std::string ask(const Database& database, const Fact* literal,
                           const Database* removed = nullptr, bool* matched = nullptr) {
        // The result has one column for each variable of the literal. A literal made only of
        // constants has no columns, so it prints just a value, as in "inconsistent\n".
        Result result(literal->get_variable_names());
        // The fifth argument is false, so a missing relation gives no match instead of throwing.
        const bool any = ask_for_fact_in_database(&database, literal, result, removed, false);
        if (matched != nullptr) *matched = any;
        return result.print(false, true);
    }

    std::vector<std::unique_ptr<Fact>> facts_;

  private:
    // Turns the logic value into two flags: the first is set for TRUE or INCONSISTENT, the second
    // for FALSE or INCONSISTENT. For example, INCONSISTENT gives (true, true), and UNKNOWN leaves
    // both flags false.
    Fact* keep(const std::string& relation, std::vector<Value*>* values, logic_type value) {
        // facts_ owns every literal. Tests call facts_.clear() to destroy them and then show that
        // the databases still read correctly without them.
        facts_.push_back(std::make_unique<Fact>("m", relation, values,
                                                value == TRUE || value == INCONSISTENT,
                                                value == FALSE || value == INCONSISTENT));
        return facts_.back().get();
    }

    std::vector<std::unique_ptr<Value>> scratch_;
};

// ---------------------------------------------------------------- changing and reading

TEST_F(FactDatabaseTest, AddingTheSameTupleJoinsItsValuesByKnowledge) {
    struct Case {
        std::vector<logic_type> added;
        logic_type expected;
    };
    // Each expected value is the knowledge join of the added values. True joined with false is
    // inconsistent, unknown adds nothing, so {u, t} gives t, and inconsistent absorbs true, so {i,
    // t} stays i.
    const Case cases[] = {
        {{t, f}, i}, {{u}, u}, {{u, t}, t}, {{f, u}, f}, {{i, t}, i}, {{t, t}, t},
    };
    for (const Case& c : cases) {
        Database database;
        // A new literal object each time: tuples meet by content, not by identity.
        for (logic_type value : c.added) add_to_database(&database, fact("p", {"a"}), value);
        ASSERT_NE(database.find("p"), nullptr);
        // However many times the tuple is added, the table keeps one row for that content.
        EXPECT_EQ(database.find("p")->size(), 1u);
        EXPECT_EQ(value_in_database(&database, "p", tuple({"a"})), c.expected)
            << c.added.size() << " values, first " << c.added.front();
    }
}

// Every read that misses gives unknown: a missing relation, a missing tuple, a tuple of the wrong
// length, or a null database.
TEST_F(FactDatabaseTest, ReadsOfAbsentRelationsAndTuplesAreUnknown) {
    Database database;
    add_to_database(&database, fact("p", {"a"}), FALSE);
    EXPECT_EQ(value_in_database(&database, "p", tuple({"a"})), f);
    EXPECT_EQ(value_in_database(&database, "q", tuple({"a"})), u);
    EXPECT_EQ(value_in_database(&database, "p", tuple({"b"})), u);
    EXPECT_EQ(value_in_database(&database, "p", tuple({"a", "a"})), u);
    EXPECT_EQ(value_in_database(nullptr, "p", tuple({"a"})), u);
}

TEST_F(FactDatabaseTest, MergingJoinsEveryTupleAndCreatesMissingRelations) {
    Database source;
    Database target;
    add_to_database(&source, fact("p", {"a"}), TRUE);
    add_to_database(&source, fact("q", {"b"}), FALSE);
    add_to_database(&target, fact("p", {"a"}), FALSE);
    add_to_database(&target, fact("r", {"c"}), TRUE);

    // The first argument is the source and the second is the target; only the target changes.
    add_to_database(&source, &target);

    // The source's true is joined with the target's false, which gives inconsistent.
    EXPECT_EQ(value_in_database(&target, "p", tuple({"a"})), i);
    EXPECT_EQ(value_in_database(&target, "q", tuple({"b"})), f);
    EXPECT_EQ(value_in_database(&target, "r", tuple({"c"})), t);
    EXPECT_EQ(value_in_database(&source, "p", tuple({"a"})), t) << "the source is read only";
    EXPECT_EQ(source.find("r"), nullptr);
    // The merged rows stay readable when the facts they came from are gone.
    facts_.clear();
    std::ostringstream printed;
    target.find("q")->print(printed);
    // Each value is printed followed by " (literal);", inside parentheses after the row's logic
    // value.
    EXPECT_EQ(printed.str(), "FALSE (b (literal);)\n");
}

TEST_F(FactDatabaseTest, MergingIntoACopyThatSharesTheTablesChangesNothing) {
    Database database;
    add_to_database(&database, fact("p", {"a"}), TRUE);
    add_to_database(&database, fact("p", {"b"}), UNKNOWN);
    // A plain copy holds the same table pointers, as the next line checks.
    Database copy = database;
    EXPECT_EQ(copy.find("p"), database.find("p")) << "copies share their tables";
    // Merging a table into itself joins each row with its own value, so both rows stay as they
    // were.
    add_to_database(&database, &copy);
    EXPECT_EQ(copy.find("p")->size(), 2u);
    EXPECT_EQ(value_in_database(&copy, "p", tuple({"a"})), t);

    // Once the copy's entry is replaced, the two go apart.
    copy.reset("p");
    // reset gave the copy a new p of its own, so this false goes only into the copy.
    add_to_database(&copy, fact("p", {"a"}), FALSE);
    // database's p(a) is t, and joined with the copy's f it becomes i. The copy is only read, so
    // it keeps f.
    add_to_database(&copy, &database);
    EXPECT_EQ(value_in_database(&database, "p", tuple({"a"})), i);
    EXPECT_EQ(value_in_database(&copy, "p", tuple({"a"})), f);
    // The unknown row for b is still a stored row and counts in size.
    EXPECT_EQ(database.find("p")->size(), 2u);
}

TEST_F(FactDatabaseTest, RemovingErasesTheTupleEqualInContent) {
    Database database;
    add_to_database(&database, fact("p", {"a"}), TRUE);
    add_to_database(&database, fact("p", {"b"}), TRUE);

    // This is a new Fact object with the same content, which is enough to find and remove the row.
    remove_from_database(&database, fact("p", {"a"}));
    remove_from_database(&database, fact("q", {"a"}));

    EXPECT_EQ(database.find("p")->size(), 1u);
    EXPECT_EQ(value_in_database(&database, "p", tuple({"a"})), u);
    EXPECT_EQ(value_in_database(&database, "p", tuple({"b"})), t);
    EXPECT_EQ(database.find("q"), nullptr) << "removing from an absent relation creates nothing";
}

// ---------------------------------------------------------------- matching a literal

TEST_F(FactDatabaseTest, LiteralsBindVariablesAndMatchConstants) {
    Database database;
    add_to_database(&database, fact("p", {"a", "a"}), TRUE);
    add_to_database(&database, fact("p", {"a", "b"}), FALSE);
    add_to_database(&database, fact("p", {"b", "c"}), INCONSISTENT);
    struct Case {
        std::vector<const char*> args;
        std::string rows;
        bool matched;
    };
    // A variable repeated, as in X X, matches only rows whose columns are equal. A literal with
    // variables and no match prints nothing, while a literal with only constants prints
    // "unknown\n" in both cases: when nothing matches, and when the length is wrong.
    const Case cases[] = {
        {{"X", "X"}, "X: a = true\n", true},
        {{"a", "Y"}, "Y: a = true\nY: b = false\n", true},
        {{"X", "Y"}, "X: a, Y: a = true\nX: a, Y: b = false\nX: b, Y: c = inconsistent\n", true},
        {{"X", "c"}, "X: b = inconsistent\n", true},
        {{"b", "c"}, "inconsistent\n", true},
        {{"c", "X"}, "", false},
        {{"a", "b", "c"}, "unknown\n", false},
        {{"a"}, "unknown\n", false},
    };
    for (const Case& c : cases) {
        std::vector<Value*> values;
        for (const char* text : c.args) values.push_back(new Value(std::string(text)));
        Fact* literal = fact_of("p", values);
        bool matched = false;
        EXPECT_EQ(ask(database, literal, nullptr, &matched), c.rows) << literal->print(false);
        EXPECT_EQ(matched, c.matched) << literal->print(false);
    }
}

// Matching reads only the run of rows that starts with the literal's leading constants; on
// random tables and literals it must find exactly what binding every row finds.
TEST_F(FactDatabaseTest, MatchingEqualsAFullScanOnRandomTables) {
    // A fixed seed makes all 300 rounds repeatable.
    std::mt19937 random(7);
    // Rows are built only from the first three texts, which are constants. The pattern draws from
    // all five, so it mixes constants with the variables X and Y.
    const std::vector<const char*> texts = {"a", "b", "c", "X", "Y"};
    for (int round = 0; round < 300; ++round) {
        Database database;
        const std::size_t width = 1 + random() % 3;
        for (int row = 0; row < 12; ++row) {
            std::vector<Value*> values;
            for (std::size_t k = 0; k < width; ++k) {
                values.push_back(new Value(std::string(texts[random() % 3])));
            }
            // The cast draws one of four consecutive logic values starting at 1.
            add_to_database(&database, fact_of("p", values),
                            static_cast<logic_type>(1 + random() % 4));
        }
        std::vector<Value*> pattern;
        for (std::size_t k = 0; k < width; ++k) {
            pattern.push_back(new Value(std::string(texts[random() % texts.size()])));
        }
        Fact* literal = fact_of("p", pattern);
        Result expected(literal->get_variable_names());
        const Valuation& table = *database.find("p");
        // The expected rows come from a scan of every row, with each ValueId turned back into its
        // Value.
        table.for_each_ordered([&](const ValueId* ids, logic_type value) {
            Tuple tuple;
            for (std::size_t k = 0; k < table.arity(); ++k) {
                tuple.push_back(ValueIds::instance().value(ids[k]));
            }
            Bindings bindings;
            // A row that does not bind is left out.
            if (!bind_variables(*literal->get_params(), tuple, bindings)) return;
            Tuple row;
            // The columns follow the order of expected's variable names, so its printout can be
            // compared with ask's.
            for (const std::string& name : expected.get_variable_names())
                row.push_back(bindings[name]);
            expected.add_element(row, value);
        });
        EXPECT_EQ(ask(database, literal), expected.print(false, true)) << literal->print(false);
    }
}

TEST_F(FactDatabaseTest, UndecidedTuplesAsAProductReadAsTheTuplesOneByOne) {
    // Tables with an unknown product over some of a, b, c, d, some rows removed; every pattern
    // of constants (one never stored: zz) and variables, repeated or in any order, must give the
    // same answer whether the undecided tuples are kept as a product or added one by one: printed
    // lazily, stored for a reader, and negated.
    std::mt19937 random(11);
    // Rows and axes only use the first four texts, so zz is a constant that is never stored.
    const std::vector<const char*> texts = {"a", "b", "c", "d", "zz", "X", "Y", "Z"};
    for (int round = 0; round < 400; ++round) {
        Database database;
        const std::size_t width = 1 + random() % 3;
        // The table is filled directly, without add_to_database, and its arity is set before any
        // row is added.
        Valuation& table = database.table("p");
        table.set_arity(width);
        for (int row = 0; row < 6; ++row) {
            Tuple values;
            for (std::size_t k = 0; k < width; ++k)
                values.push_back(tuple({texts[random() % 4]})[0]);
            table.add_element(values, static_cast<logic_type>(1 + random() % 4));
        }
        // In about one round in four, the first row is removed before the product is set.
        if (random() % 4 == 0) table.remove_row(0);
        // There is one axis per column, and each of a to d goes into it with a chance of two in
        // three. So an axis may be empty.
        std::vector<std::vector<ValueId>> axes(width);
        for (auto& axis : axes) {
            for (const char* text : {"a", "b", "c", "d"}) {
                if (random() % 3 != 0)
                    axis.push_back(ValueIds::instance().intern(tuple({text})[0]));
            }
        }
        // Following the test's own comment, the product of the axes stands for undecided tuples
        // alongside the stored rows.
        table.set_unknown_product(axes);
        std::vector<Value*> pattern;
        for (std::size_t k = 0; k < width; ++k) {
            pattern.push_back(new Value(std::string(texts[random() % texts.size()])));
        }
        const Fact* literal = fact_of("p", pattern);
        Result walked(literal->get_variable_names());
        Result lazy(literal->get_variable_names());
        // Both calls pass true as the fifth argument and differ only in the sixth. Table p always
        // exists, so the fifth argument never throws here.
        const bool walked_any = ask_for_fact_in_database(&database, literal, walked, nullptr, true);
        const bool lazy_any =
            ask_for_fact_in_database(&database, literal, lazy, nullptr, true, true);
        EXPECT_EQ(lazy_any, walked_any) << literal->print(false);
        EXPECT_EQ(lazy.print(false, true), walked.print(false, true)) << literal->print(false);
        // The negation is done on a copy, so lazy stays un-negated for the size and product checks
        // below.
        Result negated = lazy;
        negated.negate();
        walked.negate();
        EXPECT_EQ(negated.print(false, true), walked.print(false, true)) << literal->print(false);
        EXPECT_EQ(lazy.get_valuation().size(), walked.get_valuation().size());
        // The result from the sixth-argument path must hold its rows without an unknown product.
        EXPECT_FALSE(lazy.get_valuation().has_unknown_product());
    }
}

TEST_F(FactDatabaseTest, ConstantsMatchOnlyValuesOfTheSameTypeAndContent) {
    // The integer 1 and the real 1.0 are different constants, and each matches only its own row.
    Value one(1, INTEGER);
    Value one_real(1.0);
    // The quoted text and the bare name a are different constants.
    Value quoted(std::string("\"a\""));
    Value name(std::string("a"));
    Database database;
    add_to_database(&database, fact_of("p", {new Value(&one)}), TRUE);
    add_to_database(&database, fact_of("p", {new Value(&one_real)}), FALSE);
    add_to_database(&database, fact_of("p", {new Value(&quoted)}), INCONSISTENT);
    add_to_database(&database, fact_of("p", {new Value(&name)}), UNKNOWN);
    Value not_a_number(std::nan(""));
    add_to_database(&database, fact_of("p", {new Value(&not_a_number)}), TRUE);
    // The value 2 is never stored, so it prints "unknown\n" and is not a match.
    Value two(2, INTEGER);
    struct Case {
        const Value* argument;
        std::string rows;
        bool matched;
    };
    const Case cases[] = {
        {&one, "true\n", true},
        {&one_real, "false\n", true},
        {&quoted, "inconsistent\n", true},
        {&name, "unknown\n", true},
        {&two, "unknown\n", false},
        // Every NaN is one constant, the one row the table holds for them.
        {&not_a_number, "true\n", true},
    };
    for (const Case& c : cases) {
        bool matched = false;
        EXPECT_EQ(ask(database, fact_of("p", {new Value(c.argument)}), nullptr, &matched), c.rows)
            << c.argument->print(true);
        EXPECT_EQ(matched, c.matched) << c.argument->print(true);
    }
}

TEST_F(FactDatabaseTest, RowsListedInTheRemoveDatabaseReadAsUnknownButStillMatch) {
    Database database;
    Database removed;
    add_to_database(&database, fact("p", {"a"}), TRUE);
    add_to_database(&database, fact("p", {"b"}), FALSE);
    // Masking goes by tuple: p(a) is masked whatever value it has in removed. The q(b) entry in
    // removed has no effect on p.
    add_to_database(&removed, fact("p", {"a"}), TRUE);
    add_to_database(&removed, fact("q", {"b"}), TRUE);

    bool matched = false;
    EXPECT_EQ(ask(database, fact("p", {"X"}), &removed, &matched),
              "X: a = unknown\nX: b = false\n");
    EXPECT_TRUE(matched);
    // This masked match prints unknown but still counts as a match. The never-stored constant 2
    // prints the same unknown but counts as no match.
    EXPECT_EQ(ask(database, fact("p", {"a"}), &removed, &matched), "unknown\n");
    EXPECT_TRUE(matched) << "a masked match is a match";
    // Without the remove database, a reads true again, so the masking never changed database
    // itself.
    EXPECT_EQ(ask(database, fact("p", {"X"}), nullptr, &matched), "X: a = true\nX: b = false\n");
}

TEST_F(FactDatabaseTest, AbsentRelationsMatchNothingOrThrowWhenRequired) {
    Database database;
    add_to_database(&database, fact("p", {"a"}), TRUE);
    Fact* literal = fact("q", {"X"});
    Result result(literal->get_variable_names());
    // With the fifth argument false, a missing relation gives false and adds nothing to the
    // result.
    EXPECT_FALSE(ask_for_fact_in_database(&database, literal, result, nullptr, false));
    EXPECT_EQ(result.get_valuation().size(), 0u);

    try {
        // With true, the error is thrown as an Exception pointer, which the handler must delete.
        ask_for_fact_in_database(&database, literal, result, nullptr, true);
        ADD_FAILURE() << "nothing thrown";
    } catch (Exception* raised) {
        EXPECT_EQ(raised->get(), "Relation q not found in database.\n");
        delete raised;
    }
}

TEST_F(FactDatabaseTest, TheSignOfTheLiteralIsLeftToTheCaller) {
    Database database;
    add_to_database(&database, fact("p", {"a"}), TRUE);
    // The literal's FALSE sign does not flip the answer; the row's stored value is returned as it
    // is.
    EXPECT_EQ(ask(database, fact("p", {"X"}, FALSE)), "X: a = true\n");
}

// ---------------------------------------------------------------- snapshots

TEST_F(FactDatabaseTest, SnapshotsAreIndependentCopies) {
    Database database;
    add_to_database(&database, fact("p", {"a", "b"}), TRUE);
    add_to_database(&database, fact("p", {"b", "b"}), FALSE);
    // table() creates an empty relation. The snapshot keeps it, so the relation count is 2.
    database.table("empty");

    std::unique_ptr<Snapshot> snapshot = make_snapshot(&database);

    ASSERT_EQ(snapshot->database.relation_count(), 2u);
    ASSERT_NE(snapshot->database.find("empty"), nullptr);
    EXPECT_TRUE(snapshot->database.find("empty")->empty());
    ASSERT_NE(snapshot->database.find("p"), nullptr);
    // Unlike a plain copy, which shares its tables, the snapshot has a table of its own.
    EXPECT_NE(snapshot->database.find("p"), database.find("p")) << "a table of its own";
    const Valuation& copy = *snapshot->database.find("p");
    ASSERT_EQ(copy.size(), 2u);

    // Both sides now change independently, and neither change may reach the other side.
    add_to_database(&database, fact("p", {"a", "b"}), FALSE);
    remove_from_database(&database, fact("p", {"b", "b"}));
    add_to_database(&snapshot->database, fact("q", {"c"}), TRUE);
    add_to_database(&snapshot->database, fact("empty", {"d"}), TRUE);
    EXPECT_EQ(value_in_database(&snapshot->database, "p", tuple({"a", "b"})), t);
    EXPECT_EQ(value_in_database(&snapshot->database, "p", tuple({"b", "b"})), f);
    // In the source, the earlier true joined with the new false is inconsistent; the snapshot
    // still reads t.
    EXPECT_EQ(value_in_database(&database, "p", tuple({"a", "b"})), i);
    EXPECT_EQ(database.find("q"), nullptr);
    EXPECT_TRUE(database.find("empty")->empty());

    // The source's values may go; the snapshot keeps reading its own.
    database.clear();
    facts_.clear();
    std::ostringstream printed;
    copy.print(printed);
    EXPECT_EQ(printed.str(),
              "TRUE (a (literal);b (literal);)\n"
              "FALSE (b (literal);b (literal);)\n");
}

// ---------------------------------------------------------------- bindings

TEST(Binding, MatchesPatternsPositionByPosition) {
    Value x(std::string("X"));
    Value y(std::string("Y"));
    Value a(std::string("a"));
    // a2 is a separate object with the same content as a, so equality is tested by content.
    Value a2(std::string("a"));
    Value b(std::string("b"));
    struct Case {
        std::vector<Value*> pattern;
        std::vector<Value*> values;
        Bindings before;
        bool matched;
        std::string after;  // name=value pairs in name order
    };
    // A failed bind keeps what it bound before failing: X X against a b leaves X=a. A constant
    // that does not match, or a length that differs, fails before anything is bound. A binding
    // that already exists must agree by content, and an empty pattern always matches.
    const Case cases[] = {
        {{&x, &y}, {&a, &b}, {}, true, "X=a Y=b "},
        {{&x, &x}, {&a, &a2}, {}, true, "X=a "},
        {{&x, &x}, {&a, &b}, {}, false, "X=a "},
        {{&a, &x}, {&b, &b}, {}, false, ""},
        {{&a, &x}, {&a2, &b}, {}, true, "X=b "},
        {{&x}, {&a, &b}, {}, false, ""},
        {{&x}, {&a}, {{"X", &b}}, false, "X=b "},
        {{&x}, {&a}, {{"X", &a2}}, true, "X=a "},
        {{}, {}, {}, true, ""},
    };
    for (std::size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        Bindings bindings = c.before;
        EXPECT_EQ(bind_variables(c.pattern, c.values, bindings), c.matched) << "case " << n;
        std::string after;
        // The bindings are listed in name order, so the string can be compared directly.
        for (const auto& [name, value] : bindings) after += name + "=" + value->print(false) + " ";
        EXPECT_EQ(after, c.after) << "case " << n;
    }
}

TEST(Binding, ApplyBindReplacesBoundVariablesByTheSameValues) {
    Value x(std::string("X"));
    Value y(std::string("Y"));
    Value a(std::string("a"));
    Value b(std::string("b"));
    // Z is bound but does not appear in the pattern, so it has no effect.
    const Bindings bindings{{"X", &b}, {"Z", &a}};
    const std::vector<Value*> bound = apply_bind({&x, &a, &y, &x}, bindings);
    // The comparison is of pointers, so the entries must be the very Value objects held in
    // bindings. The unbound Y and the constant a are left in place.
    EXPECT_EQ(bound, (std::vector<Value*>{&b, &a, &y, &b}));
}

}  // namespace
}  // namespace Morvel
