/*
 * Pins the 128-bit proofs made from a bare number or from an address, puzzle and text, then covers
 * their hexadecimal text form. The expected proofs are literals, not values worked out again by
 * the test, so a change in the calculation shows even if the code still agrees with itself.
 * Reading is tested at the edges of the 128-bit range and with malformed text.
 */
#include "world/geography/proof.h"

#include <gtest/gtest.h>

#include "world/base/tests/address_test_util.h"

namespace brennic {
namespace {

// C++ has no 128-bit literals, so values are joined from two halves. The cast must come before the
// shift, because shifting a 64-bit value by 64 is undefined.
constexpr u128 u128_of(uint64_t hi, uint64_t lo) { return static_cast<u128>(hi) << 64 | lo; }
// Until the `#undef`, `u128` names the joining function and not the type. That is why the structs
// below spell out `unsigned __int128`.
#define u128 u128_of

using test::latin;

// Stored unlocks depend on these values: a change here breaks every player's saved progress.
TEST(Proof, PinnedValuesOfBareNumbers) {
    struct Case {
        unsigned __int128 number, proof;
    };
    const Case cases[] = {
        {u128(0x0ULL, 0x0ULL), u128(0x63af674c243eeff9ULL, 0x30977b9c286bd641ULL)},
        {u128(0x0ULL, 0x1ULL), u128(0x732f261b6d0f0d5dULL, 0x240241a2e97d72efULL)},
        {u128(0x0ULL, 0x32ULL), u128(0xa9cdf06266aa95deULL, 0xfed60b6295c88d01ULL)},
        {u128(0xffffffffffffffffULL, 0xffffffffffffffffULL), u128(0x2c806c082e362cb4ULL, 0x1aa67497cf2b4562ULL)},
    };
    // Comparing hex text makes a mismatch readable in the test output.
    for (const Case& c : cases) EXPECT_EQ(Proof::make(c.number).to_hex(), Proof{c.proof}.to_hex());
}

TEST(Proof, PinnedValuesOfAddressPuzzleAndText) {
    struct Case {
        const char* address;
        Puzzle puzzle;
        const char* text;
        unsigned __int128 proof;
    };
    // The rows vary depth, puzzle and text, with an empty and a non-ASCII text among them. The
    // last two differ in text alone, and the third uses the marker constant as its text.
    const Case cases[] = {
        {"val", Puzzle::A, "", u128(0x9e83f3575ff585d1ULL, 0x342f7da70609f7f8ULL)},
        {"val-vne", Puzzle::C, "secret", u128(0x9be6b13839e7d18eULL, 0x56328c7e688254a0ULL)},
        {"jyak-zeh-val", Puzzle::H, "brennic-lock", u128(0x7ad86fe0cacfa26bULL, 0xa4e649df15a83140ULL)},
        {"jyak-zeh-val", Puzzle::H, "caf\u00e9", u128(0x3812040086d4e0e6ULL, 0x81371f2152dce118ULL)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Proof::xps(latin(c.address), c.puzzle, c.text).to_hex(), Proof{c.proof}.to_hex()) << c.address;
}
#undef u128

TEST(Proof, ConstantsNeverChange) {
    // A changed constant is named here directly, where the pinned proofs show only that some
    // result moved.
    EXPECT_EQ(proof_constants::kMultiplier, 0xd6e8feb86659fd93ULL);
    EXPECT_EQ(proof_constants::kAddend, 0x7b3a1f0c5d9e2461ULL);
    EXPECT_EQ(proof_constants::kMarker, "brennic-lock");
}

TEST(Proof, AddressesEnterOnlyThroughTheirRoomPath) {
    // "val" at Expanse and "val-val"-like paths: same room path gives the same factor.
    Address a = Address::root();
    Address b = Address::root();
    b.division = Division::Realm;  // level 1 is the empty path: appends nothing
    ASSERT_EQ(room_path(a), room_path(b));
    EXPECT_EQ(Proof::xps(a, Puzzle::B, "x"), Proof::xps(b, Puzzle::B, "x"));
    // The counterpart: with puzzle and text unchanged, a different room path must change the
    // proof.
    EXPECT_NE(Proof::xps(a, Puzzle::B, "x"), Proof::xps(latin("val-vne"), Puzzle::B, "x"));
}

TEST(Proof, HexText) {
    // Hex text is lower case without padding, so zero is a single digit and the largest value has
    // 32.
    EXPECT_EQ(Proof{0}.to_hex(), "0");
    EXPECT_EQ(Proof{~static_cast<unsigned __int128>(0)}.to_hex(), std::string(32, 'f'));
    EXPECT_EQ(Proof{0xabc}.to_hex(), "abc");
    EXPECT_EQ(Proof{0}.to_string(), "Proof(0)");
    // `to_string` writes decimal, unlike `to_hex`; this number is 2^128 - 1.
    EXPECT_EQ(Proof{~static_cast<unsigned __int128>(0)}.to_string(),
              "Proof(340282366920938463463374607431768211455)");
}

TEST(Proof, ReadsStoredText) {
    const auto read = [](const std::string& s) { return ron::from_str<Proof>("\"" + s + "\""); };
    EXPECT_EQ(read("ABCdef").value, 0xabcdefu);
    // One leading plus sign is allowed, and the digits are hexadecimal, so "10" is 16.
    EXPECT_EQ(read("+10").value, 16u);
    EXPECT_EQ(read("0000000000000000000000000000000000000001").value, 1u);  // 40 digits, leading zeros
    EXPECT_EQ(read(std::string(32, 'f')).value, ~static_cast<unsigned __int128>(0));
    // The limit is on the value, not the length: 1 followed by 32 zeros is 2^128, the first number
    // that does not fit. Spaces, a minus sign, a second plus and a "0x" prefix are refused too.
    for (const std::string& bad : std::vector<std::string>{"-1", "+", "", " 1", "1 ", "g", "0x1", "1" + std::string(32, '0'), "++1"}) {
        try {
            read(bad);
            ADD_FAILURE() << bad;
        } catch (const ron::Error& e) {
            EXPECT_EQ(e.message(), "String value could not be parsed as a Proof") << bad;
        }
    }
    // The digits would be valid, but a proof must be a quoted string.
    EXPECT_THROW(ron::from_str<Proof>("12"), ron::Error);  // not a string
}

TEST(Proof, RoundTrips) {
    // Both ends of the range are included, since they give the shortest and longest text.
    for (unsigned __int128 v : {static_cast<unsigned __int128>(0), static_cast<unsigned __int128>(1),
                                Proof::make(7).value, ~static_cast<unsigned __int128>(0)}) {
        const Proof p{v};
        EXPECT_EQ(ron::from_str<Proof>(ron::write_pretty_body(ron::encode(p))), p);
    }
}

}  // namespace
}  // namespace brennic
