// Long chains and deep nesting in files: chains are built in time linear in their length, and
// input nested deeper than any expression may be is refused as soon as it is read.
#include <gtest/gtest.h>

#include <string>

#include "Session.h"

namespace Morvel {
namespace {

using testing::run_session;
using testing::SessionOutput;

const char* const WORLD =
    "module m:\n domains:\n  literal d.\n relations:\n  p(d).\n facts:\n  p(a).\nend.\n";

std::string repeated(const std::string& part, const std::string& separator, int count) {
    std::string text;
    text.reserve((part.size() + separator.size()) * count);
    for (int i = 0; i < count; ++i) {
        if (i > 0) text += separator;
        text += part;
    }
    return text;
}

SessionOutput import_program(const std::string& program) {
    return run_session("import \"long.vsk\".\n", {{"long.vsk", program}});
}

// The bounds, in processor time (other processes do not count), are far above what linear work
// takes, even under sanitizers, and far below what work growing with the square of the length
// would take.
constexpr double BOUND_SECONDS = 30;

TEST(LongInput, ChainsOfEveryKindLoad) {
    const int length = 90000;
    const std::string group_head =
        std::string(WORLD) + "group g:\n relations:\n  p(literal).\n true_when: ";
    const std::string group_tail = "\n members:\n  m.\nend.\n";
    const std::string cases[] = {
        group_head + repeated("#true > 0", " & ", length) + group_tail,
        group_head + repeated("#true > 0", " | ", length) + group_tail,
        group_head + repeated("#true", " + ", length) + " > 0" + group_tail,
        group_head + repeated("#true", " * ", length) + " > 0" + group_tail,
        "action a():\nend.\naction c():\n composite:\n  " + repeated("a()", " ; ", length) +
            "\nend.\n",
        "action a():\nend.\naction c():\n composite:\n  " + repeated("a()", " || ", length) +
            "\nend.\n",
        std::string(WORLD) + "module k:\n constraints:\n  rigid:\n   " +
            repeated("m.p(a)", " & ", length) +
            ".\n domains:\n  literal e.\n relations:\n  q(e).\n"
            "end.\n",
        std::string(WORLD) + "module k:\n constraints:\n  rigid:\n   " +
            repeated("m.p(a)", " -> ", length) +
            ".\n domains:\n  literal e.\n relations:\n"
            "  q(e).\nend.\n",
    };
    for (const std::string& program : cases) {
        const SessionOutput run = import_program(program);
        EXPECT_NE(run.out.find("Program loaded!"), std::string::npos)
            << program.substr(0, 160) << "\n"
            << run.err.substr(0, 300);
        EXPECT_LT(run.cpu_seconds, BOUND_SECONDS) << program.substr(0, 160);
    }
}

TEST(LongInput, OverDeepInputIsRefusedBeforeItIsBuilt) {
    const int depth = 1000000;
    const std::string refused = "Expression nested more than 100000 levels deep!\n";
    const std::string cases[] = {
        std::string(WORLD) + "action a():\nend.\naction c():\n composite:\n  " +
            repeated("m.p(a) => a() /", " ", depth) + " a()\nend.\n",
        std::string(WORLD) + "module k:\n constraints:\n  rigid:\n   " +
            repeated("m.p(a)", " -> ", depth) +
            ".\n domains:\n  literal e.\n relations:\n"
            "  q(e).\nend.\n",
        std::string(WORLD) + "module k:\n constraints:\n  rigid:\n   " + std::string(depth, '!') +
            "m.p(a).\n domains:\n  literal e.\n relations:\n  q(e).\nend.\n",
    };
    for (const std::string& program : cases) {
        const SessionOutput run = import_program(program);
        EXPECT_EQ(run.err, refused) << program.substr(0, 160);
        EXPECT_LT(run.cpu_seconds, BOUND_SECONDS) << program.substr(0, 160);
    }
}

}  // namespace
}  // namespace Morvel
