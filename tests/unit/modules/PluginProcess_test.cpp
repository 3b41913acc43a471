// Running plugin programs: the words they receive, their exit codes, the time limit, and that
// hundreds of runs leave no process and no descriptor behind.
#include "modules/PluginProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "model/Value.h"
#include "modules/Plugin.h"

namespace Morvel {
namespace {

namespace fs = std::filesystem;

// Each test works in its own directory, named by the process id and the test's name, so tests and
// concurrent runs do not share scripts; TearDown removes it with everything written into it.
class PluginProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        directory_ = fs::temp_directory_path() /
                     ("vesk-plugin-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Writes the body and gives the owner read, write and execute rights, so the returned path can
    // be run directly.
    std::string script(const std::string& name, const std::string& body) {
        const fs::path path = directory_ / name;
        std::ofstream(path) << body;
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    }

    fs::path directory_;
};

// Counts this process's open descriptors by listing /proc/self/fd. The listing's own directory
// descriptor is counted on every call, so two counts still compare.
std::size_t open_descriptors() {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        static_cast<void>(entry);
        ++count;
    }
    return count;
}

TEST_F(PluginProcessTest, ExitStatusesSignalsAndMissingPrograms) {
    struct Case {
        const char* body;
        int code;
    };
    // A script that kills itself with TERM is expected to report 128 + 15 = 143, the shell's way
    // of encoding a signal.
    const Case cases[] = {
        {"#!/bin/sh\nexit 0\n", 0},
        {"#!/bin/sh\nexit 1\n", 1},
        {"#!/bin/sh\nexit 7\n", 7},
        {"#!/bin/sh\nkill -TERM $$\n", 128 + 15},
        // Without an interpreter line the file is run by /bin/sh.
        {"exit 1\n", 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string program = script("p" + std::to_string(index++), c.body);
        EXPECT_EQ(run_plugin_program(program, {"calculate"}, false).code, c.code) << c.body;
    }
    // A path with no file gives 127, and a file that exists but is not executable gives 126.
    EXPECT_EQ(run_plugin_program((directory_ / "missing").string(), {}, false).code, 127);
    const fs::path plain = directory_ / "data";
    std::ofstream(plain) << "not a program\n";
    // Read and write only, with no execute bit, so the run is refused with 126 rather than 127.
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run_plugin_program(plain.string(), {}, false).code, 126);
}

TEST_F(PluginProcessTest, WordsArriveUnchangedAndOutputIsCaptured) {
    const std::string program =
        script("echo_words", "#!/bin/sh\nfor w in \"$@\"; do printf '[%s]' \"$w\"; done\n");
    // Each word reaches the script as one argument: the empty word still prints "[]", "a b" stays
    // whole, and "$(touch pwned)" prints literally.
    const PluginRun run =
        run_plugin_program(program, {"calculate", "$(touch pwned)", "", "a b", "; rm x"}, true);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.output, "[calculate][$(touch pwned)][][a b][; rm x]");
    // No file named pwned in the working directory shows that no shell expanded the substitution.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(PluginProcessTest, AProgramPastTheTimeLimitIsKilled) {
    const std::string program = script("slow", "#!/bin/sh\nexec sleep 30\n");
    // The limit of 200 is far below the script's 30-second sleep.
    const PluginRun run = run_plugin_program(program, {"calculate"}, true, 200);
    EXPECT_EQ(run.code, PLUGIN_TIMEOUT_CODE);
}

TEST_F(PluginProcessTest, HundredsOfRunsLeaveNoProcessOrDescriptor) {
    const std::string answer = script("answer", "#!/bin/sh\necho INTEGER\nexit $1\n");
    const std::size_t descriptors = open_descriptors();
    // Exit codes alternate 0 and 1 through $1, and output is captured only on every third run.
    for (int i = 0; i < 300; ++i) {
        const PluginRun run = run_plugin_program(answer, {std::to_string(i % 2)}, i % 3 == 0);
        ASSERT_EQ(run.code, i % 2) << i;
    }
    EXPECT_EQ(open_descriptors(), descriptors);
    // errno is cleared so that ECHILD can only come from this waitpid, which finds no child left,
    // not even one waiting to be reaped.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(PluginWords, StringsDateTimesAndOtherConstants) {
    Value string_value(std::string("\"say \\\"hi\\\" $HOME\""));
    ASSERT_EQ(string_value.get_type(), STRING);
    Value empty(std::string("\"\""));
    Value integer(42, INTEGER);
    Value real(0.1);
    Value literal(std::string("oslo"));
    Value moment(std::string("2024-05-01 10:30"));
    ASSERT_EQ(moment.get_type(), DATE_TIME);
    std::vector<Value*> arguments{&string_value, &empty, &integer, &real, &literal, &moment};
    // The string loses its outer quotes and its escapes while $HOME stays as written, and the
    // date-time becomes two words, its date and its time.
    EXPECT_EQ(plugin_words(arguments),
              (std::vector<std::string>{"say \"hi\" $HOME", "", "42", "0.1", "oslo", "2024-05-01",
                                        "10:30"}));
}

}  // namespace
}  // namespace Morvel
