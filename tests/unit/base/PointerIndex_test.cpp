// The flat address index against a standard hash map, under random sequences of setting,
// finding and erasing that make it grow and reuse removed slots.
#include "base/PointerIndex.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <unordered_map>
#include <vector>

namespace Morvel::testing {

// A fixed seed makes every run draw the same sequence, so a mismatch reproduces exactly.
TEST(PointerIndex, AgreesWithAHashMapUnderRandomOperations) {
    std::mt19937 random(7);
    // The keys are only the addresses of these elements; their contents are never read.
    std::vector<char> objects(4096);
    // With 8 keys the same few addresses are set and erased again and again, so removed slots get
    // reused; with 4096 the index must keep growing.
    for (const std::size_t range : {8u, 300u, 4096u}) {
        PointerIndex index;
        std::unordered_map<const void*, std::size_t> reference;
        for (int step = 0; step < 60000; ++step) {
            const void* key = &objects[random() % range];
            const std::size_t value = random();
            // Set, erase and find are drawn about equally often, so the map's size wanders rather
            // than only growing.
            switch (random() % 3) {
                case 0:
                    index.set(key, value);
                    reference[key] = value;
                    break;
                case 1:
                    index.erase(key);
                    reference.erase(key);
                    break;
                default: {
                    const auto found = reference.find(key);
                    EXPECT_EQ(index.find(key),
                              found == reference.end() ? PointerIndex::NONE : found->second);
                }
            }
            // The size is compared after every step, and the first divergence stops that range.
            ASSERT_EQ(index.size(), reference.size());
        }
        for (const auto& [key, value] : reference) EXPECT_EQ(index.find(key), value);
    }
}

TEST(PointerIndex, NullIsAnAddressLikeAnyOther) {
    PointerIndex index;
    // Null starts out absent like any other key; it is not treated as a reserved empty-slot
    // marker.
    EXPECT_EQ(index.find(nullptr), PointerIndex::NONE);
    index.set(nullptr, 3);
    EXPECT_EQ(index.find(nullptr), 3u);
    index.erase(nullptr);
    EXPECT_EQ(index.find(nullptr), PointerIndex::NONE);
}

}  // namespace Morvel::testing
