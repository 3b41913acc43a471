// The math module: its relation list and printed form, the truth value of every test over bound
// arguments, and the messages for arguments that are not numbers.
#include "modules/Math.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "base/Exception.h"
#include "model/Fact.h"
#include "model/Relation.h"
#include "model/Value.h"
#include "reasoning/Result.h"

namespace Morvel {
namespace {

// An argument of a test case, built fresh for each case.
struct Arg {
    // Only the field that matches kind is read by make; the others keep their zero or empty
    // defaults, so one case list can mix integers, reals and text.
    enum Kind { INT, REAL_NUMBER, TEXT } kind;
    std::int32_t n = 0;
    double x = 0;
    std::string text;
};
// make builds this as a Value tagged INTEGER.
Arg I(std::int32_t n) {
    return {Arg::INT, n, 0, ""};
}
// make builds this with the double constructor of Value; the mixed cases below show that integers
// and reals can each stand where the other is expected in a numeric test.
Arg R(double x) {
    return {Arg::REAL_NUMBER, 0, x, ""};
}
// Classified like a token: literals, variables, strings, dates and truth values.
Arg T(const std::string& text) {
    return {Arg::TEXT, 0, 0, text};
}

// Returns a newly owned Value for each argument; TEXT breaks out of the switch to the string
// constructor at the end, which is also the path taken if kind held none of the three enumerators.
std::unique_ptr<Value> make(const Arg& arg) {
    switch (arg.kind) {
        case Arg::INT:
            return std::make_unique<Value>(arg.n, INTEGER);
        case Arg::REAL_NUMBER:
            return std::make_unique<Value>(arg.x);
        case Arg::TEXT:
            break;
    }
    return std::make_unique<Value>(arg.text);
}

// One call of a test: its name as Math knows it, its arguments in order, and the truth value
// runPlugin must return.
struct Case {
    const char* name;
    std::vector<Arg> args;
    logic_type expected;
};

// gtest builds a fresh fixture for each TEST_F, so a relation added by one test is not seen by
// another.
class MathTest : public ::testing::Test {
  protected:
    // Keeps every Value alive in owned for the whole runPlugin call and passes raw pointers in the
    // same order as args; the pointers are valid only during the call, and owned frees the Values
    // even if runPlugin throws.
    logic_type run(const std::string& name, const std::vector<Arg>& args) {
        std::vector<std::unique_ptr<Value>> owned;
        std::vector<Value*> values;
        for (const Arg& arg : args) {
            owned.push_back(make(arg));
            values.push_back(owned.back().get());
        }
        return math.runPlugin(name, values);
    }
    // Constructed with a null pointer; every test below runs with that.
    Math math{nullptr};
};

// Each test compares its first argument with its second. Example: lt(2, 2.5) reads 2 as 2.0, and
// 2.0 < 2.5 is true.
TEST_F(MathTest, ComparisonsReadIntegersAndRealsAsNumbers) {
    const Case cases[] = {
        {"lt", {I(3), I(3)}, f},
        {"lt", {I(2), I(3)}, t},
        {"ltR", {R(2.5), R(2.25)}, f},
        {"ltR", {R(-1.5), R(0.0)}, t},
        {"le", {I(3), I(3)}, t},
        {"le", {I(4), I(3)}, f},
        {"leR", {R(2.5), R(2.5)}, t},
        {"gt", {I(4), I(3)}, t},
        {"gt", {I(3), I(3)}, f},
        {"gtR", {R(0.5), R(0.25)}, t},
        {"ge", {I(3), I(3)}, t},
        {"ge", {I(3), I(4)}, f},
        {"geR", {R(-2.0), R(-1.0)}, f},
        // An integer takes part as a double.
        {"lt", {I(2), R(2.5)}, t},
        {"geR", {R(3.0), I(3)}, t},
    };
    for (const Case& test : cases) {
        // The name is streamed because many cases share one test name, so a failure can be traced
        // to its relation.
        EXPECT_EQ(run(test.name, test.args), test.expected) << test.name;
    }
}

// The cases show that eqS keeps the quotes and any trailing space as part of the text, and that
// eqL treats inconsistent and incons as the same truth value while unknown differs from both.
TEST_F(MathTest, EqualityTestsUseValueEquality) {
    const Case cases[] = {
        {"eq", {T("a"), T("a")}, t},
        {"eq", {T("a"), T("b")}, f},
        {"eqI", {I(3), I(3)}, t},
        {"eqI", {I(3), I(4)}, f},
        {"eqR", {R(0.5), R(0.5)}, t},
        // Values of different types are never equal, whatever the numbers.
        {"eqR", {I(3), R(3.0)}, f},
        {"eqS", {T("\"x\""), T("\"x\"")}, t},
        {"eqS", {T("\"x\""), T("\"x \"")}, f},
        {"eqD", {T("2020-01-01"), T("2020-01-01")}, t},
        {"eqD", {T("2020-01-01"), T("2020-01-02")}, f},
        {"eqDT", {T("2020-01-01 10:00"), T("2020-01-01 10:00")}, t},
        {"eqDT", {T("2020-01-01 10:00"), T("2020-01-01 10:01")}, f},
        {"eqL", {T("true"), T("true")}, t},
        {"eqL", {T("unknown"), T("incons")}, f},
        {"eqL", {T("inconsistent"), T("incons")}, t},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(run(test.name, test.args), test.expected) << test.name;
    }
}

// sum(a, b, c) is true only when a + b equals c exactly. quotient uses real division, so
// quotient(7, 2, 3.5) is true. A zero divisor, negative zero included, gives u whatever the third
// argument is, even for 0/0.
TEST_F(MathTest, ArithmeticIsExactInDoublePrecision) {
    const Case cases[] = {
        {"sum", {I(2), I(3), I(5)}, t},
        {"sum", {I(2), I(3), I(6)}, f},
        {"sumR", {R(0.5), R(0.25), R(0.75)}, t},
        // 0.1 + 0.2 is not the double 0.3: no tolerance.
        {"sumR", {R(0.1), R(0.2), R(0.3)}, f},
        {"product", {I(4), I(5), I(20)}, t},
        {"product", {I(4), I(5), I(21)}, f},
        {"productR", {R(0.5), R(4.0), R(2.0)}, t},
        // Real division, also of integers.
        {"quotient", {I(7), I(2), R(3.5)}, t},
        {"quotient", {I(7), I(2), R(3.0)}, f},
        {"quotientR", {R(1.0), R(4.0), R(0.25)}, t},
        {"quotient", {I(1), I(0), R(0.0)}, u},
        {"quotient", {I(1), I(0), R(1.0)}, u},
        {"quotient", {I(0), I(0), R(0.0)}, u},
        {"quotientR", {R(1.0), R(-0.0), R(0.0)}, u},
        {"min", {I(3), I(5), I(3)}, t},
        {"min", {I(3), I(5), I(5)}, f},
        {"minR", {R(2.5), R(1.5), R(1.5)}, t},
        {"max", {I(3), I(5), I(5)}, t},
        {"max", {I(3), I(5), I(3)}, f},
        {"maxR", {R(2.5), R(1.5), R(1.5)}, f},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(run(test.name, test.args), test.expected) << test.name;
    }
}

// round(x, d, y) compares x rounded to d decimal places with y; a negative d rounds to tens or
// hundreds. Example: 1250 with d = -2 is 12.5 hundreds, which rounds away from zero to 13, giving
// 1300.
TEST_F(MathTest, RoundTakesHalvesAwayFromZero) {
    const Case cases[] = {
        {"round", {R(2.5), I(0), R(3.0)}, t},
        {"round", {R(2.5), I(0), R(2.0)}, f},
        {"round", {R(-2.5), I(0), R(-3.0)}, t},
        {"round", {R(3.5), I(0), R(4.0)}, t},
        {"round", {R(3.14159), I(2), R(3.14)}, t},
        {"round", {R(1234.0), I(-2), R(1200.0)}, t},
        {"round", {R(1250.0), I(-2), R(1300.0)}, t},
        // Ten to the power -400 underflows to zero: nothing can be said.
        {"round", {R(1.0), I(-400), R(0.0)}, u},
        {"round", {R(1.0), I(-400), R(1.0)}, u},
    };
    for (const Case& test : cases) {
        // One test name covers every case here, so the value and the digit count are streamed to
        // tell the cases apart.
        EXPECT_EQ(run(test.name, test.args), test.expected)
            << test.name << " " << test.args[0].x << " " << test.args[1].n;
    }
}

// The single argument is a truth word, and its own truth value is the result, so inconsistent
// yields i.
TEST_F(MathTest, LogicValueIsTheArgumentItself) {
    EXPECT_EQ(run("logic_value", {T("true")}), t);
    EXPECT_EQ(run("logic_value", {T("false")}), f);
    EXPECT_EQ(run("logic_value", {T("unknown")}), u);
    EXPECT_EQ(run("logic_value", {T("inconsistent")}), i);
}

// An unknown name gives u instead of throwing, and so does the empty name with no arguments.
TEST_F(MathTest, NameOfNoTestIsUnknown) {
    EXPECT_EQ(run("nosuch", {I(1), I(2), I(3)}), u);
    EXPECT_EQ(run("", {}), u);
}

// Each message ends with the kind that the text was classified as: X is a variable, a is a literal
// and unknown is a logic value. logic_value given a literal raises the integer message instead of
// the numeric one.
TEST_F(MathTest, NonNumericArgumentsRaiseTheValueMessages) {
    EXPECT_EQ(thrown_message([&] {
                  run("lt", {T("X"), I(3)});
              }),
              "Trying to get numeric value from nonnumeric variable(variable)\n");
    EXPECT_EQ(thrown_message([&] {
                  run("sum", {I(1), T("a"), I(3)});
              }),
              "Trying to get numeric value from nonnumeric variable(literal)\n");
    EXPECT_EQ(thrown_message([&] {
                  run("round", {R(1.0), T("unknown"), R(1.0)});
              }),
              "Trying to get numeric value from nonnumeric variable(logic)\n");
    EXPECT_EQ(thrown_message([&] { run("logic_value", {T("a")}); }),
              "trying to get integer value from noninteger variable(literal)\n");
    // The unknown truth constant, which fills rows where a variable has no value, is no number.
    std::vector<Value*> unbound{Result::dummy_plug(), Result::dummy_plug()};
    // geR throws here instead of answering u, so an unbound row cannot be silently compared.
    EXPECT_EQ(thrown_message([&] { math.runPlugin("geR", unbound); }),
              "Trying to get numeric value from nonnumeric variable(logic)\n");
}

// A literal with no variables comes back as a single zero-arity row carrying the truth value of
// the test, with no variable names.
TEST_F(MathTest, AskForResultIsOneClosedRow) {
    struct Ask {
        const char* relation;
        std::vector<Arg> args;
        logic_type expected;
    };
    const Ask asks[] = {
        {"le", {I(1), I(2)}, t},
        {"quotient", {I(1), I(0), R(2.0)}, u},
        {"logic_value", {T("inconsistent")}, i},
        // Variables are not bound here: eq compares them as values.
        {"eq", {T("X"), T("a")}, f},
    };
    for (const Ask& ask : asks) {
        auto* args = new std::vector<Value*>();
        for (const Arg& arg : ask.args) args->push_back(make(arg).release());
        Fact literal("math", ask.relation, args, true, false);
        const Result result = math.ask_for_result(&literal);
        EXPECT_TRUE(result.get_variable_names().empty()) << ask.relation;
        // ASSERT ends the whole test, not only this case, when the row count is wrong; this keeps
        // get_first_logic_value from being read on an empty valuation.
        ASSERT_EQ(result.get_valuation().size(), 1u) << ask.relation;
        EXPECT_EQ(result.get_valuation().arity(), 0u) << ask.relation;
        EXPECT_EQ(result.get_valuation().get_first_logic_value(), ask.expected) << ask.relation;
    }
}

// print lists the relations in declaration order. Each line is a tab, the name, then the parameter
// types joined by comma and space inside parentheses, then a period and a newline, so rows must
// keep the module's order.
TEST_F(MathTest, RelationsAndPrintedForm) {
    EXPECT_EQ(math.get_name(), "math");
    EXPECT_EQ(math.get_module_type(), 1);
    const char* const rows[][2] = {
        {"lt", "integer, integer"},
        {"ltR", "real, real"},
        {"le", "integer, integer"},
        {"leR", "real, real"},
        {"gt", "integer, integer"},
        {"gtR", "real, real"},
        {"ge", "integer, integer"},
        {"geR", "real, real"},
        {"eq", "literal, literal"},
        {"eqR", "real, real"},
        {"eqI", "integer, integer"},
        {"eqS", "string, string"},
        {"eqD", "date, date"},
        {"eqDT", "date_time, date_time"},
        {"eqL", "logic, logic"},
        {"sum", "integer, integer, integer"},
        {"sumR", "real, real, real"},
        {"product", "integer, integer, integer"},
        {"productR", "real, real, real"},
        {"quotient", "integer, integer, real"},
        {"quotientR", "real, real, real"},
        {"min", "integer, integer, integer"},
        {"minR", "real, real, real"},
        {"max", "integer, integer, integer"},
        {"maxR", "real, real, real"},
        {"round", "real, integer, real"},
        {"logic_value", "logic"},
    };
    std::string expected = "module math:\nrelations:\n";
    // Example: the round row becomes a tab followed by round(real, integer, real). and a newline.
    for (const auto& row : rows) expected += std::string("\t") + row[0] + "(" + row[1] + ").\n";
    expected += "end.\n";
    EXPECT_EQ(math.print(), expected);

    // 27 is the number of rows above, so print shows every relation the module holds.
    ASSERT_EQ(math.get_relations()->size(), 27u);
    for (const Relation* relation : *math.get_relations()) {
        EXPECT_EQ(relation->get_module(), "math") << relation->get_name();
    }
    // The second parameter of round, the number of digits, is typed INTEGER.
    EXPECT_EQ(math.get_relation("round")->get_params()->at(1)->get_type(), INTEGER);
    // Looking up an absent relation throws, and the message names both the relation and the
    // module.
    EXPECT_EQ(thrown_message([&] { math.get_relation("nosuch"); }),
              "There is no relation nosuch in module math!\n");
}

// Of REAL to DATE_TIME, LOGIC LOGIC, only REAL and the two LOGIC words produce parameters. to and
// DATE_TIME add nothing, and commas and spaces both separate words. A relation added after
// construction still belongs to math.
TEST_F(MathTest, SignatureWordsOtherThanTypeKeywordsAreSkipped) {
    math.add_relation("mixed", "REAL to DATE_TIME, LOGIC LOGIC");
    Relation* relation = math.get_relation("mixed");
    EXPECT_EQ(relation->print(), "mixed(real, logic, logic).");
    EXPECT_EQ(relation->get_module(), "math");
}

}  // namespace
}  // namespace Morvel
