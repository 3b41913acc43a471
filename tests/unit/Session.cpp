// One interpreter session in this process, its output captured by swapping the buffers of the
// standard streams, in a scratch working directory.
#include "Session.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <functional>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "shell/Application.h"

namespace Morvel::testing {

namespace {

// Points a standard stream at a string buffer for as long as it lives.
class Capture {
  public:
    explicit Capture(std::ostream& stream) : stream_(stream), saved_(stream.rdbuf(text_.rdbuf())) {}
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    ~Capture() { stream_.rdbuf(saved_); }
    std::string text() const { return text_.str(); }

  private:
    std::ostream& stream_;
    std::ostringstream text_;
    std::streambuf* saved_;
};

// A fresh directory made the working directory for as long as it lives, then removed.
class ScratchDirectory {
  public:
    ScratchDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesk-session-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }

  private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Runs the work on a thread with the stack the interpreter has in the program (see
// src/shell/main.cpp): deep input and long chains recurse once per level.
void run_on_large_stack(const std::function<void()>& work) {
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_t thread;
    if (pthread_attr_setstacksize(&attributes, std::size_t{1} << 30) == 0 &&
        pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) == 0) {
        pthread_join(thread, nullptr);
    } else {
        work();
    }
    pthread_attr_destroy(&attributes);
}

}  // namespace

SessionOutput run_session(const std::string& lines,
                          const std::map<std::string, std::string>& files) {
    ScratchDirectory scratch;
    for (const auto& [name, content] : files) {
        std::filesystem::path path(name);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    std::istringstream input(lines);
    SessionOutput output;
    {
        Capture out(std::cout);
        Capture err(std::cerr);
        run_on_large_stack([&input, &output] {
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
        output.out = out.text();
        output.err = err.text();
    }
    return output;
}

}  // namespace Morvel::testing
