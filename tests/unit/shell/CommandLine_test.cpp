// The interpreter's command line: help and version, files, statements, the exit status and the
// form of syntax errors in files, run as a process over pipes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Process.h"

namespace Morvel::testing {

namespace {

const std::string BANNER = "\tInterpreter for Vesk, version 5.2, https://vesk.example.org\n";
const std::string FAREWELL = "Thanks for using!\n";
const std::string BUILT_INS =
    "List of available modules:\n--------------------------\n"
    "- plugin\n- math\n";

// b's rule reads a's relation, so b loads only after a.
const std::map<std::string, std::string> TWO_FILES = {
    {"a.vsk", "module a: domains: literal d. relations: p(d). facts: p(x). end.\n"},
    {"b.vsk", "module b: domains: literal d. relations: q(d). rules: q(X) :- a.p(X). end.\n"},
};

}  // namespace

TEST(CommandLine, HelpAndVersion) {
    ScratchFolder folder;
    const ProcessResult help = run_interpreter(folder, {"--help"}, "help.\n");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: vesk [OPTION]... [FILE]...\n", 0), 0u) << help.out;
    for (const char* option : {"-e, --execute=STATEMENT", "--on-error=status", "--gnu-errors",
                               "--history=FILE", "--help", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(help.err, "");

    const ProcessResult version = run_interpreter(folder, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "Interpreter for Vesk, version 5.2, https://vesk.example.org\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLine, UsageErrorsExitWithTwo) {
    ScratchFolder folder;
    const std::vector<std::vector<std::string>> wrong = {
        {"--bogus"}, {"-x"},         {"--on-error=never"}, {"--on-error"},
        {"-e"},      {"--history="}, {"--help=yes"},
    };
    for (const auto& arguments : wrong) {
        const ProcessResult run = run_interpreter(folder, arguments, "help.\n");
        EXPECT_EQ(run.status, 2) << arguments[0];
        EXPECT_EQ(run.out, "") << arguments[0];
        // One line naming the program and pointing to --help.
        EXPECT_EQ(run.err.rfind("vesk: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

// The bound from the environment is checked as --memory-limit's is: a value that is not a whole
// number of MiB from 1 to 2^40 is a usage error, not ignored or wrapped to no memory at all.
TEST(CommandLine, TheEnvironmentsMemoryBoundIsCheckedAsTheOptionIs) {
    ScratchFolder folder;
    struct Case {
        const char* value;
        int status;
    };
    const Case cases[] = {
        {"abc", 2}, {"17592186044416", 2}, {"0", 2}, {"-5", 2}, {"64x", 2},
        {"64", 0},  {"1099511627776", 0},  {"", 0},
    };
    const char* const saved = std::getenv("VESK_MEMORY_LIMIT_MB");
    const std::string kept = saved == nullptr ? "" : saved;
    for (const Case& c : cases) {
        setenv("VESK_MEMORY_LIMIT_MB", c.value, 1);
        const ProcessResult run = run_interpreter(folder, {}, "help.\n");
        EXPECT_EQ(run.status, c.status) << c.value;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "") << c.value;
            EXPECT_EQ(run.err, std::string("vesk: invalid value '") + c.value +
                                   "' for VESK_MEMORY_LIMIT_MB (a number of MiB) (try 'vesk "
                                   "--help')\n");
        } else {
            EXPECT_NE(run.out.find("Available commands:"), std::string::npos) << c.value;
        }
    }
    // An option gives the bound: the environment is not read.
    setenv("VESK_MEMORY_LIMIT_MB", "abc", 1);
    EXPECT_EQ(run_interpreter(folder, {"--memory-limit=64"}, "help.\n").status, 0);
    if (saved == nullptr) {
        unsetenv("VESK_MEMORY_LIMIT_MB");
    } else {
        setenv("VESK_MEMORY_LIMIT_MB", kept.c_str(), 1);
    }
}

TEST(CommandLine, FilesLoadInOrderBeforeStandardInput) {
    ScratchFolder folder(TWO_FILES);
    const ProcessResult run = run_interpreter(folder, {"a.vsk", "b.vsk"}, "modules.\nb.q(X).\n");
    EXPECT_EQ(run.out, BANNER + "Program loaded!\nProgram loaded!\n# " + BUILT_INS +
                           "- a\n- b\n# == Results ==\nX: x = true\n# \n" + FAREWELL);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);

    // In the other order b cannot find a; the error is reported and the session goes on.
    const ProcessResult reversed = run_interpreter(folder, {"b.vsk", "a.vsk"}, "modules.\n");
    EXPECT_NE(reversed.err, "");
    EXPECT_EQ(reversed.out, BANNER + "Program loaded!\n# " + BUILT_INS + "- a\n# \n" + FAREWELL);
    EXPECT_EQ(reversed.status, 0);
}

TEST(CommandLine, StatementsRunWithoutReadingStandardInput) {
    ScratchFolder folder(TWO_FILES);
    const ProcessResult run = run_interpreter(
        folder, {"-e", "import \"a.vsk\".", "--execute=a.p(X).", "-e", "modules."}, "help.\n");
    EXPECT_EQ(run.out, BANNER + "Program loaded!\n== Results ==\nX: x = true\n" + BUILT_INS +
                           "- a\n" + FAREWELL);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);

    // Files come first whatever the order on the line; the exit command ends the statements.
    const ProcessResult stopped =
        run_interpreter(folder, {"-e", "a.p(X).", "a.vsk", "-e", "exit.", "-e", "modules."});
    EXPECT_EQ(stopped.out, BANNER + "Program loaded!\n== Results ==\nX: x = true\n" + FAREWELL);
}

TEST(CommandLine, ErrorsSetTheStatusOnlyWhenAsked) {
    ScratchFolder folder(TWO_FILES);
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int status;
    };
    const Case cases[] = {
        {{"--on-error=status"}, "modules.\n", 0},
        {{"--on-error=status"}, "modules\n", 1},                // a syntax error
        {{"--on-error=status"}, "print nothing.\nhelp.\n", 1},  // a failing command
        {{"--on-error=status", "missing.vsk"}, "", 1},
        {{"--on-error=status", "-e", "debug \"none\" enable."}, "", 1},
        {{"--on-error=status", "a.vsk", "-e", "a.p(X)."}, "", 0},
        {{}, "modules\nprint nothing.\n", 0},
        {{"missing.vsk"}, "", 0},
    };
    for (const Case& expected : cases) {
        const ProcessResult run = run_interpreter(folder, expected.arguments, expected.input);
        EXPECT_EQ(run.status, expected.status) << expected.input << run.err;
    }
}

TEST(CommandLine, GnuErrorsLocateSyntaxErrorsOfFiles) {
    // The token "literal" on line 2 follows ten characters: column 11 counting from 1.
    ScratchFolder folder(
        std::map<std::string, std::string>{{"bad.vsk", "module n:\n  domains literal d.\nend.\n"}});
    const std::string message = "syntax error, unexpected CONST_T, expecting COLON";

    const ProcessResult plain = run_interpreter(folder, {"bad.vsk"}, "import \"bad.vsk\".\n");
    EXPECT_EQ(plain.err,
              message + " at line: 2, character: 10\n" + message + " at line: 2, character: 10\n");

    // Both the file of the command line and the imported one; a typed line keeps its form.
    const ProcessResult gnu =
        run_interpreter(folder, {"--gnu-errors", "bad.vsk"}, "import \"bad.vsk\".\nprint X.\n");
    EXPECT_EQ(gnu.err, "bad.vsk:2:11: " + message + "\nbad.vsk:2:11: " + message +
                           "\nsyntax error, unexpected VARIABLE, expecting ID at line: 1, "
                           "character: 6\n");
    EXPECT_EQ(gnu.out, BANNER + "# # # \n" + FAREWELL);
    EXPECT_EQ(gnu.status, 0);
}

}  // namespace Morvel::testing
