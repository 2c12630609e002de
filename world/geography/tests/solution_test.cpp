/*
 * Exercises how a puzzle's solution makes an unlock, how that unlock is checked later, and how
 * both are stored as RON text. An unlock records the address where the puzzle was opened and a
 * proof, which for a secret is a product of two factors: one from the place, the puzzle and the
 * text, the other from the opening address. Several checks lean on that product.
 */
#include "world/base/tests/address_test_util.h"
#include "world/geography/solution.h"

#include <gtest/gtest.h>

#include <set>

namespace brennic {
namespace {

using test::latin;

// The secret appears twice because empty text is an edge case of its own. ProvideProof is left
// out, since it holds a ready-made proof for one place and puzzle;
// SecretReplacedByItsProofStillVerifies covers it.
std::vector<Solution> every_kind_but_proof() {
    return {
        Solution::Jaunt{},
        Solution::EnterRoom{RoomCondition::Any{}},
        Solution::InteractWithRoom{RoomCondition::Style{RoomStyle::Kind::Grove}},
        Solution::Encounter{Expertise::Architect{"hall"}},
        Solution::Collect{Expertise::Botanist{Species(7)}, 3},
        Solution::ProvideSecret{"open sesame"},
        Solution::ProvideSecret{""},
    };
}

// Fixes the exact proofs, because unlocks are stored with them: a changed hash could pass the
// make-and-check tests below yet turn away unlocks already saved.
TEST(Unlock, PinnedValues) {
    const Unlock u = Solution(Solution::Jaunt{}).get_unlock(latin("val-vne"), Puzzle::A, latin("jyak-zeh-val"));
    EXPECT_EQ(u.at, latin("jyak-zeh-val"));
    // This one has 31 digits and the next 32, as leading zeros are not written.
    EXPECT_EQ(u.proof.to_hex(), "7b251f8de9b58def1010c969dd47ac0");
    const Unlock s = Solution(Solution::ProvideSecret{"open sesame"}).get_unlock(latin("val-vne"), Puzzle::B, latin("jyak-zeh-val"));
    EXPECT_EQ(s.proof.to_hex(), "1f348ec6468ce39f91b3ea6f7d5f36fd");
}

TEST(Unlock, OpensItsOwnPuzzleFromAnywhere) {
    const Address place = latin("val-vne");
    for (const Solution& sol : every_kind_but_proof()) {
        const Unlock u1 = sol.get_unlock(place, Puzzle::C, latin("jyak-zeh-val"));
        const Unlock u2 = sol.get_unlock(place, Puzzle::C, Address::root());
        // Same solution, place and puzzle: only the opening address differs, and it alone must
        // change the proof.
        EXPECT_NE(u1.proof, u2.proof) << sol.to_string();
        EXPECT_TRUE(sol.is_unlocked_by(place, Puzzle::C, u1)) << sol.to_string();
        EXPECT_TRUE(sol.is_unlocked_by(place, Puzzle::C, u2)) << sol.to_string();
    }
}

TEST(Unlock, FailsForAnotherPlaceLetterAtOrSecret) {
    const Address place = latin("val-vne");
    for (const Solution& sol : every_kind_but_proof()) {
        Unlock u = sol.get_unlock(place, Puzzle::A, latin("jyak-zeh-val"));
        EXPECT_FALSE(sol.is_unlocked_by(place, Puzzle::B, u)) << sol.to_string();
        EXPECT_FALSE(sol.is_unlocked_by(latin("jyak-zeh-val"), Puzzle::A, u)) << sol.to_string();
        Unlock moved = u;
        // The proof is left as made for jyak-zeh-val, so an edited address no longer matches it.
        moved.at = Address::root();
        EXPECT_FALSE(sol.is_unlocked_by(place, Puzzle::A, moved)) << sol.to_string();
    }
    const Unlock secret = Solution(Solution::ProvideSecret{"a"}).get_unlock(place, Puzzle::A, place);
    EXPECT_FALSE(Solution(Solution::ProvideSecret{"b"}).is_unlocked_by(place, Puzzle::A, secret));
    // Kinds without a text share the marker: a jaunt's unlock is not a secret's.
    const Unlock jaunt = Solution(Solution::Jaunt{}).get_unlock(place, Puzzle::A, place);
    EXPECT_FALSE(Solution(Solution::ProvideSecret{""}).is_unlocked_by(place, Puzzle::A, jaunt));
    // The kind is not part of the proof, so a jaunt's unlock opens an encounter at the same place
    // and letter.
    EXPECT_TRUE(Solution(Solution::Encounter{Expertise::Architect{"x"}}).is_unlocked_by(place, Puzzle::A, jaunt));
}

TEST(Unlock, EmptySecretHashesOnlyTheEndByte) {
    const Address place = latin("val-vne");
    const Unlock u = Solution(Solution::ProvideSecret{""}).get_unlock(place, Puzzle::D, place);
    // Spells out the product: the factor for place, letter and empty text times the factor for the
    // opening address.
    EXPECT_EQ(u.proof, Proof::xps(place, Puzzle::D, "") * Proof::of_address(place));
}

TEST(Unlock, SecretReplacedByItsProofStillVerifies) {
    const Address place = latin("val-vne");
    const Solution secret = Solution::ProvideSecret{"open sesame"};
    const Solution proof = Solution::ProvideProof{Proof::xps(place, Puzzle::E, "open sesame")};
    // The stored proof is the first factor of the secret's unlock. Checking needs only the second,
    // taken from u.at, so the text itself need not be kept and the opening address may vary.
    for (const Address& at : {place, latin("jyak-zeh-val"), Address::root()}) {
        const Unlock u = secret.get_unlock(place, Puzzle::E, at);
        EXPECT_TRUE(proof.is_unlocked_by(place, Puzzle::E, u));
    }
    // A proof solution's own unlock passes when opened at its own place.
    const Unlock own = proof.get_unlock(place, Puzzle::E, place);
    EXPECT_TRUE(proof.is_unlocked_by(place, Puzzle::E, own));
    EXPECT_TRUE(secret.is_unlocked_by(place, Puzzle::E, own));
}

TEST(Solution, StoredFormRoundTrips) {
    const std::pair<Solution, std::string> cases[] = {
        {Solution::Jaunt{}, "Jaunt"},
        {Solution::EnterRoom{RoomCondition::Any{}}, "EnterRoom(Any)"},
        {Solution::InteractWithRoom{RoomCondition::Style{RoomStyle::relic(2)}}, "InteractWithRoom(Style(Relic(2)))"},
        {Solution::EnterRoom{RoomCondition::Address{latin("val-vne")}}, "EnterRoom(Address(\"val-vne\"))"},
        {Solution::Encounter{Expertise::Architect{"hall"}}, "Encounter(Architect(\"hall\"))"},
        {Solution::Collect{Expertise::Botanist{Species(7)}, 3}, "Collect(Botanist(7), 3)"},
        {Solution::ProvideSecret{"it's"}, "ProvideSecret(\"it\\'s\")"},
        {Solution::ProvideProof{Proof{255}}, "ProvideProof(\"ff\")"},
    };
    for (const auto& [s, text] : cases) {
        EXPECT_EQ(ron::write_pretty_body(ron::encode(s)), text);
        EXPECT_EQ(ron::from_str<Solution>(text), s) << text;
    }
    // Gathers the kinds that the table really used: seven kinds from eight rows, as EnterRoom
    // comes twice, and three room conditions. A kind added to kCount without a row here fails the
    // test.
    std::set<Solution::Kind> kinds;
    std::set<RoomCondition::Kind> conditions;
    for (const auto& [s, text] : cases) {
        kinds.insert(s.kind());
        if (const auto* enter = s.get_if<Solution::EnterRoom>()) conditions.insert(enter->condition.kind());
        if (const auto* interact = s.get_if<Solution::InteractWithRoom>()) conditions.insert(interact->condition.kind());
    }
    EXPECT_EQ(kinds.size(), Solution::kCount);
    EXPECT_EQ(conditions.size(), RoomCondition::kCount);
}

TEST(Solution, ReaderErrors) {
    try {
        ron::from_str<Solution>("Collect(Botanist(7))");
        // Reached only when nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::InvalidLength);
        EXPECT_NE(e.message().find("tuple variant Solution::Collect with 2 elements"), std::string::npos);
    }
    for (const char* bad : {"Guess", "EnterRoom(Somewhere)", "ProvideProof(\"-1\")", "EnterRoom"})
        EXPECT_THROW(ron::from_str<Solution>(bad), ron::Error) << bad;
}

TEST(Solution, DebugForms) {
    EXPECT_EQ(Solution(Solution::Jaunt{}).to_string(), "Jaunt");
    EXPECT_EQ(Solution(Solution::Collect{Expertise::Architect{"h"}, 2}).to_string(), "Collect(Architect(\"h\"), 2)");
    EXPECT_EQ(Solution(Solution::EnterRoom{RoomCondition::Style{RoomStyle::Kind::Grove}}).to_string(),
              "EnterRoom(Style(Grove))");
    // Debug text gives the proof in decimal; the stored form writes it in hexadecimal, so 255 is
    // "ff" there.
    EXPECT_EQ(Solution(Solution::ProvideProof{Proof{10}}).to_string(), "ProvideProof(Proof(10))");
}

TEST(Unlock, StoredForm) {
    const Unlock u{latin("val-vne"), Proof{0xabc}};
    const std::string text = ron::to_string_pretty(u);
    EXPECT_EQ(text, "#![enable(implicit_some)]\n(\n    at: \"val-vne\",\n    proof: \"abc\",\n)");
    EXPECT_EQ(ron::from_str<Unlock>(text), u);
    // Fields may come in any order and an unknown one is skipped; the loop after it rejects a
    // missing or repeated field.
    EXPECT_EQ(ron::from_str<Unlock>("(proof: \"abc\", extra: [1], at: \"val-vne\")"), u);
    for (const char* bad : {"(at: \"val-vne\")", "(proof: \"abc\")", "(at: \"val-vne\", at: \"val\", proof: \"1\")"})
        EXPECT_THROW(ron::from_str<Unlock>(bad), ron::Error) << bad;
}

TEST(SolutionMap, RoundTripsWhateverTheOrder) {
    Solutions m = {{Puzzle::A, Solution::Jaunt{}}, {Puzzle::H, Solution::ProvideSecret{"x"}}};
    // Compares maps rather than text, so the order in which entries are written does not matter.
    EXPECT_EQ(ron::from_str<Solutions>(ron::to_string_pretty(m)), m);
}

}  // namespace
}  // namespace brennic
