// Fuzz target: one line typed at the prompt of a fresh interpreter. The input up to its first
// line-feed is the line; the rest is ignored.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "FuzzProcess.h"
#include "shell/Application.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Morvel::fuzzing::prepare_process(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string line(bytes.substr(0, bytes.find('\n')));
    Morvel::fuzzing::InScratchDirectory here;
    std::istringstream no_more_lines;
    Morvel::Application application(&no_more_lines);
    // What the loop does with a line it has read; errors are printed and end the command only.
    application.execute_line(line);
    return 0;
}
