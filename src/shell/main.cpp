// The entry point: runs one interpreter over standard input on a thread with a deep stack.
#include <pthread.h>

#include <cstdio>

#include "shell/Application.h"

namespace {

// Reasoning over deeply nested expressions recurses; a large stack keeps such input from
// overflowing it. The stack is reserved, not committed, so it costs nothing until used.
constexpr std::size_t STACK_SIZE = std::size_t{1} << 30;

void* run_interpreter(void*) {
    Morvel::Application application;
    application.start();
    return nullptr;
}

}  // namespace

int main() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_t thread;
    if (pthread_attr_setstacksize(&attributes, STACK_SIZE) != 0 ||
        pthread_create(&thread, &attributes, run_interpreter, nullptr) != 0) {
        // Without a larger stack the interpreter still runs, only with the default one.
        run_interpreter(nullptr);
    } else {
        pthread_join(thread, nullptr);
    }
    pthread_attr_destroy(&attributes);
    return 0;
}
