// FuzzProcess: what every fuzz target sets up once per process (a scratch directory, standard
// streams whose output goes nowhere) and the scratch working directory of one input.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Morvel::fuzzing {

/// Once per process, from LLVMFuzzerInitialize: makes a new scratch directory (removed when the
/// process exits normally) and sends everything written to std::cout, std::cerr, std::clog and the
/// standard output descriptor nowhere, so that no interpreter output reaches the terminal.
/// libFuzzer and the sanitizers report on the standard error descriptor, which stays as it was.
/// Unless the command line names one, adds an absolute -artifact_prefix of the directory the
/// fuzzer was started in, because a crash is written while the scratch directory is current.
void prepare_process(int* argc, char*** argv);

/// Writes the bytes to the file of that name in the scratch directory, replacing it.
void write_scratch_file(const std::string& name, std::string_view content);

/// Makes the scratch directory the working directory for as long as it lives, so that the
/// interpreter reads relative paths there; libFuzzer's own relative paths (corpus folders, the
/// program for -jobs) are used between inputs, in the directory it was started in.
class InScratchDirectory {
  public:
    InScratchDirectory();
    ~InScratchDirectory();
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;
};

}  // namespace Morvel::fuzzing
