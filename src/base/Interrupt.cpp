// The SIGINT handler and the state it shares with the polls: lock-free atomics only, which is all
// an asynchronous signal handler may touch.
#include "base/Interrupt.h"

#include <signal.h>

#include "base/Exception.h"

namespace Morvel {

namespace interrupt_state {
std::atomic<bool> requested{false};
}  // namespace interrupt_state

namespace {

std::atomic<bool> command_running{false};
std::atomic<int> idle_mode{IDLE_INTERRUPT_TERMINATES};
std::atomic<bool> installed{false};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

extern "C" void on_interrupt(int signal_number) {
    if (command_running.load(std::memory_order_relaxed)) {
        interrupt_state::requested.store(true, std::memory_order_relaxed);
        return;
    }
    if (idle_mode.load(std::memory_order_relaxed) == IDLE_INTERRUPT_TERMINATES) {
        // Between commands of a script Ctrl-C ends the process, as it would without a handler.
        signal(signal_number, SIG_DFL);
        raise(signal_number);
    }
}

}  // namespace

void install_interrupt_handler(idle_interrupt idle) {
    idle_mode.store(idle, std::memory_order_relaxed);
    if (installed.exchange(true)) return;
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // Reads of the terminal or of a pipe resume after the handler; the polls do the stopping.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

void raise_interrupted() {
    throw new Exception(INTERRUPTED_MESSAGE);
}

CommandScope::CommandScope() {
    interrupt_state::requested.store(false, std::memory_order_relaxed);
    command_running.store(true, std::memory_order_relaxed);
}

CommandScope::~CommandScope() {
    command_running.store(false, std::memory_order_relaxed);
    interrupt_state::requested.store(false, std::memory_order_relaxed);
}

}  // namespace Morvel
