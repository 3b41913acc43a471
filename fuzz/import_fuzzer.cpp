// Fuzz target: a program file imported by a fresh interpreter. The input is the whole file.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "FuzzProcess.h"
#include "shell/Application.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Morvel::fuzzing::prepare_process(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Morvel::fuzzing::write_scratch_file(
        "input.vsk", std::string_view(reinterpret_cast<const char*>(data), size));
    Morvel::fuzzing::InScratchDirectory here;
    std::istringstream no_lines;
    Morvel::Application application(&no_lines);
    // As `import "input.vsk".` typed at the prompt: errors are printed, not raised.
    application.import_file("input.vsk");
    return 0;
}
