// The memory bound: read once, checked when a table grows (rarely: its capacity doubles).
#include "base/MemoryBound.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/Exception.h"

namespace Morvel {

namespace {

// One mebibyte, 2^20 bytes; the bound is set and reported in these units.
constexpr std::size_t MEBIBYTE = std::size_t{1} << 20;

// The first source that gives a bound wins. A positive VESK_MEMORY_LIMIT_MB comes first, then half
// of physical memory, then 4096 MiB. For example, 16 GiB of physical memory gives a bound of 8
// GiB.
std::size_t default_bound() {
    // The program refuses a value that is not a bound at start (see Options.cpp).
    if (const char* text = std::getenv("VESK_MEMORY_LIMIT_MB")) {
        // Unreadable text parses to 0 and falls through to the physical-memory bound.
        if (const std::size_t mebibytes = parse_mebibytes(text); mebibytes > 0) {
            return mebibytes * MEBIBYTE;
        }
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page_size > 0) {
        return static_cast<std::size_t>(pages) * static_cast<std::size_t>(page_size) / 2;
    }
    return std::size_t{4096} * MEBIBYTE;
}

std::size_t& bound() {
    // The local static reads the environment on first use only. set_memory_bound_bytes overwrites
    // this same storage.
    static std::size_t bytes = default_bound();
    return bytes;
}

}  // namespace

std::size_t parse_mebibytes(const char* text) {
    char* end = nullptr;
    errno = 0;
    const unsigned long long mebibytes = std::strtoull(text, &end, 10);
    // Rejects text with no digits, trailing characters, overflow, zero, or a leading '-'. It also
    // rejects anything above 2^40. At 2^40 MiB the bound is 2^60 bytes, which still fits a 64-bit
    // size_t.
    if (end == text || *end != '\0' || errno != 0 || mebibytes == 0 || text[0] == '-' ||
        mebibytes > (std::size_t{1} << 40)) {
        return 0;
    }
    return static_cast<std::size_t>(mebibytes);
}

std::size_t memory_bound_bytes() {
    return bound();
}

void set_memory_bound_bytes(std::size_t bytes) {
    bound() = bytes;
}

void check_memory_bound(std::size_t bytes) {
    // Equal to the bound still passes. With a 4096 MiB bound, 4096 MiB is accepted and one byte
    // more raises. The message shows the bound rounded down to whole MiB.
    if (bytes <= bound()) return;
    throw new Exception("Stopped: a table of tuples would need more than " +
                        std::to_string(bound() / MEBIBYTE) +
                        " MiB of memory (the memory bound; see --memory-limit).\n");
}

std::string out_of_memory_message() {
    return "Not enough memory to finish the command; it was stopped and nothing it changed was "
           "kept.\n";
}

}  // namespace Morvel
