// Interning of constants per module and domain, pool order, the built-in pools, clearing, print.
#include "model/VariableSpace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Exception.h"

namespace Morvel {
namespace {

// Collects the pooled pointers in the pool's iteration order, so comparing the results checks both
// object identity and order.
std::vector<Value*> values_of(const VariableSpace::Pool& pool) {
    std::vector<Value*> values;
    pool.for_each([&values](Value* value) { values.push_back(value); });
    return values;
}

// Collects print(true) texts, which carry the type tag, for example "x (literal)", so a value in
// the wrong type would show up.
std::vector<std::string> printed(const VariableSpace::Pool& pool) {
    std::vector<std::string> texts;
    pool.for_each([&texts](const Value* value) { texts.push_back(value->print(true)); });
    return texts;
}

// The heading of the space whose listing contains the position.
std::string heading_before(const std::string& text, std::size_t position) {
    // Stays empty if no heading lies before the position.
    std::string found;
    for (const char* heading :
         {"integers", "reals", "strings", "consts", "dates", "datetimes", "logics"}) {
        // A heading absent from the text gives npos, which is never below a real position, so it
        // is skipped.
        const std::size_t at = text.find(std::string("\n\t") + heading + "\n");
        // Headings are tried in the order print lists them, so the last one found before the
        // position is the nearest. For a pool in the dates section, "integers" through "dates" all
        // match and "dates" is kept.
        if (at < position) found = heading;
    }
    return found;
}

// A fresh space holds math and plugin pools in each of the seven spaces. All of them are empty
// except the logic pools, which hold the four truth values. Each pool is listed as "module.domain:
// ", and each value in it is followed by a space.
const std::string FRESH =
    "variable space: "
    "\n\tintegers\n\t\tmath.integer: \n\t\tplugin.integer: "
    "\n\treals\n\t\tmath.real: \n\t\tplugin.real: "
    "\n\tstrings\n\t\tmath.string: \n\t\tplugin.string: "
    "\n\tconsts\n\t\tmath.const: \n\t\tplugin.const: "
    "\n\tdates\n\t\tmath.date: \n\t\tplugin.date: "
    "\n\tdatetimes\n\t\tmath.datetime: \n\t\tplugin.datetime: "
    "\n\tlogics"
    "\n\t\tmath.logic: true false unknown inconsistent "
    "\n\t\tplugin.logic: true false unknown inconsistent "
    "\n";

TEST(VariableSpace, FreshSpaceHoldsTheBuiltInPoolsOnly) {
    VariableSpace space;
    EXPECT_EQ(space.print(), FRESH);
    EXPECT_EQ(printed(space.get_logic_space("math", "logic")),
              (std::vector<std::string>{"true (logic)", "false (logic)", "unknown (logic)",
                                        "inconsistent (logic)"}));
}

TEST(VariableSpace, InterningReturnsOnePooledCopyAndReportsCreationOnce) {
    VariableSpace space;
    Value five(5, INTEGER);
    bool created = false;
    // get_pointer picks the pool by the value's type. It returns the pool's own copy, not the
    // caller's object, and sets created to true because the value is new.
    Value* first = space.get_pointer(&five, "m", "d", created);
    EXPECT_TRUE(created);
    EXPECT_NE(first, &five);
    EXPECT_EQ(*first, five);

    Value five_again(5, INTEGER);
    created = false;
    // A separate object with the same content finds the same pooled copy.
    EXPECT_EQ(space.get_pointer(&five_again, "m", "d", created), first);
    EXPECT_FALSE(created);
    // A found value leaves the flag as passed, so one flag can collect a series of calls.
    created = true;
    // get_integer reaches the same integer pool directly, without dispatching on the type.
    EXPECT_EQ(space.get_integer(&five, "m", "d", created), first);
    EXPECT_TRUE(created);
    EXPECT_EQ(values_of(space.get_integer_space("m", "d")), std::vector<Value*>{first});
}

TEST(VariableSpace, EachTypeGoesToItsOwnSpace) {
    struct Case {
        Value value;
        // A pointer to the member function that reads this case's space; it is called as
        // (space.*test.space)(module, domain).
        const VariableSpace::Pool& (VariableSpace::*space)(const std::string&, const std::string&);
        std::string heading;
    };
    const Case cases[] = {
        {Value(7, INTEGER), &VariableSpace::get_integer_space, "integers"},
        {Value(2.5), &VariableSpace::get_real_space, "reals"},
        {Value("\"hi\""), &VariableSpace::get_string_space, "strings"},
        {Value("x"), &VariableSpace::get_const_space, "consts"},
        {Value("2020-01-01"), &VariableSpace::get_date_space, "dates"},
        {Value("2020-01-01 10:00"), &VariableSpace::get_datetime_space, "datetimes"},
        {Value("false"), &VariableSpace::get_logic_space, "logics"},
    };
    for (const Case& test : cases) {
        // A fresh space for each case, so m.d is the only user pool and it can appear under only
        // one heading.
        VariableSpace space;
        bool created = false;
        Value* pooled = space.get_pointer(&test.value, "m", "d", created);
        EXPECT_TRUE(created) << test.heading;
        EXPECT_EQ(values_of((space.*test.space)("m", "d")), std::vector<Value*>{pooled})
            << test.heading;
        // The new pool is listed under its space's heading and nowhere else.
        const std::string text = space.print();
        // The search includes the value's printed text and a trailing space, which ties the match
        // to this pool's contents.
        const std::size_t pool = text.find("\n\t\tm.d: " + pooled->print(false) + " ");
        ASSERT_NE(pool, std::string::npos) << test.heading;
        EXPECT_EQ(heading_before(text, pool), test.heading);
        // Searching again past the first match proves that m.d is listed only once.
        EXPECT_EQ(text.find("\n\t\tm.d: ", pool + 1), std::string::npos) << test.heading;
    }
}

TEST(VariableSpace, OneConstantInTwoDomainsOrTwoModulesIsPooledInEachAsOneObject) {
    VariableSpace space;
    Value x("x");
    const std::pair<const char*, const char*> pools[] = {{"m", "d"}, {"m", "e"}, {"n", "d"}};
    std::vector<Value*> pooled;
    for (const auto& [module, domain] : pools) {
        bool created = false;
        // Each pair differs from the first in either its domain or its module, so each call
        // creates a new pool.
        pooled.push_back(space.get_pointer(&x, module, domain, created));
        EXPECT_TRUE(created) << module << "." << domain;
        EXPECT_EQ(printed(space.get_const_space(module, domain)),
                  std::vector<std::string>{"x (literal)"});
    }
    EXPECT_NE(pooled[0], &x) << "the pool does not keep the caller's object";
    // All three pools hold one and the same object for the content x, even though each call
    // reported a creation.
    EXPECT_EQ(pooled[0], pooled[1]);
    EXPECT_EQ(pooled[0], pooled[2]);
}

TEST(VariableSpace, IntegerOneAndRealOneNeverMeet) {
    VariableSpace space;
    Value one(1, INTEGER);
    Value one_real(1.0);
    bool created = false;
    Value* integer = space.get_pointer(&one, "m", "d", created);
    created = false;
    // Equal numbers of different types do not meet: 1.0 goes to the real space and counts as new,
    // even though integer 1 is already pooled under m.d.
    Value* real = space.get_pointer(&one_real, "m", "d", created);
    EXPECT_TRUE(created);
    EXPECT_NE(integer, real);
    EXPECT_EQ(values_of(space.get_integer_space("m", "d")), std::vector<Value*>{integer});
    EXPECT_EQ(values_of(space.get_real_space("m", "d")), std::vector<Value*>{real});
}

TEST(VariableSpace, PoolsRunInKeyOrder) {
    VariableSpace space;
    bool created = false;
    for (int n : {10, -3, 2}) {
        Value value(n, INTEGER);
        space.get_pointer(&value, "m", "d", created);
    }
    for (double x : {2.5, -1.0, 0.25}) {
        Value value(x);
        space.get_pointer(&value, "m", "d", created);
    }
    // Constants order by byte value: '<' comes before '_', which comes before 'a', and "a" comes
    // before "ab" because it is a prefix.
    for (const char* text : {"b", "_x", "ab", "a", "<z"}) {
        Value value(text);
        space.get_pointer(&value, "m", "d", created);
    }
    // Integers and reals order numerically, not in the order they were added: 10, -3, 2 lists as
    // -3, 2, 10.
    EXPECT_EQ(printed(space.get_integer_space("m", "d")),
              (std::vector<std::string>{"-3 (integer)", "2 (integer)", "10 (integer)"}));
    EXPECT_EQ(printed(space.get_real_space("m", "d")),
              (std::vector<std::string>{"-1 (real)", "0.25 (real)", "2.5 (real)"}));
    EXPECT_EQ(printed(space.get_const_space("m", "d")),
              (std::vector<std::string>{"<z (literal)", "_x (literal)", "a (literal)",
                                        "ab (literal)", "b (literal)"}));
}

TEST(VariableSpace, NonConstantsAreRefusedAndChangeNothing) {
    struct Case {
        Value value;
        std::string message;
    };
    Value unset("x");
    unset.set_type(NONE_T);
    Value reserved("x");
    reserved.set_type(TYPE_T);
    // Each case must throw with its own message and leave the space exactly as fresh.
    const Case cases[] = {
        {Value("X"), "Trying to put VARIABLE type into values space!\n"},
        {Value("123"), "Unrecognized variable put in variable space!\n"},
        {unset, "Unrecognized variable put in variable space!\n"},
        {reserved, "Unrecognized variable put in variable space!\n"},
    };
    for (const Case& test : cases) {
        VariableSpace space;
        bool created = false;
        // Compares the text thrown by the call. created stays false because nothing was pooled.
        EXPECT_EQ(thrown_message([&] { space.get_pointer(&test.value, "m", "d", created); }),
                  test.message);
        EXPECT_FALSE(created);
        EXPECT_EQ(space.print(), FRESH);
    }
}

TEST(VariableSpace, ReadingAnUnseenDomainCreatesAnEmptyPool) {
    VariableSpace space;
    // Reading creates an empty m.when pool. It is listed before math.date because '.' sorts before
    // 'a'.
    EXPECT_TRUE(space.get_date_space("m", "when").empty());
    const std::string text = space.print();
    EXPECT_NE(text.find("\n\tdates\n\t\tm.when: \n\t\tmath.date: "), std::string::npos) << text;
}

TEST(VariableSpace, TruthConstantsOfAProgramGoToTheirOwnPool) {
    VariableSpace space;
    Value unknown("unknown");
    bool created = false;
    // The text "unknown" is pooled as a logic value in the program's own pool m.flag, not in the
    // built-in logic pools.
    Value* pooled = space.get_pointer(&unknown, "m", "flag", created);
    EXPECT_TRUE(created);
    EXPECT_EQ(pooled->print(true), "unknown (logic)");
    EXPECT_EQ(printed(space.get_logic_space("m", "flag")),
              std::vector<std::string>{"unknown (logic)"});
}

TEST(VariableSpace, InitializeAddsTheSevenPoolsOfAModule) {
    VariableSpace space;
    // initialize adds the module's seven pools, named after the types. The logic pool starts with
    // the four truth values, like the built-in ones.
    space.initialize("m");
    const std::string text = space.print();
    for (const char* pool : {"m.integer: \n", "m.real: \n", "m.string: \n", "m.const: \n",
                             "m.date: \n", "m.datetime: \n"}) {
        EXPECT_NE(text.find(std::string("\n\t\t") + pool), std::string::npos) << pool;
    }
    EXPECT_NE(text.find("\n\t\tm.logic: true false unknown inconsistent \n"), std::string::npos);
}

TEST(VariableSpace, APoolAddedToOutOfOrderListsInKeyOrderAndFindsEveryValue) {
    VariableSpace space;
    bool created = false;
    // Enough values to grow the index many times, added in a scrambled order, with reads in
    // between that sort what is there before more values arrive.
    constexpr int COUNT = 5000;
    std::vector<std::string> expected;
    for (int step = 0; step < COUNT; ++step) {
        // 7919 and 5000 share no factor, so n runs through every number from 0 to 4999 exactly
        // once in a scrambled order. For example, step 1 gives 2919 and step 2 gives 15838 % 5000
        // = 838.
        const int n = (step * 7919) % COUNT;
        Value value("v" + std::to_string(n));
        space.get_pointer(&value, "m", "d", created);
        expected.push_back(value.print(true));
        // Every 1000 steps the pool is read in the middle of the additions. Sorting the printed
        // texts matches key order here: "v1 (literal)" comes before "v10 (literal)" because ' '
        // sorts before '0', just as the key "v1" comes before "v10" as a prefix.
        if (step % 1000 == 999) {
            std::vector<std::string> sorted = expected;
            std::sort(sorted.begin(), sorted.end());
            ASSERT_EQ(printed(space.get_const_space("m", "d")), sorted) << "after " << step;
        }
    }
    for (int n = 0; n < COUNT; ++n) {
        Value value("v" + std::to_string(n));
        created = false;
        // Every value added earlier must be found again and not created a second time.
        space.get_pointer(&value, "m", "d", created);
        ASSERT_FALSE(created) << n;
        // contains looks the value up by content, not by object.
        ASSERT_TRUE(space.get_const_space("m", "d").contains(value)) << n;
    }
    // v5000 was never added, since n stops at 4999.
    EXPECT_FALSE(space.get_const_space("m", "d").contains(Value("v" + std::to_string(COUNT))));
}

TEST(VariableSpace, AZeroRealIsPooledAsFirstWrittenInEachPool) {
    VariableSpace space;
    bool created = false;
    Value zero(0.0);
    Value negative_zero(-0.0);
    // Zero and negative zero are one key, and each pool keeps whichever sign was written first: -0
    // in m.d and 0 in n.d.
    space.get_pointer(&negative_zero, "m", "d", created);
    space.get_pointer(&zero, "m", "d", created);
    space.get_pointer(&zero, "n", "d", created);
    space.get_pointer(&negative_zero, "n", "d", created);
    EXPECT_EQ(printed(space.get_real_space("m", "d")), std::vector<std::string>{"-0 (real)"});
    EXPECT_EQ(printed(space.get_real_space("n", "d")), std::vector<std::string>{"0 (real)"});
}

TEST(VariableSpace, ClearLeavesOnlyTheBuiltInPools) {
    VariableSpace space;
    bool created = false;
    Value x("x");
    Value seven(7, INTEGER);
    space.get_pointer(&x, "m", "d", created);
    space.get_pointer(&seven, "math", "integer", created);
    space.initialize("m");
    // clear removes the user pools, the value added to math.integer, and the pools made by
    // initialize, which restores the fresh listing.
    space.clear();
    EXPECT_EQ(space.print(), FRESH);

    // The space works as before after clearing.
    created = false;
    // x must count as new again, which proves the old pooled copy is gone.
    space.get_pointer(&x, "m", "d", created);
    EXPECT_TRUE(created);
}

}  // namespace
}  // namespace Morvel
