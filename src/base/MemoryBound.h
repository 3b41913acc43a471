// The memory bound: how large one table of tuples (a relation's model, a query's result, a join)
// may grow before the command building it is stopped with a message, instead of the process
// being killed when the machine runs out of memory.
#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "base/Exception.h"

namespace Morvel {

/// The bound in bytes: set_memory_bound_bytes, else the environment variable VESK_MEMORY_LIMIT_MB
/// (mebibytes), else half of the machine's physical memory.
std::size_t memory_bound_bytes();
/// A bound in mebibytes as `--memory-limit` and VESK_MEMORY_LIMIT_MB give it: a whole number
/// from 1 to 2^40; 0 when the text is not one.
std::size_t parse_mebibytes(const char* text);
void set_memory_bound_bytes(std::size_t bytes);

/// Throws the interpreter's error "Stopped: ... would need more than N MiB of memory ..." when
/// a table is about to take more than the bound.
void check_memory_bound(std::size_t bytes);

/// The message of a command that ran out of memory (an allocation failed).
std::string out_of_memory_message();

/// Runs the work; a failed allocation in it becomes the interpreter's error with the
/// out-of-memory message, so that the clean-up made for errors runs for it too.
template <typename Work>
void guard_memory(Work work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        throw new Exception(out_of_memory_message());
    }
}

}  // namespace Morvel
