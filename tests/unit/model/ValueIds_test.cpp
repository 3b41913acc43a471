// The table of constant ids: ids and stored values that outlive the table's growth, equal content
// sharing one id (reals included), and the filler that no content reaches.
#include "model/ValueIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "model/TruthValue.h"

namespace Morvel {
namespace {

// The table is shared by the whole test program, so each test interns constants of its own,
// marked by a prefix no other test uses.
Value literal(const std::string& text) {
    return Value("value_ids_test_" + text);
}

double real_from_bits(std::uint64_t bits) {
    double real = 0.0;
    std::memcpy(&real, &bits, sizeof real);
    return real;
}

TEST(ValueIds, IdsAndStoredValuesSurviveGrowth) {
    ValueIds& ids = ValueIds::instance();
    const Value absent = literal("never interned");
    EXPECT_EQ(ids.find(&absent), NO_VALUE_ID);

    // Enough distinct constants of three kinds to make the table grow many times over.
    constexpr int COUNT = 60000;
    std::vector<ValueId> interned;
    std::vector<const Value*> stored;
    for (int n = 0; n < COUNT; ++n) {
        const Value values[] = {literal(std::to_string(n)), Value(1000000 + n, INTEGER),
                                Value(n + 0.5)};
        for (const Value& value : values) {
            interned.push_back(ids.intern(&value));
            stored.push_back(ids.value(interned.back()));
        }
    }
    EXPECT_EQ(std::set<ValueId>(interned.begin(), interned.end()).size(), interned.size());

    // Fresh objects of the same content find the same ids, whose stored copies never moved.
    std::size_t at = 0;
    for (int n = 0; n < COUNT; ++n) {
        const Value values[] = {literal(std::to_string(n)), Value(1000000 + n, INTEGER),
                                Value(n + 0.5)};
        for (const Value& value : values) {
            ASSERT_EQ(ids.find(&value), interned[at]) << value.print(true);
            EXPECT_EQ(ids.intern(&value), interned[at]);
            EXPECT_EQ(ids.value(interned[at]), stored[at]);
            EXPECT_NE(stored[at], &value) << "the table keeps a copy of its own";
            EXPECT_EQ(*stored[at], value);
            EXPECT_EQ(stored[at]->cached_id(), interned[at]);
            ++at;
        }
    }
    EXPECT_EQ(ids.find(&absent), NO_VALUE_ID);
}

TEST(ValueIds, ContentDecidesWhetherTwoValuesShareAnId) {
    struct Case {
        const char* name;
        Value a;
        Value b;
        bool same;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Value as_date = literal("typed");
    as_date.set_type(DATE);
    const Case cases[] = {
        {"zero and negative zero", Value(0.0), Value(-0.0), true},
        {"negative zero first", Value(-0.0), Value(0.0), true},
        {"NaN and negative NaN", Value(nan), Value(-nan), true},
        {"NaNs of other payloads", Value(real_from_bits(0x7ff8000000000123ull)),
         Value(real_from_bits(0xfff0000000000001ull)), true},
        {"NaN and infinity", Value(nan), Value(std::numeric_limits<double>::infinity()), false},
        {"two close reals", Value(0.1), Value(std::nextafter(0.1, 1.0)), false},
        {"integer and real of one number", Value(12345, INTEGER), Value(12345.0), false},
        {"integer and logic of one code", Value(static_cast<std::int32_t>(TRUE), INTEGER),
         Value(static_cast<std::int32_t>(TRUE), LOGIC), false},
        {"one text of two types", literal("typed"), as_date, false},
        {"texts differing in the last byte", literal("ab"), literal("ac"), false},
    };
    ValueIds& ids = ValueIds::instance();
    for (const Case& test : cases) {
        // Copies, so that ids cached in earlier rounds do not answer for the table.
        const Value a(&test.a);
        const Value b(&test.b);
        const ValueId first = ids.intern(&a);
        EXPECT_EQ(ids.find(&b) == first, test.same) << test.name;
        EXPECT_EQ(ids.intern(&b) == first, test.same) << test.name;
        EXPECT_EQ(ids.compare(first, ids.intern(&b)) == 0, test.same) << test.name;
    }
}

TEST(ValueIds, TheFillerIsReachedByItsOwnObjectOnly) {
    ValueIds& ids = ValueIds::instance();
    Value* filler = ids.value(ValueIds::FILLER);
    ASSERT_EQ(filler->get_type(), LOGIC);
    EXPECT_EQ(filler->get_value_int(), UNKNOWN);
    EXPECT_EQ(ids.intern(filler), ValueIds::FILLER);

    // The program's unknown constant, by word or by copy of the filler, is another value.
    const Value word("unknown");
    const Value copy(filler);
    const ValueId unknown = ids.intern(&word);
    EXPECT_NE(unknown, ValueIds::FILLER);
    EXPECT_EQ(ids.find(&copy), unknown);
    EXPECT_EQ(ids.intern(&copy), unknown);
    EXPECT_LT(ids.compare(ValueIds::FILLER, unknown), 0) << "the filler is listed first";
    EXPECT_GT(ids.compare(unknown, ValueIds::FILLER), 0);
}

}  // namespace
}  // namespace Morvel
