// A computed module is asked once per distinct binding within one model computation, whichever
// way the model is computed: a plugin that records its calls sees the same calls with every
// debug switch off (the rule engine) as with any one of them on (the plain computation, for the
// traces of evaluation and constraint checks, which evaluates every rule on every pass).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Session.h"
#include "shell/Process.h"

namespace Morvel::testing {
namespace {

// The plugin answers true for every name and appends it to ./calls.
const char* const RECORDING_PLUGIN = R"(#!/bin/sh
if [ "$1" = interface ]; then
    echo LITERAL
    exit 0
fi
echo "$2" >> ./calls
exit 1
)";

// q holds two rows for a, one for b and one false row for c; r reads the plugin after a negated
// literal (true for c only), and s reads it in two disjuncts. The rules run for several passes
// and phases.
const char* const DESK = R"(module desk:
  domains:
    literal person.
    integer n.
  relations:
    q(person, n).
    p(person).
    r(person).
    s(person).
  rules:
    p(X) :- q(X, N), plugin.record(X).
    r(X) :- -q(X, 1), plugin.record(X).
    s(X) :- p(X), plugin.record(X) | q(X, 2), plugin.record(X).
  facts:
    q(a, 1).
    q(a, 2).
    q(b, 1).
    -q(c, 1).
end.
)";

// The calls the plugin recorded in a session that switches one debug switch on (none for "")
// and imports the program, sorted.
std::vector<std::string> recorded_calls(const std::string& debug_switch) {
    const ScratchFolder folder(std::map<std::string, std::string>{{"desk.vsk", DESK}});
    std::filesystem::create_directory(folder.path() + "/plugins");
    folder.write("plugins/record", RECORDING_PLUGIN);
    std::filesystem::permissions(folder.path() + "/plugins/record",
                                 std::filesystem::perms::owner_all);
    std::string input;
    if (!debug_switch.empty()) input += "debug \"" + debug_switch + "\" enable.\n";
    input += "import \"desk.vsk\".\ndesk.s(X).\n";
    const ProcessResult result = run_interpreter(folder, {}, input);
    EXPECT_EQ(result.err, "") << debug_switch;
    EXPECT_NE(result.out.find("X: b = true"), std::string::npos) << debug_switch;
    std::ifstream calls(folder.path() + "/calls");
    std::vector<std::string> names;
    for (std::string name; std::getline(calls, name);) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(ComputedAnswers, APluginRunsOncePerQuestionWhateverDebugSwitchIsOn) {
    const std::vector<std::string> without = recorded_calls("");
    // p's literal asks about a and b, r's about c; s's literals ask the same questions again,
    // which were answered already.
    const std::vector<std::string> expected = {"a", "b", "c"};
    EXPECT_EQ(without, expected);
    for (const char* debug_switch : {"evaluation", "planning", "composite", "constraints",
                                     "disposable", "database", "probing", "warning"}) {
        EXPECT_EQ(recorded_calls(debug_switch), without) << debug_switch;
    }
}

// Two reals that print alike are two questions: each gets its own answer.
TEST(ComputedAnswers, ValuesThatPrintAlikeAreAskedApart) {
    const char* const program = R"(module m:
  relations:
    w(real).
    v(real).
  rules:
    v(X) :- w(X), math.ltR(X, 1.00000015).
  facts:
    w(1.0000001).
    w(1.0000002).
end.
)";
    for (const char* debug_switch : {"", "evaluation"}) {
        std::string lines;
        if (*debug_switch != '\0') lines += std::string("debug \"") + debug_switch + "\" enable.\n";
        lines += "import \"m.vsk\".\nm.v(X).\n";
        const SessionOutput output = run_session(lines, {{"m.vsk", program}});
        const std::string answer = output.out.substr(output.out.rfind("== Results =="));
        EXPECT_EQ(answer, "== Results ==\nX: 1 = true\n# \nThanks for using!\n") << debug_switch;
    }
}

}  // namespace
}  // namespace Morvel::testing
