// Interrupt: Ctrl-C (SIGINT) asks the running command to stop; long loops poll for the request
// and stop by raising the interpreter's normal error, so every clean-up path of an error runs.
#pragma once

#include <atomic>

namespace Morvel {

/// The message of a command stopped by Ctrl-C.
inline constexpr const char* INTERRUPTED_MESSAGE = "Interrupted.\n";

namespace interrupt_state {
/// Set by the signal handler while a command runs; cleared when the next command starts.
extern std::atomic<bool> requested;
}  // namespace interrupt_state

/// What a SIGINT that arrives while no command runs does.
enum idle_interrupt {
    IDLE_INTERRUPT_TERMINATES = 0,  // the default action: the process ends
    IDLE_INTERRUPT_IGNORED = 1,     // nothing (the line editor reads Ctrl-C as a key instead)
};

/// Installs the SIGINT handler (once per process; a later call only changes the idle mode).
void install_interrupt_handler(idle_interrupt idle);

/// Raises the interruption ("Interrupted.") when Ctrl-C was pressed during the running command.
/// The request stays until the command ends, so a poll after a caught error stops it again.
inline void poll_interrupt();

/// Whether Ctrl-C was pressed during the running command.
inline bool interrupt_requested() {
    return interrupt_state::requested.load(std::memory_order_relaxed);
}

[[noreturn]] void raise_interrupted();

inline void poll_interrupt() {
    if (interrupt_requested()) raise_interrupted();
}

/// Marks one command as running for as long as it lives: a SIGINT in that time is a request to
/// stop it. Starts and ends with no request pending.
class CommandScope {
  public:
    CommandScope();
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;
};

}  // namespace Morvel
