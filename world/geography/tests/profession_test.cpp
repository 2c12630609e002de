/*
 * Pins the names, order and stored form of the profession, level and puzzle enums. The same names
 * serve as display text and as RON text, so renaming a value also changes what stored data must
 * contain. Unknown names must fail with an error that lists the accepted ones.
 */
#include "world/geography/profession.h"

#include <gtest/gtest.h>

#include "world/geography/puzzle.h"

namespace brennic {
namespace {

TEST(ProfessionIter, YieldsEightInOrderThenNone) {
    ProfessionIter it;
    std::vector<std::string_view> names;
    while (auto p = it.next()) names.push_back(to_string(*p));
    EXPECT_EQ(names, (std::vector<std::string_view>{"Default", "Botanist", "Zoologist", "Storyteller", "Portal",
                                                    "Architect", "Maker", "SecretHolder"}));
    // Asking twice shows that the iterator stays exhausted and does not start over.
    EXPECT_FALSE(it.next());
    EXPECT_FALSE(it.next());
}

TEST(Profession, StoredForm) {
    ProfessionIter it;
    while (auto p = it.next()) {
        // The stored form is the bare name without quotes, so it must equal the display text.
        const std::string text = ron::write_pretty_body(ron::encode(*p));
        EXPECT_EQ(text, to_string(*p));
        EXPECT_EQ(ron::from_str<Profession>(text), *p);
    }
    EXPECT_EQ(ron::from_str<ProfessionLevel>("Journeyman"), ProfessionLevel::Journeyman);
}

TEST(Profession, UnknownNamesListTheValidOnes) {
    try {
        // Names are case-sensitive, so the lower-case spelling is unknown.
        ron::from_str<Profession>("botanist");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        EXPECT_NE(e.message().find("`botanist`"), std::string::npos) << e.message();
        // The list keeps the iterator's order and puts "or" before the last name.
        EXPECT_NE(e.message().find("`Default`, `Botanist`, `Zoologist`, `Storyteller`, `Portal`, `Architect`, "
                                   "`Maker` or `SecretHolder`"),
                  std::string::npos)
            << e.message();
    }
    try {
        ron::from_str<ProfessionLevel>("Grandmaster");
        ADD_FAILURE();
    } catch (const ron::Error& e) {
        EXPECT_EQ(e.kind(), ron::ErrorKind::UnknownVariant);
        EXPECT_NE(e.message().find("`Default`, `Beginner`, `Initiate`, `Apprentice`, `Journeyman`, `Adept`, "
                                   "`Master` or `Elder`"),
                  std::string::npos)
            << e.message();
    }
}

TEST(Puzzle, LettersAndBits) {
    const char* letters = "ABCDEFGH";
    for (int i = 0; i < 8; ++i) {
        const Puzzle p = ron::from_str<Puzzle>(std::string(1, letters[i]));
        // Each letter is one bit: A is 1, C is 4 and H is 128.
        EXPECT_EQ(static_cast<int>(p), 1 << i);
        EXPECT_EQ(to_string(p), std::string(1, letters[i]));
        EXPECT_EQ(ron::write_pretty_body(ron::encode(p)), std::string(1, letters[i]));
    }
    // Lower case, a letter past H and a quoted string are all refused, since a puzzle is read as a
    // bare name.
    for (const char* bad : {"a", "I", "\"A\""}) EXPECT_THROW(ron::from_str<Puzzle>(bad), ron::Error) << bad;
}

}  // namespace
}  // namespace brennic
