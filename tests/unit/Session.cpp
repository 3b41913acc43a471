// One interpreter session in this process, its output captured by swapping the buffers of the
// standard streams, in a scratch working directory.
#include "Session.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <stdexcept>

#include "shell/Application.h"

namespace Morvel::testing {

ScratchDirectory::ScratchDirectory(const std::map<std::string, std::string>& files)
    : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-session-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
    for (const auto& [name, content] : files) {
        std::filesystem::path path(name);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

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
    if (!started) {
        work();
        return;
    }
    pthread_join(thread, nullptr);
    if (job.error) std::rethrow_exception(job.error);
}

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
        output.out = out.text();
        output.err = err.text();
    }
    return output;
}

}  // namespace Morvel::testing
