// The in-process session runner that whole-session tests rest on.
#include "Session.h"

#include <gtest/gtest.h>

namespace Morvel::testing {

TEST(Session, CapturesAnswersMessagesAndFiles) {
    const SessionOutput session =
        run_session("import \"p.vsk\".\nm.p(X).\nm.q(a).\n",
                    {{"p.vsk",
                      "module m:\n  domains:\n    literal d.\n  relations:\n    p(d).\n  facts:\n"
                      "    p(a).\nend.\n"}});
    EXPECT_NE(session.out.find("== Results ==\nX: a = true\n"), std::string::npos) << session.out;
    EXPECT_NE(session.out.find("Thanks for using!\n"), std::string::npos);
    EXPECT_FALSE(session.err.empty());
}

// print looks a name up among modules, then actions, then problems; execute among problems only.
// Each reports a name it cannot find in its own words.
TEST(Session, PrintAndExecuteLookUpTheirKindOfModule) {
    const SessionOutput session = run_session(
        "import \"x.vsk\".\nimport \"plan.vsk\".\nprint x.\nprint go.\nprint p.\n"
        "print nothing.\nexecute go.\nexecute x.\nexecute p.\n",
        {{"x.vsk", "module x: domains: integer n. relations: at(n). end.\n"},
         {"plan.vsk",
          "module w: domains: integer n. relations: at(n). end.\n"
          "beliefs b: worlds: w. end.\n"
          "action x(): end.\n"
          "action go(X): preconditions: at(X). add: at(X) :- at(X). end.\n"
          "problem p: beliefs: b. actions: go. goal: b.at(1) max_depth: 1 heuristics: none. "
          "end.\n"}});
    // The module x shadows the action x of a later import.
    EXPECT_NE(session.out.find("# module x:\nrelations:\n\tat(n (integer)).\n"), std::string::npos)
        << session.out;
    EXPECT_EQ(session.out.find("action x():"), std::string::npos) << session.out;
    EXPECT_NE(session.out.find("# action go(X):\n"), std::string::npos) << session.out;
    EXPECT_NE(session.out.find("# problem p:\nbeliefs:\n\tb\n"), std::string::npos) << session.out;
    EXPECT_NE(session.out.find("# Executing planning for problem p...\n"), std::string::npos)
        << session.out;
    EXPECT_EQ(session.err,
              "Module/action/problem nothing does not exist in program!\n"
              "Problem go does not exist in program!\n"
              "Problem x does not exist in program!\n");
}

}  // namespace Morvel::testing
