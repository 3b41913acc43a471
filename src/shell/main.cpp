// The entry point: reads the command line, then runs one interpreter on a thread with a deep
// stack over the files, statements and standard input it names.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "base/Interrupt.h"
#include "base/MemoryBound.h"
#include "base/Output.h"
#include "shell/Application.h"
#include "shell/LineEditor.h"
#include "shell/Options.h"

namespace {

// Reasoning over deeply nested expressions recurses; a large stack keeps such input from
// overflowing it. The stack is reserved, not committed, so it costs nothing until used.
constexpr std::size_t STACK_SIZE = std::size_t{1} << 30;

struct Session {
    const Morvel::Options* options;  // borrowed
    int status = 0;
};

// Files first, then the statements of -e, then standard input unless there were statements.
// Returns the exit status.
int run_session(const Morvel::Options& options) {
    using namespace Morvel;
    const bool reads_input = options.statements.empty();
    const bool interactive = reads_input && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    // At an interactive prompt Ctrl-C is a key of the line editor; elsewhere it ends the process
    // between commands, as it would without a handler.
    install_interrupt_handler(interactive ? IDLE_INTERRUPT_IGNORED : IDLE_INTERRUPT_TERMINATES);
    if (options.memory_limit_mib > 0) set_memory_bound_bytes(options.memory_limit_mib << 20);
    std::unique_ptr<LineEditor> editor;
    bool failed = false;
    {
        Application application;
        application.set_gnu_errors(options.gnu_errors);
        for (const std::string& file : options.files) application.import_file(file);
        for (const std::string& statement : options.statements) {
            if (application.execute_line(statement) == 0) break;
        }
        if (reads_input) {
            if (interactive) {
                editor = std::make_unique<LineEditor>(options.history_file);
                application.set_line_source(editor.get());
            }
            application.start();
        }
        failed = application.get_output()->errors_reported() > 0;
    }
    return options.status_on_error && failed ? 1 : 0;
}

void* run_interpreter(void* data) {
    auto* session = static_cast<Session*>(data);
    session->status = run_session(*session->options);
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    Morvel::Options options;
    switch (Morvel::parse_options(argc, argv, options)) {
        case Morvel::OPTIONS_EXIT:
            return 0;
        case Morvel::OPTIONS_USAGE:
            return 2;
        case Morvel::OPTIONS_RUN:
            break;
    }
    Session session{&options};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_t thread;
    if (pthread_attr_setstacksize(&attributes, STACK_SIZE) != 0 ||
        pthread_create(&thread, &attributes, run_interpreter, &session) != 0) {
        // Without a larger stack the interpreter still runs, only with the default one.
        run_interpreter(&session);
    } else {
        pthread_join(thread, nullptr);
    }
    pthread_attr_destroy(&attributes);
    return session.status;
}
