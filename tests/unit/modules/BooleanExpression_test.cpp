// When-conditions of groups: the postfix entries the grammar builds (grouping and the order of the
// three sections) and their evaluation over the four counts, overflow included.
#include "modules/BooleanExpression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/Output.h"
#include "frontend/Parser.h"
#include "frontend/Program.h"
#include "modules/ModuleGroup.h"
#include "shell/Application.h"

namespace Morvel {
namespace {

// The int32 limits used by the overflow cases.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// A condition written as postfix words: integers, the counts "#t", "#f", "#i", "#u", "#all",
// the operators "&", "|", "+", "-", "*", "/" and the comparisons "==", "!=", ">", ">=", "<", "<=".
BooleanExpression postfix(const std::string& words) {
    // Each word's index in these tables is its code: "&" is 0 up to "/" at 5, and "==" is 0 up to
    // "<=" at 5. So "-" is operator 3 and "!=" is comparison 1, as the grammar test expects.
    static const char* const operators[] = {"&", "|", "+", "-", "*", "/"};
    static const char* const comparisons[] = {"==", "!=", ">", ">=", "<", "<="};
    BooleanExpression expression;
    std::istringstream in(words);
    std::string word;
    while (in >> word) {
        bool done = false;
        // Each word is checked against both tables at the same index, and the loop stops at the
        // first match. The two tables share no word.
        for (int code = 0; code < 6 && !done; ++code) {
            if (word == operators[code]) {
                expression.add_element(BOOL_OPERATOR, code);
                done = true;
            } else if (word == comparisons[code]) {
                expression.add_element(BOOL_COMPARISON, code);
                done = true;
            }
        }
        if (done) continue;
        if (word == "#t") {
            expression.add_element(BOOL_TRUE_COUNT, 0);
        } else if (word == "#f") {
            expression.add_element(BOOL_FALSE_COUNT, 0);
        } else if (word == "#i") {
            expression.add_element(BOOL_INCONSISTENT_COUNT, 0);
        } else if (word == "#u") {
            expression.add_element(BOOL_UNKNOWN_COUNT, 0);
        } else if (word == "#all") {
            expression.add_element(BOOL_ALL, 0);
        } else {
            // Any other word is read by std::stoll, so "-42" is one number entry and a word that
            // is not a number throws.
            expression.add_element(BOOL_NUMBER, static_cast<data_type>(std::stoll(word)));
        }
    }
    return expression;
}

// The entries as postfix words, the inverse of postfix(); a count entry whose data is not 0 shows
// its data.
std::string words(const BooleanExpression& expression) {
    static const char* const operators[] = {"&", "|", "+", "-", "*", "/"};
    static const char* const comparisons[] = {"==", "!=", ">", ">=", "<", "<="};
    // The default branch indexes this table by the entry's type, so count entries are taken to
    // have type codes 1 to 5 in this order.
    static const char* const counts[] = {"", "#t", "#f", "#i", "#u", "#all"};
    std::string text;
    for (const bool_elem& element : expression.get_elements()) {
        if (!text.empty()) text += " ";
        switch (element.type) {
            case BOOL_NUMBER:
                text += std::to_string(element.data);
                break;
            case BOOL_OPERATOR:
            case BOOL_COMPARISON: {
                const char* const* names = element.type == BOOL_OPERATOR ? operators : comparisons;
                // An operator or comparison code outside 0 to 5 prints as "?op" instead of reading
                // past the table.
                text += element.data >= 0 && element.data < 6 ? names[element.data] : "?op";
                break;
            }
            default:
                text += counts[element.type];
                if (element.data != 0) text += "(" + std::to_string(element.data) + ")";
        }
    }
    return text;
}

// A program parsed (not checked) whose first module is a group.
class ParsedGroup {
  public:
    // Parses the text with output and errors sent to the two string streams. group_ is set only
    // when a program with at least one module came back; the dynamic_cast gives null if the first
    // module is not a group.
    explicit ParsedGroup(const std::string& text) {
        std::istringstream in(text);
        Output output(&out_, &err_);
        Parser parser(&output, &in, nullptr);
        line_ = parser.parse();
        if (line_ && line_->program != nullptr && !line_->program->get_modules()->empty()) {
            group_ = dynamic_cast<ModuleGroup*>(line_->program->get_modules()->front());
        }
    }
    // line_ owns the parser_line, and discard_program frees the program it points to.
    ~ParsedGroup() {
        if (line_) discard_program(line_->program);
    }
    // Copying is deleted because a copy would free the same program a second time.
    ParsedGroup(const ParsedGroup&) = delete;
    ParsedGroup& operator=(const ParsedGroup&) = delete;

    ModuleGroup* group() const { return group_; }
    std::string errors() const { return err_.str(); }

  private:
    std::ostringstream out_, err_;
    std::unique_ptr<parser_line> line_;
    ModuleGroup* group_ = nullptr;
};

// Puts the when-section between the relations and the members. An empty section gives a group with
// no conditions.
std::string group_with(const std::string& when_info) {
    return "group g: relations: p(integer). " + when_info + " members: m. end.";
}

// The entries of a true-when condition as the grammar builds them, or the syntax error.
std::string true_when_words(const std::string& condition) {
    ParsedGroup parsed(group_with("true_when: " + condition));
    // A failed parse returns the error text as the result, so a failing expectation shows why the
    // condition was rejected.
    if (parsed.group() == nullptr) return "not parsed: " + parsed.errors();
    const BooleanExpression* when = parsed.group()->get_true_when();
    return when == nullptr ? "<none>" : words(*when);
}

TEST(BooleanExpressionGrammar, GroupingOfOperators) {
    // For example, "#all - #true - 1" becomes "#all #t 1 - -", which is #all - (#true - 1).
    // Likewise "#true * 2 + 1" becomes #true * (2 + 1).
    const std::pair<const char*, const char*> cases[] = {
        {"#true >= 1", "#t 1 >="},
        // Every two-operand form groups to the right.
        {"#all - #true - 1 > 0", "#all #t 1 - - 0 >"},
        {"#all / #true / 2 > 0", "#all #t 2 / / 0 >"},
        // "+" and "-" bind tighter than "*" and "/".
        {"#true + #false * 2 == 4", "#t #f + 2 * 4 =="},
        {"#true * 2 + 1 == 3", "#t 2 1 + * 3 =="},
        {"#true / #false - 1 < 2", "#t #f 1 - / 2 <"},
        // Both sides of a comparison are arithmetic.
        {"#inconsistent + 1 != #unknown * #all", "#i 1 + #u #all * !="},
        {"2 <= #false", "2 #f <="},
        // "|" binds tighter than "&".
        {"#true > 0 & #false > 0 | #unknown > 0", "#t 0 > #f 0 > #u 0 > | &"},
        {"#true > 0 | #false > 0 & #unknown > 0", "#t 0 > #f 0 > | #u 0 > &"},
        {"#true > 0 & #false > 0 & #unknown > 0", "#t 0 > #f 0 > #u 0 > & &"},
        // Parentheses enclose conditions.
        {"(#true > 0 & #false > 0) | #all == 3", "#t 0 > #f 0 > & #all 3 == |"},
        {"((#true == 1))", "#t 1 =="},
    };
    for (const auto& [condition, expected] : cases) {
        EXPECT_EQ(true_when_words(condition), expected) << condition;
    }
}

TEST(BooleanExpressionGrammar, EntriesCarryTheirCodes) {
    ParsedGroup parsed(group_with("true_when: #unknown - 7 != #all"));
    ASSERT_NE(parsed.group(), nullptr) << parsed.errors();
    const BooleanExpression* when = parsed.group()->get_true_when();
    ASSERT_NE(when, nullptr);
    const auto& entries = when->get_elements();
    // Five entries: the count, the number 7, "-" (operator 3), #all, and "!=" (comparison 1).
    // Count entries carry data 0.
    ASSERT_EQ(entries.size(), 5u);
    const bool_elem expected[] = {
        {BOOL_UNKNOWN_COUNT, 0}, {BOOL_NUMBER, 7},     {BOOL_OPERATOR, 3},
        {BOOL_ALL, 0},           {BOOL_COMPARISON, 1},
    };
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k].type, expected[k].type) << k;
        EXPECT_EQ(entries[k].data, expected[k].data) << k;
    }
}

TEST(BooleanExpressionGrammar, ThreeSectionsReachTheirConditions) {
    // All three sections in their required order, each reaching its own getter.
    ParsedGroup all(
        group_with("inconsitent_when: #inconsistent > 0 true_when: #true > 1 "
                   "false_when: #false > 2"));
    ASSERT_NE(all.group(), nullptr) << all.errors();
    ASSERT_NE(all.group()->get_inconsistent_when(), nullptr);
    ASSERT_NE(all.group()->get_true_when(), nullptr);
    ASSERT_NE(all.group()->get_false_when(), nullptr);
    EXPECT_EQ(words(*all.group()->get_inconsistent_when()), "#i 0 >");
    EXPECT_EQ(words(*all.group()->get_true_when()), "#t 1 >");
    EXPECT_EQ(words(*all.group()->get_false_when()), "#f 2 >");

    ParsedGroup only_false(group_with("false_when: #false == #all"));
    ASSERT_NE(only_false.group(), nullptr) << only_false.errors();
    // An absent section leaves its getter null rather than giving an empty expression.
    EXPECT_EQ(only_false.group()->get_inconsistent_when(), nullptr);
    EXPECT_EQ(only_false.group()->get_true_when(), nullptr);
    ASSERT_NE(only_false.group()->get_false_when(), nullptr);
    EXPECT_EQ(words(*only_false.group()->get_false_when()), "#f #all ==");

    ParsedGroup none(group_with(""));
    ASSERT_NE(none.group(), nullptr) << none.errors();
    EXPECT_EQ(none.group()->get_inconsistent_when(), nullptr);
    EXPECT_EQ(none.group()->get_true_when(), nullptr);
    EXPECT_EQ(none.group()->get_false_when(), nullptr);
}

TEST(BooleanExpressionGrammar, RejectedConditions) {
    const char* const cases[] = {
        // "-1" is one negative integer token, not a minus and a number.
        "true_when: #true -1 > 0",
        // Parentheses cannot enclose arithmetic.
        "true_when: (#true + 1) > 0",
        // "&" and "|" combine comparisons, not counts.
        "true_when: #true & #false",
        // A condition is a comparison, not a bare count.
        "true_when: #true",
        // The sections come as inconsistent-when, true-when, false-when.
        "true_when: #true > 0 inconsitent_when: #false > 0",
        "false_when: #false > 0 true_when: #true > 0",
    };
    for (const char* when_info : cases) {
        ParsedGroup parsed(group_with(when_info));
        // Each rejected text must leave no group and must report a syntax error.
        EXPECT_EQ(parsed.group(), nullptr) << when_info;
        EXPECT_NE(parsed.errors().find("syntax error"), std::string::npos) << when_info;
    }
    // With a space after the minus, the same kind of condition parses, which shows that the
    // rejection above comes from the "-1" token.
    ParsedGroup accepted(group_with("true_when: #true - 1 > 0"));
    EXPECT_NE(accepted.group(), nullptr) << accepted.errors();
}

struct Counts {
    // The fields follow the argument order of calculate.
    std::int32_t inconsistent, true_count, false_count, unknown;
};

struct Case {
    const char* postfix;
    Counts counts;
    std::int32_t expected;
};

// Builds the expression from postfix words and evaluates it over the four counts.
std::int32_t run(const Case& test) {
    return postfix(test.postfix)
        .calculate(test.counts.inconsistent, test.counts.true_count, test.counts.false_count,
                   test.counts.unknown);
}

TEST(BooleanExpressionCalculate, CountsComeInTheirArgumentOrder) {
    // Arguments: inconsistent, true, false, unknown.
    const Counts counts{1, 20, 300, 4000};
    const Case cases[] = {
        {"#i", counts, 1},    {"#t", counts, 20},         {"#f", counts, 300},
        {"#u", counts, 4000}, {"#all", counts, 4321},     {"42", counts, 42},
        {"-42", counts, -42}, {"#all #u -", counts, 321},
    };
    for (const Case& test : cases) EXPECT_EQ(run(test), test.expected) << test.postfix;
}

TEST(BooleanExpressionCalculate, OperatorsAndComparisons) {
    const Counts none{0, 0, 0, 0};
    // For "&" both operands must be above zero, and for "|" at least one must be. "4 -3 |" gives 1
    // because 4 > 0, while "0 -3 |" gives 0.
    const Case cases[] = {
        // "&" and "|" ask for positive operands; zero and negative do not count.
        {"2 3 &", none, 1},
        {"2 0 &", none, 0},
        {"0 2 &", none, 0},
        {"-1 5 &", none, 0},
        {"5 -1 &", none, 0},
        {"7 9 |", none, 1},
        {"0 4 |", none, 1},
        {"4 -3 |", none, 1},
        {"0 -3 |", none, 0},
        {"-1 -1 |", none, 0},
        {"0 0 |", none, 0},
        // The left operand is the one pushed first.
        {"3 4 +", none, 7},
        {"7 2 -", none, 5},
        {"2 7 -", none, -5},
        {"-3 4 *", none, -12},
        // Division truncates toward zero; a zero divisor gives 0.
        {"7 2 /", none, 3},
        {"-7 2 /", none, -3},
        {"7 -2 /", none, -3},
        {"-7 -2 /", none, 3},
        {"2 7 /", none, 0},
        {"5 0 /", none, 0},
        {"-5 0 /", none, 0},
        {"0 0 /", none, 0},
        // Comparisons give 1 or 0.
        {"3 3 ==", none, 1},
        {"3 4 ==", none, 0},
        {"3 4 !=", none, 1},
        {"4 4 !=", none, 0},
        {"4 3 >", none, 1},
        {"3 3 >", none, 0},
        {"3 3 >=", none, 1},
        {"2 3 >=", none, 0},
        {"3 4 <", none, 1},
        {"4 4 <", none, 0},
        {"4 4 <=", none, 1},
        {"5 4 <=", none, 0},
        {"-1 0 <", none, 1},
        // The answer is what is on top of the stack at the end.
        {"1 2", none, 2},
    };
    for (const Case& test : cases) EXPECT_EQ(run(test), test.expected) << test.postfix;
}

TEST(BooleanExpressionCalculate, NestedConditionsOverCounts) {
    // One member true, one false, one silent.
    const Counts mixed{0, 1, 1, 1};
    // Worked example: in "#t 0 > #f 0 > #u 5 > | &", 1 > 0 gives 1, 1 > 0 gives 1 and 1 > 5 gives
    // 0. The "|" of the last two is 1, and the "&" with the first is 1.
    const Case cases[] = {
        {"#all #t 1 - - 3 ==", mixed, 1},  // #all - (#true - 1) is 3
        {"#t #f + 2 * 4 ==", mixed, 1},    // (#true + #false) * 2 is 4
        {"#t #f >", mixed, 0},
        {"#t 1 >=", mixed, 1},
        {"#t 0 > #f 0 > &", mixed, 1},
        {"#t 0 > #i 0 > &", mixed, 0},
        {"#i 0 > #u 1 == |", mixed, 1},
        {"#t 0 > #f 0 > #u 5 > | &", mixed, 1},
        {"#t 5 > #f 0 > | #u 5 > &", mixed, 0},
    };
    for (const Case& test : cases) EXPECT_EQ(run(test), test.expected) << test.postfix;
}

// Overflow wraps around modulo 2^32 and the smallest integer divided by -1 is itself; nothing of
// it may be undefined (the suite runs under the undefined-behaviour sanitizer).
TEST(BooleanExpressionCalculate, OverflowWrapsAround) {
    const Counts none{0, 0, 0, 0};
    // Worked examples: 65536 * 65536 = 2^32 wraps to 0, and 2147483647 * 2 = 2^32 - 2 wraps to -2.
    // Four counts of kMax sum to 2^33 - 4, which is -4 modulo 2^32.
    const Case cases[] = {
        {"2147483647 1 +", none, kMin},
        {"-2147483648 -1 +", none, kMax},
        {"-2147483648 1 -", none, kMax},
        {"2147483647 -1 -", none, kMin},
        {"0 -2147483648 -", none, kMin},
        {"-2147483648 -1 *", none, kMin},
        {"-1 -2147483648 *", none, kMin},
        {"65536 65536 *", none, 0},
        {"2147483647 2 *", none, -2},
        {"-2147483648 -1 /", none, kMin},
        {"-2147483648 1 /", none, kMin},
        {"-2147483648 2 /", none, -1073741824},
        {"-2147483648 0 /", none, 0},
        // A wrapped value then compares like any other.
        {"2147483647 1 + 0 <", none, 1},
        // The sum of the four counts wraps as well.
        {"#all", {kMax, 1, 0, 0}, kMin},
        {"#all", {kMax, kMax, kMax, kMax}, -4},
        {"#t #f +", {0, kMax, kMax, 0}, -2},
    };
    // Each case is checked independently, so one failure does not hide the others.
    for (const Case& test : cases) EXPECT_EQ(run(test), test.expected) << test.postfix;
}

TEST(BooleanExpressionCalculate, ParsedConditionsOverCounts) {
    struct Parsed {
        const char* condition;
        Counts counts;
        std::int32_t expected;
    };
    // The same conditions as the postfix cases, now built by the grammar. "#true / #false == 0"
    // with true 3 and false 0 divides by zero, gets 0, and so compares true.
    const Parsed cases[] = {
        {"#all - #true - 1 == 3", {0, 1, 1, 1}, 1},
        {"#all - #true - 1 == 1", {0, 1, 1, 1}, 0},
        {"#true + #false * 2 == 4", {0, 1, 1, 1}, 1},
        {"#true > #false", {0, 1, 1, 1}, 0},
        {"#true >= 1", {0, 1, 1, 1}, 1},
        {"#inconsistent == 2 & #unknown == 0", {2, 0, 0, 0}, 1},
        {"#inconsistent == 2 & #unknown == 0", {2, 0, 0, 1}, 0},
        {"#true / #false == 0 | #false == 0", {0, 3, 0, 0}, 1},
        {"#true / #false == 0", {0, 3, 0, 0}, 1},
        {"#all == 4", {1, 1, 1, 1}, 1},
    };
    for (const Parsed& test : cases) {
        // The condition goes through the full grammar, so this checks parsing and evaluation
        // together.
        ParsedGroup parsed(group_with(std::string("true_when: ") + test.condition));
        ASSERT_NE(parsed.group(), nullptr) << test.condition << ": " << parsed.errors();
        const BooleanExpression* when = parsed.group()->get_true_when();
        ASSERT_NE(when, nullptr) << test.condition;
        EXPECT_EQ(when->calculate(test.counts.inconsistent, test.counts.true_count,
                                  test.counts.false_count, test.counts.unknown),
                  test.expected)
            << test.condition;
    }
}

TEST(BooleanExpressionCalculate, CopiesAndAppendsKeepEntryOrder) {
    BooleanExpression left = postfix("#t");
    const BooleanExpression right = postfix("#f 1 -");
    // Appends the entries of right after those of left, which gives "#t #f 1 -". The
    // multiplication added next makes the expression #true * (#false - 1).
    left.add_boolean_expression(right);
    left.add_element(BOOL_OPERATOR, 4);
    EXPECT_EQ(words(left), "#t #f 1 - *");
    // The copy is taken before 9 is added to left, so it keeps the four words and the operator.
    const BooleanExpression copy(left);
    left.add_element(BOOL_NUMBER, 9);
    EXPECT_EQ(words(copy), "#t #f 1 - *");
    // With true 3 and false 5, the copy computes 3 * (5 - 1) = 12.
    EXPECT_EQ(copy.calculate(0, 3, 5, 0), 12);
    // Appending copied right's entries and left right itself unchanged.
    EXPECT_EQ(words(right), "#f 1 -");
}

}  // namespace
}  // namespace Morvel
