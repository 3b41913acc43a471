// Tab completion: which words complete the end of a line, and from where.
#include "shell/Completion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Process.h"

namespace Morvel::testing {

namespace {

// Builds the names a session would offer: three loaded modules, and relations only for "family".
// Any other module gets an empty list, so "nothing.pa" finds nothing while "m.p(X), family.a"
// still finds age.
CompletionNames session_names() {
    CompletionNames names;
    names.loaded = {"family", "fast", "go"};
    names.relations_of = [](const std::string& module) {
        return module == "family" ? std::vector<std::string>{"parent", "partner", "age"}
                                  : std::vector<std::string>{};
    };
    return names;
}

// One expectation: start is the offset in the line where the replaced word begins (for "family.pa"
// that is 7, just past the dot), candidates are in sorted order, and closer is the text to append
// when the single completion is final.
struct CompletionCase {
    std::string line;
    std::size_t start;
    std::vector<std::string> candidates;
    std::string closer;
};

}  // namespace

TEST(Completion, OffersKeywordsNamesRelationsAndSwitches) {
    const CompletionCase cases[] = {
        {"hel", 0, {"help"}, ""},
        {"mod", 0, {"module", "modules"}, ""},
        {"print fa", 6, {"facts", "false", "false_when", "family", "fast"}, ""},
        {"g", 0, {"go", "goal", "goal_probing", "group"}, ""},
        {"family.pa", 7, {"parent", "partner"}, ""},
        {"family.", 7, {"age", "parent", "partner"}, ""},
        {"m.p(X), family.a", 15, {"age"}, ""},
        // Relations only of a module that is loaded, and never keywords after a dot.
        {"nothing.pa", 8, {}, ""},
        {"debug \"pl", 7, {"planning"}, "\""},
        {"debug  \"d", 8, {"database", "disposable"}, ""},
        {"debug \"",
         7,
         {"composite", "constraints", "database", "disposable", "evaluation", "planning", "probing",
          "warning"},
         ""},
        // A string after any other word is not completed, nor a closed one.
        {"print \"fa", 7, {}, ""},
        {"debug \"planning\" en", 17, {"enable", "end"}, ""},
        {"xyz", 0, {}, ""},
    };
    // Each case gets a fresh names source, so no state carries over from one line to the next.
    for (const CompletionCase& expected : cases) {
        const Completion found = complete(expected.line, session_names());
        EXPECT_EQ(found.candidates, expected.candidates) << expected.line;
        // The start is checked only when something is offered, because with no candidates the
        // position is not used.
        if (!expected.candidates.empty()) {
            EXPECT_EQ(found.start, expected.start) << expected.line;
        }
        EXPECT_EQ(found.closer, expected.closer) << expected.line;
    }
}

TEST(Completion, OffersFileNamesInsideImport) {
    ScratchFolder folder({{"data.vsk", ""}, {"dark.vsk", ""}, {".hidden.vsk", ""}});
    // A folder named "dat" beside "data.vsk" makes the prefix "dat" match both a folder and a
    // file.
    std::filesystem::create_directory(folder.path() + "/dat");
    folder.write("dat/inner.vsk", "");
    const std::string root = folder.path() + "/";
    const std::string line = "import \"" + root;

    Completion found = complete(line + "da", {});
    // The replaced word starts right after the opening quote, at offset 8, so the whole path, root
    // included, is replaced.
    EXPECT_EQ(found.start, std::string("import \"").size());
    EXPECT_EQ(found.candidates,
              (std::vector<std::string>{root + "dark.vsk", root + "dat/", root + "data.vsk"}));
    // dark.vsk, dat/ and data.vsk share only root + "da", so pressing tab there adds nothing.
    EXPECT_EQ(common_prefix(found.candidates), root + "da");

    // One file closes the string; one folder is entered, not closed.
    found = complete(line + "data", {});
    EXPECT_EQ(found.candidates, std::vector<std::string>{root + "data.vsk"});
    EXPECT_EQ(found.closer, "\"");
    found = complete(line + "dat/", {});
    EXPECT_EQ(found.candidates, std::vector<std::string>{root + "dat/inner.vsk"});
    found = complete(line + "dat", {});
    // With both the folder and the file still matching, neither is entered or closed.
    EXPECT_EQ(found.candidates, (std::vector<std::string>{root + "dat/", root + "data.vsk"}));

    // Hidden files only when the name asked for starts with a dot.
    EXPECT_EQ(complete(line, {}).candidates.size(), 3u);
    EXPECT_EQ(complete(line + ".h", {}).candidates, std::vector<std::string>{root + ".hidden.vsk"});
    // A folder that does not exist yields no candidates rather than an error.
    EXPECT_TRUE(complete(line + "missing/", {}).candidates.empty());
}

// The empty list gives the empty string; otherwise the result is the longest start shared by all
// names.
TEST(Completion, CommonPrefix) {
    EXPECT_EQ(common_prefix({}), "");
    EXPECT_EQ(common_prefix({"module", "modules"}), "module");
    EXPECT_EQ(common_prefix({"facts", "family"}), "fa");
    EXPECT_EQ(common_prefix({"go", "x"}), "");
}

}  // namespace Morvel::testing
