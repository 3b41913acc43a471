// Tokens, token values and locations produced by the scanner.
#include "frontend/Scanner.h"

#include <gtest/gtest.h>

#include <time.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Morvel {
namespace {

struct Token {
    std::string name;
    std::string value;  // the token value printed with its type, or empty
    unsigned line;
    unsigned column;
};

std::vector<Token> scan(const std::string& text) {
    std::istringstream in(text);
    Scanner scanner(&in, nullptr);
    std::vector<Token> tokens;
    for (;;) {
        LineParser::semantic_type value;
        value.value = nullptr;
        LineParser::location_type where;
        const int code = scanner.yylex(&value, &where);
        // Declared tokens take consecutive codes from 258; symbol kinds count from 3 for them.
        const auto kind = static_cast<LineParser::symbol_kind_type>(code == 0 ? 0 : code - 255);
        tokens.push_back({LineParser::symbol_name(kind),
                          value.value ? value.value->print(true) : "", where.begin.line,
                          where.begin.column});
        if (code == 0) break;
    }
    toDelete.clear();
    return tokens;
}

std::string names(const std::string& text) {
    std::string joined;
    for (const Token& token : scan(text)) joined += (joined.empty() ? "" : " ") + token.name;
    return joined;
}

TEST(Scanner, TokenSequences) {
    const std::pair<const char*, const char*> cases[] = {
        {"module m", "MODULE ID $end"},
        {"Module modules modulesx", "VARIABLE MODULES ID $end"},
        {"inconsistent_when inconsitent_when", "ID INCONSISTENT_WHEN $end"},
        {"p(X)-q", "ID OPEN_PARENTHESIS VARIABLE CLOSE_PARENTHESIS MINUS ID $end"},
        {"p-q __x _", "ID ID INVALID $end"},
        {"-5 - 5 -x", "INTEGER MINUS INTEGER MINUS ID $end"},
        {"12-12-1999 12:30", "DATE_TIME $end"},
        {"12-20-1999", "INTEGER INTEGER INTEGER $end"},
        {"31-12-2099 9:30", "DATE INTEGER COLON INTEGER $end"},
        {"007 00.5 0. .5", "INTEGER INTEGER INTEGER INTEGER REAL REAL DOT INTEGER $end"},
        {"1-1-1", "INTEGER INTEGER INTEGER $end"},
        {";;; <> #truex", "SEMICOLON SEQUENTIAL LT GT SHARP_TRUE ID $end"},
        {":- || -> => == != >= <=", "IMPL PARALLEL ARROW IF_ARROW EQ NEQ GTE LTE $end"},
        {"Bel BEL Belx", "BEL VARIABLE VARIABLE $end"},
        {"true incons unknownx", "LOGIC LOGIC ID $end"},
        {"exit quit help.", "EXIT EXIT HELP DOT $end"},
        {"help. // note", "HELP DOT DIVIDE DIVIDE ID $end"},
        {"help. // note\nhelp", "HELP DOT HELP $end"},
        {"help.\r", "HELP DOT INVALID $end"},
        {"help.\r\nhelp", "HELP DOT HELP $end"},
        {" \t ", "$end"},
        {"\"unterminated", "$end"},
        {"# $ \xc3", "INVALID INVALID INVALID $end"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(names(text), expected) << text;
}

TEST(Scanner, TokenValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"x1", "x1 (literal)"},
        {"X-1", "X-1 (variable)"},
        {"-12", "-12 (integer)"},
        {"-12.", "-12 (real)"},
        {"1.5", "1.5 (real)"},
        {"incons", "inconsistent (logic)"},
        {"\"a\\\"b\"", "\"a\\\"b\" (string)"},
        {"31-12-2099", "31-12-2099 (date)"},
        {"31-12-2099 23:59", "31-12-2099 23:59 (date_time)"},
        // Integers beyond 32 bits saturate.
        {"99999999999", "2147483647 (integer)"},
        {"-99999999999", "-2147483648 (integer)"},
        {"2147483647", "2147483647 (integer)"},
        {"-2147483648", "-2147483648 (integer)"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(scan(text).front().value, expected) << text;
}

TEST(Scanner, Locations) {
    // Columns count from 0; a string reports its closing quote; end of input reports the last
    // text matched, blanks included.
    auto tokens = scan("print x.");
    EXPECT_EQ(tokens[1].column, 6u);
    tokens = scan("print \"a\\\"b\".");
    EXPECT_EQ(tokens[1].name, "STRING");
    EXPECT_EQ(tokens[1].column, 11u);
    tokens = scan("print x ");
    EXPECT_EQ(tokens.back().column, 7u);
    tokens = scan("import \"x.");
    EXPECT_EQ(tokens.back().column, 9u);
    tokens = scan("a\n  b\r\n\"x\ny\" c");
    EXPECT_EQ(tokens[1].line, 2u);
    EXPECT_EQ(tokens[1].column, 2u);
    EXPECT_EQ(tokens[2].line, 4u);  // the closing quote of a string spanning lines 3 and 4
    EXPECT_EQ(tokens[3].line, 4u);
}

// The processor time this thread spends on the work, the least of three runs.
double cpu_seconds_of(const std::function<void()>& work) {
    double least = 0;
    for (int run = 0; run < 3; ++run) {
        timespec start{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        work();
        timespec end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                               static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
        if (run == 0 || seconds < least) least = seconds;
    }
    return least;
}

TEST(Scanner, LongTokensScanInLinearTime) {
    // A token longer than the read buffer must not be re-scanned once per small read: a token
    // eight times as long takes about eight times the processor time, where re-scanning would
    // take sixty-four times. The bound leaves room for a noisy machine, and a little more for
    // runs too short to measure well.
    const std::function<std::string(std::size_t)> tokens_of_length[] = {
        [](std::size_t length) { return std::string(length, 'a'); },
        [](std::size_t length) { return "X" + std::string(length - 1, 'y'); },
        [](std::size_t length) { return "\"" + std::string(length - 2, 's') + "\""; },
    };
    constexpr std::size_t SHORT = 1 << 17;
    for (const auto& token_of_length : tokens_of_length) {
        double seconds[2] = {0, 0};
        for (const std::size_t length : {SHORT, 8 * SHORT}) {
            const std::string line = token_of_length(length);
            std::vector<Token> tokens;
            seconds[length == SHORT ? 0 : 1] = cpu_seconds_of([&] { tokens = scan(line); });
            ASSERT_EQ(tokens.size(), 2u);
            // The whole text is one value.
            EXPECT_EQ(tokens.front().value.find(" ("), line.size());
        }
        EXPECT_LT(seconds[1], 24 * seconds[0] + 0.02) << token_of_length(4);
    }
}

}  // namespace
}  // namespace Morvel
