// The interpreter at a terminal: line editing, history, completion and Ctrl-C, typed through a
// pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Process.h"

namespace Morvel::testing {

namespace {

const char* const LEFT = "\x1b[D";
const char* const UP = "\x1b[A";
const char* const CTRL_C = "\x03";
const char* const CTRL_R = "\x12";

const std::string FAMILY =
    "module family:\n  domains:\n    literal person.\n  relations:\n"
    "    parent(person, person).\n  facts:\n    parent(ann, bob).\nend.\n";

// A constraint over 1000 quantifiers of a two-constant domain: checking it before answering
// visits 2^1000 bindings, so a query of the module runs until it is interrupted.
std::string endless_module() {
    std::string quantifiers;
    for (int i = 0; i < 1000; ++i) quantifiers += "forall X" + std::to_string(i) + ":d ";
    return "module slow:\n  constraints:\n    rigid:\n      " + quantifiers +
           "(p(X0)).\n  domains:\n    literal d.\n  relations:\n    p(d).\n  facts:\n"
           "    p(a).\n    p(b).\nend.\n";
}

// A module whose reasoning takes minutes: 300^3 bindings, each asking the math module.
std::string long_reasoning_module() {
    std::string facts;
    for (int i = 0; i < 300; ++i) facts += "    p(" + std::to_string(i) + ").\n";
    return "module quick:\n  domains:\n    integer n.\n  relations:\n    q(n).\n  facts:\n"
           "    q(1).\nend.\n"
           "module heavy:\n  domains:\n    integer n.\n  relations:\n    p(n).\n    r(n).\n"
           "  rules:\n    r(X) :- p(X), p(Y), p(Z), math.lt(1000, Z).\n  facts:\n" +
           facts + "end.\n";
}

// Types a line at the next prompt.
void enter(TerminalSession& vesk, const std::string& keys) {
    ASSERT_TRUE(vesk.wait_for_prompt()) << vesk.screen();
    vesk.type(keys);
}

void quit(TerminalSession& vesk) {
    enter(vesk, "exit.\r");
    EXPECT_TRUE(vesk.wait_for("Thanks for using!")) << vesk.screen();
    EXPECT_EQ(vesk.wait_exit(), 0);
}

}  // namespace

TEST(Terminal, EditsTheLineBeforeItRuns) {
    ScratchFolder folder;
    TerminalSession vesk(folder);
    // "modles." with the cursor moved four places back and "u" inserted reads "modules.".
    enter(vesk, std::string("modles.") + LEFT + LEFT + LEFT + LEFT + "u\r");
    EXPECT_TRUE(vesk.wait_for("List of available modules:\r\n")) << vesk.screen();
    quit(vesk);
}

// Letters past ASCII typed at the prompt reach the query as typed, also when the environment
// names only the "C" locale.
TEST(Terminal, TypedLettersPastAsciiReachTheQuery) {
    ScratchFolder folder(std::map<std::string, std::string>{
        {"people.vsk",
         "module people:\n  domains:\n    string name.\n    string city.\n"
         "  relations:\n    lives(name, city).\n  facts:\n"
         "    lives(\"Zo\u00eb\", \"\u6771\u4eac\").\n"
         "    lives(\"Zo\", \"Oslo\").\nend.\n"}});
    const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : variables) {
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        unsetenv(name);
    }
    setenv("LANG", "C", 1);
    TerminalSession vesk(folder, {"people.vsk"});
    unsetenv("LANG");
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    enter(vesk, "people.lives(\"Zo\u00eb\", Y).\r");
    EXPECT_TRUE(vesk.wait_for("Y: \"\u6771\u4eac\" = true\r\n")) << vesk.screen();
    enter(vesk, "people.lives(X, \"\u6771\u4eac\").\r");
    EXPECT_TRUE(vesk.wait_for("X: \"Zo\u00eb\" = true\r\n")) << vesk.screen();
    quit(vesk);
}

TEST(Terminal, RecallsEarlierLines) {
    ScratchFolder folder;
    TerminalSession vesk(folder);
    enter(vesk, "help.\r");
    ASSERT_TRUE(vesk.wait_for("Available commands:")) << vesk.screen();
    enter(vesk, "modules.\r");
    ASSERT_TRUE(vesk.wait_for("List of available modules:")) << vesk.screen();
    // Up twice reaches help again; Ctrl-R finds the line holding "mod".
    enter(vesk, std::string(UP) + UP + "\r");
    EXPECT_TRUE(vesk.wait_for("Available commands:")) << vesk.screen();
    enter(vesk, std::string(CTRL_R) + "mod\r");
    EXPECT_TRUE(vesk.wait_for("List of available modules:")) << vesk.screen();
    quit(vesk);
}

TEST(Terminal, CompletesKeywordsAndLoadedNames) {
    ScratchFolder folder({{"family.vsk", FAMILY}});
    TerminalSession vesk(folder);
    enter(vesk, "imp\t\"fam\t.\r");
    ASSERT_TRUE(vesk.wait_for("Program loaded!")) << vesk.screen();
    enter(vesk, "fami\t.par\t(X, Y).\r");
    EXPECT_TRUE(vesk.wait_for("== Results ==\r\nX: ann, Y: bob = true\r\n")) << vesk.screen();
    enter(vesk, "hel\t.\r");
    EXPECT_TRUE(vesk.wait_for("Available commands:")) << vesk.screen();
    quit(vesk);
}

TEST(Terminal, CtrlCClearsTheLineAtThePrompt) {
    ScratchFolder folder;
    TerminalSession vesk(folder);
    enter(vesk, std::string("help.") + CTRL_C);
    enter(vesk, "modules.\r");
    ASSERT_TRUE(vesk.wait_for("List of available modules:")) << vesk.screen();
    EXPECT_EQ(vesk.screen().find("Available commands:"), std::string::npos) << vesk.screen();
    quit(vesk);
}

TEST(Terminal, CtrlCStopsALongQueryAndKeepsWhatWasLoaded) {
    ScratchFolder folder({{"family.vsk", FAMILY}, {"slow.vsk", endless_module()}});
    TerminalSession vesk(folder, {"family.vsk", "slow.vsk"});
    enter(vesk, "slow.p(X).\r");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    vesk.type(CTRL_C);
    ASSERT_TRUE(vesk.wait_for("Interrupted.\r\n")) << vesk.screen();
    enter(vesk, "family.parent(X, Y).\r");
    EXPECT_TRUE(vesk.wait_for("X: ann, Y: bob = true")) << vesk.screen();
    enter(vesk, "modules.\r");
    EXPECT_TRUE(vesk.wait_for("- family\r\n- slow\r\n")) << vesk.screen();
    quit(vesk);
}

// An import interrupted while its modules reason loads nothing of its file: not the module that
// had reasoned before, nor the constants it brought into a domain.
TEST(Terminal, InterruptedImportLoadsNothing) {
    ScratchFolder folder({{"family.vsk", FAMILY},
                          {"heavy.vsk", long_reasoning_module()},
                          {"light.vsk",
                           "module heavy:\n  domains:\n    integer n.\n  relations:\n"
                           "    s(n).\n  facts:\n    s(7).\nend.\n"}});
    TerminalSession vesk(folder, {"family.vsk"});
    enter(vesk, "import \"heavy.vsk\".\r");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    kill(vesk.pid(), SIGINT);
    ASSERT_TRUE(vesk.wait_for("Interrupted.\r\n")) << vesk.screen();
    enter(vesk, "modules.\r");
    ASSERT_TRUE(vesk.wait_for("- math\r\n- family\r\n")) << vesk.screen();
    enter(vesk, "import \"light.vsk\".\r");
    ASSERT_TRUE(vesk.wait_for("Program loaded!")) << vesk.screen();
    enter(vesk, "heavy.n(X).\r");
    EXPECT_TRUE(vesk.wait_for("== Results ==\r\nX: 7 = true\r\n")) << vesk.screen();
    quit(vesk);
}

// A module of facts and plain rules computes its model when a command other than a query first
// needs it. Interrupted then, it is unloaded as an interrupted import would have left it, and the
// command that needed it does not run.
TEST(Terminal, InterruptedLaterModelUnloadsItsModule) {
    // The closure of a chain of 4,000 nodes: eight million tuples, many seconds of reasoning.
    std::string chain =
        "module chain:\n  domains:\n    literal node.\n  relations:\n"
        "    e(node, node).\n    path(node, node).\n  rules:\n"
        "    path(X, Y) :- e(X, Y) | e(X, Z), path(Z, Y).\n  facts:\n";
    for (int i = 0; i < 4000; ++i) {
        chain += "    e(n" + std::to_string(i) + ", n" + std::to_string(i + 1) + ").\n";
    }
    chain += "end.\n";
    ScratchFolder folder({{"family.vsk", FAMILY}, {"chain.vsk", chain}});
    TerminalSession vesk(folder, {"family.vsk", "chain.vsk"});
    enter(vesk, "chain.e(n0, X).\r");
    ASSERT_TRUE(vesk.wait_for("X: n1 = true\r\n")) << vesk.screen();
    enter(vesk, "help.\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    vesk.type(CTRL_C);
    ASSERT_TRUE(vesk.wait_for("Interrupted.\r\n")) << vesk.screen();
    EXPECT_EQ(vesk.screen().find("Available commands:"), std::string::npos) << vesk.screen();
    enter(vesk, "modules.\r");
    ASSERT_TRUE(vesk.wait_for("- family\r\n")) << vesk.screen();
    enter(vesk, "chain.e(n0, X).\r");
    EXPECT_TRUE(vesk.wait_for("Cannot find module chain!")) << vesk.screen();
    EXPECT_EQ(vesk.screen().find("- chain"), std::string::npos) << vesk.screen();
    quit(vesk);
}

TEST(Terminal, KeepsHistoryInAFileOnlyWhenAsked) {
    ScratchFolder folder;
    {
        TerminalSession vesk(folder);
        enter(vesk, "help.\r");
        quit(vesk);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              0);
    {
        TerminalSession vesk(folder, {"--history=lines"});
        enter(vesk, "help.\r");
        quit(vesk);
    }
    ASSERT_TRUE(std::filesystem::exists(folder.path() + "/lines"));
    // The line before the last one, "exit.", is "help.".
    TerminalSession vesk(folder, {"--history=lines"});
    enter(vesk, std::string(UP) + UP + "\r");
    EXPECT_TRUE(vesk.wait_for("Available commands:")) << vesk.screen();
    quit(vesk);
}

}  // namespace Morvel::testing
