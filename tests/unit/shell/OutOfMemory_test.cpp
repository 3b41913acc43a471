// A command that runs out of memory for real (an allocation fails, with the memory bound set
// out of the way) ends with the out-of-memory message, and the session goes on with everything
// loaded before it.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "Process.h"

#if defined(__SANITIZE_ADDRESS__)
#define VESK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_ADDRESS_SANITIZER 1
#endif
#endif

namespace Morvel::testing {

namespace {

// Two hundred constants: a query joining their relation with itself four times would list
// 200^4 rows, far more than the process may allocate.
[[maybe_unused]] std::string wide_program() {
    std::string program =
        "module wide:\n domains:\n  literal d.\n relations:\n  thing(d).\n"
        "  w(d, d).\n facts:\n";
    for (int i = 0; i < 200; ++i) program += "  thing(c" + std::to_string(i) + ").\n";
    return program + "  w(c1, c2).\nend.\n";
}

}  // namespace

TEST(OutOfMemory, AFailedAllocationEndsTheCommandAndTheSessionGoesOn) {
#ifdef VESK_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
    const ScratchFolder folder({{"wide.vsk", wide_program()}});
    // The interpreter thread's stack reserves 1 GiB of address space; the rest leaves room for
    // the program but not for the join.
    const std::size_t limit = std::size_t{1536} << 20;
    const ProcessResult result =
        run_interpreter(folder, {"--memory-limit=1000000"},
                        "import \"wide.vsk\".\n"
                        "wide.thing(A), wide.thing(B), wide.thing(C), wide.thing(D).\n"
                        "wide.w(c1, X).\n",
                        limit);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              "Not enough memory to finish the command; it was stopped and nothing it changed "
              "was kept.\n");
    EXPECT_NE(result.out.find("# Program loaded!\n# # == Results ==\nX: c2 = true\n"),
              std::string::npos)
        << result.out;
#endif
}

}  // namespace Morvel::testing
