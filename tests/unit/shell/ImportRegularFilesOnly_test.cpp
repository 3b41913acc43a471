// Import reads only regular files: a named pipe without a writer, a socket, a device or a
// directory is refused at once with the usual message instead of blocking or loading nothing.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Session.h"

namespace Morvel {
namespace {

namespace fs = std::filesystem;
using testing::run_session;

TEST(ImportRegularFilesOnly, OtherKindsOfFileAreRefusedAtOnce) {
    const fs::path scratch =
        fs::temp_directory_path() / ("vesk-import-kinds-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    const std::string fifo = (scratch / "pipe").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string socket_path = (scratch / "sock").string();
    const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    std::string lines;
    std::string expected;
    for (const std::string& path : {fifo, socket_path, std::string("/dev/zero"),
                                    std::string("/dev/null"), scratch.string()}) {
        lines += "import \"" + path + "\".\n";
        expected += "Cannot open file '" + path + "'.\n";
    }
    const auto session = run_session(lines + "import \"ok.vsk\".\n",
                                     {{"ok.vsk", "module m:\n relations:\n  p(integer).\nend.\n"}});
    EXPECT_EQ(session.err, expected);
    EXPECT_NE(session.out.find("Program loaded!"), std::string::npos) << session.out;
    close(listening);
    fs::remove_all(scratch);
}

}  // namespace
}  // namespace Morvel
