// The reasoning cache of the planner: every planning session prints the same, traces included,
// whether the search reuses the models it computed before or computes each one again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Session.h"
#include "planning/ReasoningCache.h"

namespace Morvel {
namespace {

namespace fs = std::filesystem;
using testing::run_session;
using testing::SessionOutput;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Restores the cache switch however the test ends.
struct CacheSwitch {
    explicit CacheSwitch(bool on) { ReasoningCache::enabled = on; }
    ~CacheSwitch() { ReasoningCache::enabled = true; }
};

SessionOutput run_with_cache(bool on, const std::string& lines,
                             const std::map<std::string, std::string>& files) {
    const CacheSwitch cache(on);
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
    const std::string lines = std::string(TRACES) +
                              "import \"line.vsk\".\nexecute trip.\nexecute probe.\n"
                              "city.at(X).\nexecute trip.\n";
    const std::map<std::string, std::string> files{{"line.vsk", LINE_WORLD}};
    const SessionOutput cached = run_with_cache(true, lines, files);
    const SessionOutput computed = run_with_cache(false, lines, files);
    EXPECT_NE(cached.out.find("Plan found:"), std::string::npos) << cached.out << cached.err;
    EXPECT_EQ(timeless(cached.out), timeless(computed.out));
    EXPECT_EQ(cached.err, computed.err);
}

TEST(ReasoningCache, PlanningTranscriptsPrintTheSameWithAndWithoutIt) {
    const fs::path root = fs::path(VESK_SOURCE_DIR) / "tests" / "transcripts";
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("planning-", 0) == 0 || name == "examples-logistics") {
            folders.push_back(entry.path());
        }
    }
    std::sort(folders.begin(), folders.end());
    ASSERT_FALSE(folders.empty());
    for (const fs::path& folder : folders) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != "cmd" && name != "out" && name != "err") {
                files[name] = read_file(entry.path());
            }
        }
        const std::string lines = TRACES + read_file(folder / "cmd");
        const SessionOutput cached = run_with_cache(true, lines, files);
        const SessionOutput computed = run_with_cache(false, lines, files);
        EXPECT_EQ(timeless(cached.out), timeless(computed.out)) << folder.filename().string();
        EXPECT_EQ(cached.err, computed.err) << folder.filename().string();
    }
}

}  // namespace
}  // namespace Morvel
