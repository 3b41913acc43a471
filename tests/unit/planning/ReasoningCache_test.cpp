// The planner's reuse of earlier reasonings: every planning session prints the same, traces
// included, whether the search takes models from the reasoning cache, starts a world's model
// computation from the static tables of an earlier one, both, or computes each model afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "Session.h"
#include "reasoning/ModelComputation.h"

namespace Morvel {
namespace {

using testing::run_session;
using testing::SessionOutput;

// Restores the switches however the test ends.
struct ReuseSwitch {
    ReuseSwitch(bool cache, bool static_tables) {
        ComputationOptions::current().caches_worlds = cache;
        ComputationOptions::current().reuses_static_tables = static_tables;
    }
    ~ReuseSwitch() {
        ComputationOptions::current().caches_worlds = true;
        ComputationOptions::current().reuses_static_tables = true;
    }
};

SessionOutput run_reusing(bool cache, bool static_tables, const std::string& lines,
                          const std::map<std::string, std::string>& files) {
    const ReuseSwitch reuse(cache, static_tables);
    return run_session(lines, files);
}

// The output with every "<digits> milliseconds" made "N milliseconds": only the time taken may
// differ between two runs.
std::string timeless(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end > i && text.compare(end, 13, " milliseconds") == 0) {
            out += "N";
        } else {
            out.append(text, i, std::max(end, i + 1) - i);
        }
        i = std::max(end, i + 1);
    }
    return out;
}

// The session with every reuse, with static tables alone, and with none, must print the same.
void expect_same_with_and_without_reuse(const std::string& lines,
                                        const std::map<std::string, std::string>& files,
                                        const std::string& label) {
    const SessionOutput fresh = run_reusing(false, false, lines, files);
    for (const auto& [cache, static_tables] : {std::pair{true, true}, std::pair{false, true}}) {
        const SessionOutput reused = run_reusing(cache, static_tables, lines, files);
        EXPECT_EQ(timeless(reused.out), timeless(fresh.out)) << label << " cache " << cache;
        EXPECT_EQ(reused.err, fresh.err) << label << " cache " << cache;
    }
}

// Every search traced, so that the order of everything tried is compared too.
const char* const TRACES =
    "debug \"planning\" enable.\ndebug \"probing\" enable.\ndebug \"composite\" enable.\n";

// A truck on a line of places with roads both ways: the search comes back to the same states
// along many paths.
const char* const LINE_WORLD =
    "module city:\n  domains:\n    literal place.\n"
    "  relations:\n    road(place, place).\n    connected(place, place).\n    at(place).\n"
    "  rules:\n    connected(X, Y) :- road(X, Y) | road(X, Z), connected(Z, Y).\n"
    "  facts:\n    at(p0).\n    road(p0, p1).\n    road(p1, p0).\n    road(p1, p2).\n"
    "    road(p2, p1).\n    road(p2, p3).\n    road(p3, p2).\nend.\n"
    "beliefs world:\n  worlds:\n    city.\nend.\n"
    "action drive(From, To):\n  preconditions:\n    at(From) & road(From, To).\n"
    "  add:\n    at(To).\n  remove:\n    at(From).\nend.\n"
    "problem trip:\n  beliefs: world.\n  actions: drive.\n  goal: at(p3)\n  max_depth: 5\n"
    "  heuristics: none.\nend.\n"
    "problem probe:\n  beliefs: world.\n  actions: drive.\n  goal: at(p3)\n  max_depth: 5\n"
    "  heuristics: goal_probing.\nend.\n";

TEST(ReasoningCache, SearchesPrintTheSameWithAndWithoutIt) {
    const std::string lines =
        std::string(TRACES) +
        "debug \"database\" enable.\nimport \"line.vsk\".\nexecute trip.\n"
        "execute probe.\ncity.at(X).\ncity.connected(p3, X).\nexecute trip.\n";
    const std::map<std::string, std::string> files{{"line.vsk", LINE_WORLD}};
    const SessionOutput reused = run_reusing(true, true, lines, files);
    EXPECT_NE(reused.out.find("Plan found:"), std::string::npos) << reused.out << reused.err;
    expect_same_with_and_without_reuse(lines, files, "line world");
}

TEST(ReasoningCache, PlanningTranscriptsPrintTheSameWithAndWithoutIt) {
    int compared = 0;
    for (const testing::TranscriptCase& transcript : testing::transcript_cases()) {
        const std::string& name = transcript.name;
        if (name.rfind("planning-", 0) != 0 && name != "examples-logistics") continue;
        expect_same_with_and_without_reuse(TRACES + transcript.lines, transcript.files, name);
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace Morvel
