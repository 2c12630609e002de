// The stored form of place records and world-data files.
#include <gtest/gtest.h>

#include "ron/tests/ron_test_util.h"
#include "world/geography/place.h"
#include "world/geography/tests/geography_test_util.h"

namespace brennic {
namespace {

using test::body;
using test::latin;

// The header lets optional fields be written bare, as in name: "A" instead of name: Some("A").
// Texts made by `body` lack it, so they are read back through this helper.
Place place_of(const std::string& text) { return ron::from_str<Place>("#![enable(implicit_some)]\n" + text); }

// Adds no header, unlike place_of, so optional fields in the text need their Some.
ron::ErrorKind error_kind(const std::string& text) { return test::decode_error<GeographyData>(text).kind(); }

TEST(PlaceFormat, DefaultPlaceIsAnEmptyRecordBothWays) {
    EXPECT_EQ(body(Place{}), "()");
    EXPECT_EQ(place_of("()"), Place{});
    // A place without a name is shown as an underscore.
    EXPECT_EQ(Place{}.to_string(), "_");
}

TEST(PlaceFormat, ExplicitDefaultsReadAndVanishWhenWritten) {
    const Place p = place_of(
        "(edit_policy: Open, state: Unvisited, links: {}, interior: [], solutions: {}, secret_interior: [], "
        "decals: {})");
    EXPECT_EQ(p, Place{});
    // Fields equal to their default are left out, so spelling them all out yields the same bytes
    // as an empty record.
    EXPECT_EQ(body(p), "()");
}

TEST(PlaceFormat, FieldsAreWrittenInTheirFixedOrderWhateverTheInputOrder) {
    // The input runs roughly backwards to show that order comes from the writer. 4294967295 is
    // 2^32 - 1, the largest value an unsigned 32-bit coordinate can take.
    const Place p = place_of(
        "(knowledge: {}, state: Visited, links: {NpcMoved: \"val-vne\"}, lineage: \"val\", reject: \"why\", "
        "edit_policy: Locked, comment: \"note\", name: \"Hall\", decals: {(4294967295, 0): Good})");
    EXPECT_EQ(body(p),
              "(\n"
              "    name: \"Hall\",\n"
              "    comment: \"note\",\n"
              "    edit_policy: Locked,\n"
              "    reject: \"why\",\n"
              "    lineage: \"val\",\n"
              "    links: {\n"
              "        NpcMoved: \"val-vne\",\n"
              "    },\n"
              "    state: Visited,\n"
              "    decals: {\n"
              "        (4294967295, 0): Good,\n"
              "    },\n"
              "    knowledge: {},\n"
              ")");
    EXPECT_EQ(place_of(body(p)), p);
    // Present but empty knowledge is not the same as none.
    ASSERT_TRUE(p.knowledge.has_value());
    EXPECT_TRUE(p.knowledge->entries.empty());
    EXPECT_EQ(p.to_string(), "Hall");
}

TEST(PlaceFormat, EveryFieldSurvivesARoundTrip) {
    Place p;
    // The quotes here and the line break in the comment must be escaped by the writer and restored
    // by the reader.
    p.name = "It's \"here\"";
    p.comment = "line\nbreak";
    p.edit_policy = EditPolicy::Kind::Locked;
    p.lineage = Lineage{latin("val-vne")};
    p.links[Link::Supplies] = latin("val");
    p.links[Link::TeleportsFrom] = latin("val-vne-val");
    p.state = PlaceState::Visited;
    p.speciality = Speciality::Storyteller{"tales", 2, std::nullopt};
    p.interior = {Blueprint::Template{"hall"}, Blueprint::Rock{}};
    p.solutions[Puzzle::A] = Solution::ProvideSecret{"open sesame"};
    p.solutions[Puzzle::C] = Solution::Jaunt{};
    p.secret_interior = {Blueprint::Description{"hidden"}};
    p.decals[{7, 9}] = Decal::Bitchart{7, 9};
    p.decals[{1, 2}] = Decal::Char{U'é'};
    // Derived from the speciality set above, so it holds one entry: story 2 of "tales", known at
    // val-vne.
    p.knowledge = Knowledge::from_speciality(*p.speciality, latin("val-vne"));
    p.on_enter = Action{};
    p.on_look = Action{};
    // Unlike `body`, this writes the header too, so the text can go straight to from_str without
    // place_of. Comparing whole places catches any field set above that is lost or altered on the
    // way.
    const std::string text = ron::to_string_pretty(p);
    EXPECT_EQ(ron::from_str<Place>(text), p);
}

TEST(PlaceFormat, UnknownFieldsAreSkippedAndDroppedOnWriting) {
    // The unknown value is nested, so the reader must skip it as a whole, up to its matching
    // bracket, before the record can end.
    const Place p = place_of("(name: \"A\", added_later: [1, 2, (x: 3)])");
    EXPECT_EQ(body(p), "(\n    name: \"A\",\n)");
}

TEST(PlaceFormat, ReadingErrors) {
    struct Case {
        const char* text;
        ron::ErrorKind kind;
    };
    // Each text has one fault, so the kind can be matched exactly. A cell with three numbers fails
    // by its length; a lineage that is a proper string but no address fails as Custom; Password
    // without its text fails by type.
    const Case cases[] = {
        {"(name: \"a\", name: \"b\")", ron::ErrorKind::DuplicateField},
        {"(edit_policy: Closed)", ron::ErrorKind::UnknownVariant},
        {"(state: Seen)", ron::ErrorKind::UnknownVariant},
        {"(links: {Teleports: \"val\"})", ron::ErrorKind::UnknownVariant},
        {"(decals: {(1, 2, 3): Good})", ron::ErrorKind::InvalidLength},
        {"(lineage: \"Not An Address\")", ron::ErrorKind::Custom},
        {"(edit_policy: Password)", ron::ErrorKind::InvalidType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            place_of(c.text);
            // Doesn't end the test, so the remaining cases still run; the trace names the text
            // that was accepted.
            ADD_FAILURE() << "read without error";
        } catch (const ron::Error& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
    }
    // The same text is in the table above, which already proves that it throws. Here the message
    // is examined: it must list the variants that would have been accepted.
    try {
        place_of("(edit_policy: Closed)");
    } catch (const ron::Error& e) {
        const std::string what = e.what();
        for (const char* name : {"Open", "Password", "Md5", "Locked"}) EXPECT_NE(what.find(name), std::string::npos) << what;
    }
}

TEST(PlaceFormat, WithoutTheHeaderAnOptionalNeedsItsWrapper) {
    // The inverse of place_of: with no header, a bare "x" is a string where an optional is
    // expected, and the read fails.
    EXPECT_EQ(ron::from_str<GeographyData>("(places: {\"val\": (name: Some(\"x\"))})").places.at(latin("val")).name, "x");
    EXPECT_EQ(error_kind("(places: {\"val\": (name: \"x\")})"), ron::ErrorKind::InvalidType);
}

TEST(EditPolicy, SecretTextsAreKeptVerbatimLockedAndNeverShown) {
    for (const char* text : {"(edit_policy: Password(\"hunter2\"))", "(edit_policy: Md5(\"5f73bbd8c810d082\"))"}) {
        SCOPED_TRACE(text);
        Place p = place_of(text);
        EXPECT_TRUE(p.edit_policy.is_locked());
        const std::string written = body(p);
        // The stored form has to carry the secret, or the policy would change on the next load.
        // The display form must leave it out and gives the kind alone, such as "Password".
        EXPECT_EQ(place_of(written), p);
        // Each text holds one secret; the kind tells which one to search for.
        const std::string secret = p.edit_policy.kind() == EditPolicy::Kind::Password ? "hunter2" : "5f73bbd8c810d082";
        EXPECT_NE(written.find(secret), std::string::npos);
        EXPECT_EQ(p.edit_policy.to_string().find(secret), std::string::npos);
        p.name = "Vault";
        EXPECT_EQ(p.to_string(), "Vault");
    }
    EXPECT_FALSE(EditPolicy().is_locked());
    EXPECT_TRUE(EditPolicy(EditPolicy::Kind::Locked).is_locked());
    EXPECT_EQ(EditPolicy::password("x").to_string(), "Password");
}

TEST(GeographyDataFormat, PlacesAreWrittenInAddressOrder) {
    GeographyData d;
    // Deeper divisions come later whatever their words; within one division the levels decide.
    const Address settlement = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige");
    // The two rooms differ in their last word alone, so the division cannot order them and the
    // levels must.
    const Address room = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-gawitufowey");
    const Address room2 = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw-geksufowey");
    const Address building = latin("zagonga-dikewivaw-jmuldodow-jrulkawud-kimtlige-vawimpowefaw");
    // Filled deepest first, so the expected order cannot come from the order of insertion.
    for (const Address& a : {room2, room, building, settlement}) d.places[a].name = a.to_latin();
    const std::string text = ron::to_string_pretty(d);
    // rfind with position 0 tests whether the text begins with this header and opening.
    ASSERT_EQ(text.rfind("#![enable(implicit_some)]\n(\n    places: {\n", 0), 0u) << text;
    EXPECT_EQ(text.back(), ')');
    std::vector<size_t> at;
    std::vector<Address> expected = {settlement, building, room, room2};
    // Sorts just the two rooms with Address's own comparison. Settlement and building keep the
    // places given by hand, so the rule that deeper divisions come later is tested independently
    // of that comparison.
    std::sort(expected.begin() + 2, expected.end());
    // The settlement's text is the beginning of all the other addresses, and each address also
    // occurs as a name. The closing quote, colon and bracket make the search match the record's
    // key and nothing else. Rising offsets then mean the records are in order.
    for (const Address& a : expected) at.push_back(text.find("\"" + a.to_latin() + "\": ("));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << text;
    EXPECT_EQ(ron::from_str<GeographyData>(text), d);
}

TEST(GeographyDataFormat, FileLevelRules) {
    // The unknown field `place` is itself skipped; what fails is the absence of `places`.
    EXPECT_EQ(error_kind("(place: {})"), ron::ErrorKind::MissingField);
    EXPECT_EQ(error_kind("(places: {}, places: {})"), ron::ErrorKind::DuplicateField);
    EXPECT_EQ(error_kind("(places: {\"Val\": ()})"), ron::ErrorKind::Custom);
    EXPECT_EQ(error_kind("(places: {}) x"), ron::ErrorKind::TrailingCharacters);
    EXPECT_EQ(error_kind("OtherName(places: {})"), ron::ErrorKind::TypeNameMismatch);
    // The type name may be given if it is the right one, and unknown fields and a trailing comment
    // are accepted at file level too.
    EXPECT_TRUE(ron::from_str<GeographyData>("GeographyData(places: {}, other: 1) // end").places.empty());
    // The same address twice: the later record is kept.
    const GeographyData d = ron::from_str<GeographyData>(
        test::world_file("\"val\": (name: \"first\"), \"val\": (name: \"second\")"));
    ASSERT_EQ(d.places.size(), 1u);
    EXPECT_EQ(d.places.at(latin("val")).name, "second");
}

TEST(PlaceTemplate, ReplacesTheFirstTemplateOrAppends) {
    Place p;
    p.interior = {Blueprint::Rock{}, Blueprint::Template{"a"}, Blueprint::Template{"b"}};
    // One template is replaced in its position and the second one stays, so the order of the other
    // blueprints is preserved.
    p.replace_template(Blueprint::Template{"new"});
    EXPECT_EQ(p.interior, (std::vector<Blueprint>{Blueprint::Rock{}, Blueprint::Template{"new"},
                                                  Blueprint::Template{"b"}}));
    Place q;
    q.interior = {Blueprint::Rock{}};
    // With no template to replace, the new one goes to the end, after the rock.
    q.replace_template(Blueprint::Template{"new"});
    EXPECT_EQ(q.interior, (std::vector<Blueprint>{Blueprint::Rock{}, Blueprint::Template{"new"}}));
}

}  // namespace
}  // namespace brennic
