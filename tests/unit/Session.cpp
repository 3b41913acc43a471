// One interpreter session in this process, its output captured by swapping the buffers of the
// standard streams, in a scratch working directory.
#include "Session.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <stdexcept>

#include "shell/Application.h"

namespace Morvel::testing {

// Creates a fresh directory under the system temp directory, makes it the current directory and
// only then writes each file, so relative names, including ones with subdirectories such as
// "a/b.vsk", land inside it.
ScratchDirectory::ScratchDirectory(const std::map<std::string, std::string>& files)
    : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-session-XXXXXX");
    // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern holds the created
    // directory's real name afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
    for (const auto& [name, content] : files) {
        std::filesystem::path path(name);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
}

// Uses the error_code overloads so the destructor never throws; it leaves the scratch directory
// before removing it.
ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

namespace {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// An unset or empty variable gives the fallback; anything other than a whole decimal number up to
// UINT32_MAX, such as "12x" (strtoul stops at 'x'), records a non-fatal test failure and also
// gives the fallback.
std::uint32_t environment_count(const char* name, std::uint32_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != '\0' || value > UINT32_MAX) {
        ADD_FAILURE() << name << " is not a number: " << text;
        return fallback;
    }
    return static_cast<std::uint32_t>(value);
}

// Each subfolder of tests/transcripts holding a "cmd" file becomes one case; every other regular
// file except cmd, out and err becomes a scratch file keyed by its name.
std::vector<TranscriptCase> transcript_cases() {
    const std::filesystem::path root =
        std::filesystem::path(VESK_SOURCE_DIR) / "tests" / "transcripts";
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "cmd")) {
            folders.push_back(entry.path());
        }
    }
    // directory_iterator gives no fixed order, so sorting keeps the list of cases the same from
    // run to run.
    std::sort(folders.begin(), folders.end());
    std::vector<TranscriptCase> cases;
    for (const std::filesystem::path& folder : folders) {
        TranscriptCase transcript{folder.filename().string(), read_file(folder / "cmd"), {}};
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && name != "cmd" && name != "out" && name != "err") {
                transcript.files[name] = read_file(entry.path());
            }
        }
        cases.push_back(std::move(transcript));
    }
    return cases;
}

// Runs the work on a thread with a 1 GiB stack and waits for it; an exception thrown there is
// carried back as an exception_ptr and rethrown on the calling thread.
void on_deep_stack(const std::function<void()>& work) {
    struct Job {
        const std::function<void()>* work;
        std::exception_ptr error;
    } job{&work, nullptr};
    void* (*body)(void*) = [](void* argument) -> void* {
        Job* job = static_cast<Job*>(argument);
        try {
            (*job->work)();
        } catch (...) {
            job->error = std::current_exception();
        }
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_t thread;
    const bool started = pthread_attr_setstacksize(&attributes, std::size_t{1} << 30) == 0 &&
                         pthread_create(&thread, &attributes, body, &job) == 0;
    pthread_attr_destroy(&attributes);
    // If the stack size or the thread is refused, the work runs directly on the caller's stack.
    if (!started) {
        work();
        return;
    }
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
}

// The scratch directory and both captures outlive the work; CLOCK_THREAD_CPUTIME_ID is read on the
// deep-stack thread, and the application's destruction falls inside the timed span.
SessionOutput run_session(const std::string& lines,
                          const std::map<std::string, std::string>& files) {
    const ScratchDirectory scratch(files);
    std::istringstream input(lines);
    SessionOutput output;
    {
        Capture out(std::cout);
        Capture err(std::cerr);
        on_deep_stack([&input, &output] {
            timespec start{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
            {
                Application application(&input);
                application.start();
            }
            timespec end{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
            output.cpu_seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                                 static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
        });
        // The captured text is read while both Capture objects still exist, before the inner block
        // ends.
        output.out = out.text();
        output.err = err.text();
    }
    return output;
}

}  // namespace Morvel::testing
