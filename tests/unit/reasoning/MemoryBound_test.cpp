// The memory bound: a command whose table of tuples would pass it stops with a message, and the
// session and everything loaded before stay as they were.
#include "base/MemoryBound.h"

#include <gtest/gtest.h>

#include <string>

#include "Session.h"

namespace Morvel {
namespace {

using testing::run_session;

// Sets the bound for as long as it lives.
struct BoundScope {
    explicit BoundScope(std::size_t bytes) : saved(memory_bound_bytes()) {
        set_memory_bound_bytes(bytes);
    }
    ~BoundScope() { set_memory_bound_bytes(saved); }
    std::size_t saved;
};

// Four hundred constants: the domain's relation is small, but a query joining it with itself
// four times lists 400^4 rows, and a relation of four parameters over it lists as many unknown
// tuples when its undecided tuples are asked for.
std::string wide_program() {
    std::string program =
        "module wide:\n domains:\n  literal d.\n relations:\n  thing(d).\n"
        "  w(d, d, d, d).\n facts:\n";
    for (int i = 0; i < 400; ++i) program += "  thing(c" + std::to_string(i) + ").\n";
    program += "  w(c1, c2, c3, c4).\nend.\n";
    return program;
}

TEST(MemoryBound, ACommandPastTheBoundStopsAndTheSessionGoesOn) {
    const BoundScope bound(std::size_t{64} << 20);
    const auto session = run_session(
        "import \"small.vsk\".\nimport \"wide.vsk\".\n"
        "wide.thing(A), wide.thing(B), wide.thing(C), wide.thing(D).\n"
        "wide.w(A, B, C, D) in {unknown}.\n"
        "small.p(X).\nwide.w(c1, c2, c3, c4).\n",
        {{"small.vsk",
          "module small:\n domains:\n  literal d.\n relations:\n  p(d).\n facts:\n"
          "  p(a).\nend.\n"},
         {"wide.vsk", wide_program()}});
    const std::string stopped =
        "Stopped: a table of tuples would need more than 64 MiB of memory (the memory bound; see "
        "--memory-limit).\n";
    EXPECT_EQ(session.err, stopped + stopped);
    EXPECT_NE(session.out.find("# == Results ==\nX: a = true\n# == Results ==\ntrue\n"),
              std::string::npos)
        << session.out;
}

TEST(MemoryBound, AnAnswerThatPrintsNoUnknownRowStoresNone) {
    // w has 400^4 tuples, all but one undecided: a query that prints only known rows, negated
    // or not, answers within the bound; one whose set selects unknown lists them and stops.
    const BoundScope bound(std::size_t{64} << 20);
    const auto session = run_session(
        "import \"wide.vsk\".\nwide.w(A, B, C, D).\n~wide.w(c1, B, C, D).\n"
        "wide.w(A, B, C, D) in {unknown}.\nwide.w(c1, c2, c3, D).\n",
        {{"wide.vsk", wide_program()}});
    EXPECT_EQ(session.err,
              "Stopped: a table of tuples would need more than 64 MiB of memory (the memory bound; "
              "see --memory-limit).\n");
    EXPECT_NE(session.out.find("# == Results ==\nA: c1, B: c2, C: c3, D: c4 = true\n"
                               "# == Results ==\nB: c2, C: c3, D: c4 = false\n# "),
              std::string::npos)
        << session.out;
    EXPECT_NE(session.out.find("# == Results ==\nD: c4 = true\n"), std::string::npos)
        << session.out;
}

TEST(MemoryBound, AnImportPastTheBoundLoadsNothing) {
    const BoundScope bound(std::size_t{1} << 20);
    std::string big = "module big:\n domains:\n  literal d.\n relations:\n  p(d).\n facts:\n";
    for (int i = 0; i < 100000; ++i) big += "  p(c" + std::to_string(i) + ").\n";
    big += "end.\n";
    const auto session = run_session("import \"big.vsk\".\nmodules.\n", {{"big.vsk", big}});
    EXPECT_NE(session.err.find("Stopped: a table of tuples would need more than 1 MiB"),
              std::string::npos)
        << session.err;
    EXPECT_EQ(session.out.find("- big"), std::string::npos) << session.out;
}

TEST(MemoryBound, AModelComputedLaterPastTheBoundUnloadsItsModule) {
    // The rule's model is 10^5 tuples, past the bound; the module is positive, so its model is
    // computed when the first command after the query needs it.
    const BoundScope bound(std::size_t{1} << 20);
    const std::string program =
        "module m:\n domains:\n  literal d.\n relations:\n  e(d, d).\n"
        "  q(d, d, d, d, d).\n rules:\n  q(A, B, C, D, E) :- d(A), d(B), d(C), d(D), d(E).\n"
        " facts:\n  e(a, b).\n  e(c, f).\n  e(g, h).\n  e(i, j).\n  e(k, l).\nend.\n";
    const auto session = run_session(
        "import \"m.vsk\".\nm.e(a, X).\nmodules.\nm.e(a, X).\nmodules.\n", {{"m.vsk", program}});
    EXPECT_EQ(session.err,
              "Stopped: a table of tuples would need more than 1 MiB of memory (the memory bound; "
              "see --memory-limit).\nCannot find module m!\n");
    EXPECT_NE(session.out.find("# == Results ==\nX: b = true\n"), std::string::npos) << session.out;
    EXPECT_EQ(session.out.find("- m\n"), std::string::npos) << session.out;
}

TEST(MemoryBound, AQueryAnsweredInPartPastTheBoundFailsAloneAndTheModelWaits) {
    // The module has a negated fact, so a query at constants computes part of its model; that
    // part of q is 10^5 tuples, past the bound. The module stays loaded, its model still to come.
    const BoundScope bound(std::size_t{1} << 20);
    const std::string program =
        "module m:\n domains:\n  literal d.\n relations:\n  e(d, d).\n"
        "  q(d, d, d, d, d, d).\n rules:\n"
        "  q(A, B, C, D, E, F) :- d(A), d(B), d(C), d(D), d(E), d(F).\n"
        " facts:\n  e(a, b).\n  e(c, f).\n  e(g, h).\n  e(i, j).\n  e(k, l).\n  -e(c, a).\nend.\n";
    const auto session = run_session("import \"m.vsk\".\nm.q(a, B, C, D, E, F).\nm.e(a, X).\n",
                                     {{"m.vsk", program}});
    EXPECT_EQ(session.err,
              "Stopped: a table of tuples would need more than 1 MiB of memory (the memory bound; "
              "see --memory-limit).\n");
    EXPECT_NE(session.out.find("# == Results ==\nX: b = true\n"), std::string::npos) << session.out;
}

}  // namespace
}  // namespace Morvel
