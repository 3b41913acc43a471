// One scratch directory and silenced standard streams per fuzzing process: making and removing a
// directory for every input would cost more than running most inputs.
#include "FuzzProcess.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace Morvel::fuzzing {

namespace {

// A stream buffer that accepts every character and keeps none, so that formatting still runs in
// full (a null buffer would make the streams fail and skip it) but memory does not grow.
class DiscardBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

DiscardBuffer discard;
std::streambuf* saved_buffers[3];
std::filesystem::path started_in;
std::filesystem::path scratch;
// The command line with the added option; libFuzzer keeps pointers into it.
std::vector<std::string> argument_texts;
std::vector<char*> arguments;

// At exit: the streams get their buffers back before the discarding one is destroyed, and the
// scratch directory goes.
void restore_process() {
    std::cout.rdbuf(saved_buffers[0]);
    std::cerr.rdbuf(saved_buffers[1]);
    std::clog.rdbuf(saved_buffers[2]);
    std::error_code ignored;
    std::filesystem::current_path(started_in, ignored);
    std::filesystem::remove_all(scratch, ignored);
}

void add_artifact_prefix(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0) return;
    }
    argument_texts.assign(*argv, *argv + *argc);
    argument_texts.push_back("-artifact_prefix=" + (started_in / "").string());
    for (std::string& text : argument_texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(argument_texts.size());
    *argv = arguments.data();
}

}  // namespace

void prepare_process(int* argc, char*** argv) {
    if (!scratch.empty()) return;
    started_in = std::filesystem::current_path();
    std::string pattern = std::filesystem::temp_directory_path() / "vesk-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    scratch = pattern;
    add_artifact_prefix(argc, argv);
    // Anything written to standard output by other means (C stdio) goes nowhere too.
    int null_output = open("/dev/null", O_WRONLY);
    if (null_output >= 0) {
        dup2(null_output, STDOUT_FILENO);
        close(null_output);
    }
    saved_buffers[0] = std::cout.rdbuf(&discard);
    saved_buffers[1] = std::cerr.rdbuf(&discard);
    saved_buffers[2] = std::clog.rdbuf(&discard);
    std::atexit(restore_process);
}

void write_scratch_file(const std::string& name, std::string_view content) {
    std::ofstream file(scratch / name, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!file) throw std::runtime_error("cannot write the scratch file " + name);
}

InScratchDirectory::InScratchDirectory() { std::filesystem::current_path(scratch); }

InScratchDirectory::~InScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(started_in, ignored);
}

}  // namespace Morvel::fuzzing
