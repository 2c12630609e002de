/*
 * Pins siphash13 to a table of known results. Besides a few literals, the inputs are byte ramps
 * with lengths on and around multiples of eight, the size of a SipHash word, so full words and
 * leftover bytes are both tried.
 */
#include "world/geography/siphash.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brennic {
namespace {

std::string ramp(size_t n) {
    std::string s;
    // The cast keeps the low byte, so i = 37 gives 260 and stores 4; as 7 is odd, the bytes repeat
    // only after 256.
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 1));
    return s;
}

// Expected values computed independently by CPython's bytes hash (SipHash-1-3, zero keys).
TEST(SipHash13, MatchesIndependentValues) {
    struct Case {
        std::string input;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {std::string("abc"), -4594863902769663758LL},
        {std::string("\xff"), 3476900567878811119LL},
        {std::string("brennic-lock\xff"), 3676121577941730037LL},
        {ramp(1), 4952851536318644461LL},
        {ramp(2), -5604601855093661232LL},
        {ramp(3), 6395194971279471032LL},
        {ramp(7), -5471853004728186924LL},
        {ramp(8), -3301821044017527000LL},
        {ramp(9), 5675706999282627899LL},
        {ramp(15), 6228321179899629906LL},
        {ramp(16), 9109651249763150532LL},
        {ramp(17), -2227849295718392701LL},
        {ramp(24), 4070128430073297301LL},
        {ramp(63), 6644153837113340159LL},
        {ramp(64), -9129170457239315989LL},
        {ramp(65), -5841764925180596993LL},
        {ramp(255), -5552041780399699004LL},
        {ramp(256), -948047645431033652LL},
        {ramp(300), -3504474034914583196LL},
    };
    // The table holds signed numbers, hence the cast before comparing.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int64_t>(siphash13(c.input)), c.expected) << "length " << c.input.size();
}

}  // namespace
}  // namespace brennic
