/*
 * Checks that bit_length gives the position of the highest set bit, counted from one, on both
 * sides of the 64-bit boundary, and 0 for zero.
 */
#include "world/util/bits.h"

#include <gtest/gtest.h>

namespace brennic {
namespace {

using u128 = unsigned __int128;

TEST(BitLength, CountsUpToTheLeadingOneBitAcrossBothHalves) {
    struct Case {
        u128 v;
        int bits;
    };
    const u128 max = ~u128{0};
    const Case cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 2},
        {0xFFFFFFFFFFFFFFFFull, 64},
        {u128{1} << 64, 65},
        {(u128{1} << 64) | 1, 65},
        {u128{1} << 127, 128},
        {max, 128},
    };
    for (const Case& c : cases) {
        // The value is printed as two 64-bit halves because standard streams have no output
        // operator for __int128.
        EXPECT_EQ(bit_length(c.v), c.bits) << static_cast<uint64_t>(c.v >> 64) << ":" << static_cast<uint64_t>(c.v);
    }
    static_assert(bit_length(5) == 3);
}

}  // namespace
}  // namespace brennic
