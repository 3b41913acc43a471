// Recording the constants and pools added to a variable space, and taking them out again or
// keeping them; and how real keys meet in a pool.
#include "model/VariableSpace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/TruthValue.h"

namespace Morvel {
namespace {

Value* add(VariableSpace& space, const Value& value, const std::string& module,
           const std::string& domain) {
    bool created = false;
    return space.get_pointer(&value, module, domain, created);
}

std::vector<Value*> values_of(const VariableSpace::Pool& pool) {
    std::vector<Value*> values;
    pool.for_each([&values](Value* value) { values.push_back(value); });
    return values;
}

TEST(VariableSpaceRecording, UndoTakesOutWhatWasAddedWhileRecordingOnly) {
    VariableSpace space;
    Value* before = add(space, Value("a"), "m", "d");
    add(space, Value(5, INTEGER), "math", "integer");
    const std::string listing = space.print();

    space.record_additions();
    EXPECT_TRUE(space.recording());
    // New values in a pool that existed, in pools created now (by a value or by reading one),
    // of every space, and a value found again, which is no addition.
    const Value added[] = {Value("b"),           Value(7, INTEGER),   Value(2.5),
                           Value("\"text\""),    Value("2020-01-01"), Value("2020-01-01 10:00"),
                           Value("inconsistent")};
    for (const Value& value : added) {
        add(space, value, "m", "d");
        add(space, value, "n", "e");
    }
    space.get_date_space("m", "when");
    EXPECT_EQ(add(space, Value("a"), "m", "d"), before);
    const std::uint64_t generation = space.generation();

    space.undo_recorded();
    EXPECT_FALSE(space.recording());
    EXPECT_EQ(space.print(), listing);
    EXPECT_NE(space.generation(), generation);
    bool created = false;
    const Value a("a");
    EXPECT_EQ(space.get_pointer(&a, "m", "d", created), before) << "an older value stays put";
    EXPECT_FALSE(created);
}

TEST(VariableSpaceRecording, UndoAmongInterleavedKeysOfTwoPools) {
    VariableSpace space;
    // Even numbers before recording, odd ones while recording: every recorded value sits between
    // two kept ones, alternately in a pool that existed and in one created while recording.
    std::vector<Value*> kept;
    for (int n = 0; n < 2000; n += 2) kept.push_back(add(space, Value(n, INTEGER), "m", "d"));
    space.record_additions();
    for (int n = 1999; n > 0; n -= 2) {
        add(space, Value(n, INTEGER), "m", "d");
        add(space, Value(n, INTEGER), "m", "new");
    }
    ASSERT_EQ(space.get_integer_space("m", "d").size(), 2000u);
    space.undo_recorded();
    EXPECT_EQ(values_of(space.get_integer_space("m", "d")), kept);
    EXPECT_EQ(space.print().find("m.new"), std::string::npos);
}

TEST(VariableSpaceRecording, KeepingEndsOneRecordingAndUndoingNothingChangesNothing) {
    VariableSpace space;
    space.record_additions();
    add(space, Value("kept"), "m", "d");
    space.keep_recorded();
    EXPECT_FALSE(space.recording());
    const std::string listing = space.print();
    const std::uint64_t generation = space.generation();

    // Nothing recorded: no change, and the generation says so.
    space.record_additions();
    space.undo_recorded();
    EXPECT_EQ(space.print(), listing);
    EXPECT_EQ(space.generation(), generation);

    // A second recording takes out its own additions and leaves the first one's.
    space.record_additions();
    add(space, Value("dropped"), "m", "d");
    add(space, Value("dropped"), "m", "other");
    space.undo_recorded();
    EXPECT_EQ(space.print(), listing);

    // A recording started again forgets what the one before it saw.
    space.record_additions();
    add(space, Value("forgotten"), "m", "d");
    space.record_additions();
    space.undo_recorded();
    EXPECT_NE(space.print().find("forgotten"), std::string::npos);
}

TEST(VariableSpaceRecording, ClearingWhileRecordingForgetsTheClearedAdditions) {
    VariableSpace space;
    const std::string fresh = space.print();
    space.record_additions();
    add(space, Value("gone"), "m", "d");
    space.clear();
    EXPECT_TRUE(space.recording());
    add(space, Value("later"), "m", "d");
    add(space, Value(3, INTEGER), "math", "integer");
    space.undo_recorded();
    EXPECT_EQ(space.print(), fresh);
}

TEST(VariableSpacePools, EqualRealsShareOneValueAndNaNsComeLast) {
    VariableSpace space;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Value* negative_zero = add(space, Value(-0.0), "m", "r");
    Value* nan_value = add(space, Value(nan), "m", "r");
    Value* one = add(space, Value(1.0), "m", "r");
    Value* minus_two = add(space, Value(-2.0), "m", "r");
    Value* infinity = add(space, Value(std::numeric_limits<double>::infinity()), "m", "r");
    EXPECT_EQ(add(space, Value(0.0), "m", "r"), negative_zero);
    EXPECT_EQ(add(space, Value(-nan), "m", "r"), nan_value);
    EXPECT_EQ(values_of(space.get_real_space("m", "r")),
              (std::vector<Value*>{minus_two, negative_zero, one, infinity, nan_value}));
    EXPECT_TRUE(std::signbit(negative_zero->get_value_double())) << "the first one met is kept";
}

TEST(VariableSpacePools, AnIntegerSpaceFilesATruthValueUnderItsCode) {
    // get_integer reads the key with get_value_int, which a truth value answers with its code.
    VariableSpace space;
    const Value truth("true");
    const Value code(static_cast<std::int32_t>(TRUE), INTEGER);
    const Value other(static_cast<std::int32_t>(TRUE) + 1, INTEGER);
    bool created = false;
    Value* pooled = space.get_integer(&truth, "m", "i", created);
    EXPECT_EQ(space.get_integer(&code, "m", "i", created), pooled);
    Value* next = space.get_integer(&other, "m", "i", created);
    EXPECT_EQ(values_of(space.get_integer_space("m", "i")), (std::vector<Value*>{pooled, next}));
}

}  // namespace
}  // namespace Morvel
