// The in-process session runner that whole-session tests rest on.
#include "Session.h"

#include <gtest/gtest.h>

namespace Morvel::testing {

TEST(Session, CapturesAnswersMessagesAndFiles) {
    const SessionOutput session = run_session(
        "import \"p.vsk\".\nm.p(X).\nm.q(a).\n",
        {{"p.vsk", "module m:\n  domains:\n    literal d.\n  relations:\n    p(d).\n  facts:\n"
                   "    p(a).\nend.\n"}});
    EXPECT_NE(session.out.find("== Results ==\nX: a = true\n"), std::string::npos) << session.out;
    EXPECT_NE(session.out.find("Thanks for using!\n"), std::string::npos);
    EXPECT_FALSE(session.err.empty());
}

}  // namespace Morvel::testing
