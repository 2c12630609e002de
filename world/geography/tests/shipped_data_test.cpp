// The data files the game ships: pools, templates, the initial configuration and the places.
#include <gtest/gtest.h>

#include <set>

#include "core/file.h"
#include "ron/reader.h"
#include "world/cave/maze.h"
#include "world/geography/geography.h"
#include "world/geography/pool.h"
#include "world/geography/template.h"
#include "world/util/asset.h"
#include "world/geography/config.h"

namespace brennic {
namespace {

using K = Blueprint::Kind;

// Loads the places on first use and shares them as const, so the files are read once per test run.
// A loading error is reported in whichever test calls this first.
const Geography& shipped_places() {
    static const Geography geography = [] {
        Geography g;
        // Messages printed while loading are captured and dropped to keep the test output
        // readable.
        testing::internal::CaptureStderr();
        const auto error = g.add_from_pathbuf(std::filesystem::path(BRENNIC_SOURCE_DIR) / "places");
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(error) << error->what();
        return g;
    }();
    return geography;
}

// The two-character keys of the build colours.
std::set<std::string> material_keys() {
    std::set<std::string> keys;
    const ron::Document doc = ron::parse(read_file(get_asset_path("materials.ron"), {}));
    // Rows without a `key` field add nothing to the set.
    for (const ron::Value& row : doc.root.elements())
        if (const ron::Value* key = row.field("key")) keys.insert(key->text().substr(0, 2));
    return keys;
}

// A design key that draws a build colour (rather than clearing, marking or placing an actor).
bool draws_build_colour(const BuildKey& k) {
    if (k.first == U' ' && k.second == U' ') return false;
    if (k.first == U'_' && k.second == U'_') return false;
    // Only these four marks after `!` are special; `!` with any other second character still
    // counts as a build colour.
    if (k.first == U'!' && (k.second == U'*' || k.second == U'i' || k.second == U'n' || k.second == U's'))
        return false;
    // These first characters exclude a key whatever its second character is.
    return k.first != U'+' && k.first != U'-' && k.first != U':';
}

// Blueprints other than designs have no tiles and are passed over. `where` names the source of a
// bad key in the failure text.
void expect_drawable(const std::vector<Blueprint>& list, const std::set<std::string>& keys, const std::string& where) {
    for (const Blueprint& b : list) {
        const auto* design = b.get_if<Blueprint::Design>();
        if (!design) continue;
        for (const Row& row : design->tiles)
            for (const BuildKey& k : row.keys) {
                if (!draws_build_colour(k)) continue;
                std::string two;
                // Both characters are joined as UTF-8 so they can be compared with the text keys
                // from the materials file; `a` and `b` become "ab".
                ron::append_utf8(two, k.first);
                ron::append_utf8(two, k.second);
                EXPECT_TRUE(keys.contains(two)) << where << ": " << k.to_string();
            }
    }
}

TEST(ShippedDataTest, EveryPooledRoomGetsAChoice) {
    const Geography& geography = shipped_places();
    const auto keys = material_keys();
    // Relics and items appear with two indexes each, so more than the first of each is exercised.
    const std::vector<RoomStyle> styles = {RoomStyle::Kind::Home,     RoomStyle::Kind::Settlement, RoomStyle::Kind::Cabin,
                                           RoomStyle::Kind::Monument, RoomStyle::Kind::Grove,      RoomStyle::relic(0),
                                           RoomStyle::relic(1),       RoomStyle::item(0),          RoomStyle::item(1)};
    const Address address =
        *Address::from_latin("fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-frevumbow-dludupok");
    for (const RoomStyle& style : styles) {
        const Pool* pool = pool_for(style);
        // Must stop the test, because the pool is dereferenced next.
        ASSERT_NE(pool, nullptr) << style.to_string();
        // Walks the pool itself, so a choice that none of the rooms below happens to pick is
        // checked too.
        for (const auto& [key, choices] : pool->choices)
            for (const auto& choice : choices) expect_drawable(choice, keys, style.to_string());
        // Sixteen values cover every combination of the four doors, including none.
        for (uint64_t doors = 0; doors < 16; ++doors) {
            RoomInfo room;
            room.style = style;
            room.address = address;
            room.shape.rect = Rectangle{0x11004dd0, 0x40000518, 36, 20};
            // Mirrors the door bits: slot 0 is 8 and slot 3 is 1, so `doors` = 10 fills slots 0
            // and 2.
            for (size_t slot = 0; slot < 4; ++slot)
                if (doors & (8u >> slot)) room.shape.doors[slot] = Rectangle{0x11004dd0, 0x40000518, 0, 4};
            // Different numbers can pick different candidates. These four are samples that include
            // both ends of the 32-bit range.
            for (uint32_t seed : {0u, 1u, 7u, 0xFFFFFFFFu}) {
                room.seed = seed;
                const auto list = get_pool_blueprints(geography, room);
                EXPECT_FALSE(list.empty()) << style.to_string() << " doors " << doors;
                for (const Blueprint& b : list) {
                    // Templates and clones must already be replaced by what they stand for when
                    // the list is returned.
                    EXPECT_NE(b.kind(), K::Template) << style.to_string();
                    EXPECT_NE(b.kind(), K::Clone) << style.to_string();
                }
            }
        }
    }
}

TEST(ShippedDataTest, TemplatesLeadToArchitects) {
    const Geography& geography = shipped_places();
    const auto keys = material_keys();
    // Without this check an empty table would let the loop pass with nothing tested.
    ASSERT_FALSE(base_templates().empty());
    for (const auto& [name, address] : base_templates()) {
        const Place place = geography.get(address);
        ASSERT_TRUE(place.speciality) << name;
        const auto* architect = place.speciality->get_if<Speciality::Architect>();
        ASSERT_NE(architect, nullptr) << name;
        // The name is kept both in the table and at the place, and the two must agree.
        EXPECT_EQ(architect->name, name);
        EXPECT_FALSE(architect->template_.empty()) << name;
        expect_drawable(architect->template_, keys, name);
        // Resolving by name must give the very blueprints stored with the architect.
        EXPECT_EQ(resolve_template(geography, name, address), architect->template_);
    }
    const Place fallback = geography.get(no_source_template());
    // The fallback keeps its blueprints in the interior, not in an architect's speciality.
    ASSERT_FALSE(fallback.interior.empty());
    // A template inside the fallback would itself need resolving, so none is allowed.
    for (const Blueprint& b : fallback.interior) EXPECT_NE(b.kind(), K::Template);
    expect_drawable(fallback.interior, keys, "fallback");
}

TEST(ShippedDataTest, InitialConfigurationLoads) {
    testing::internal::CaptureStderr();
    const Config c = load_ron_asset<Config>("initial-config.ron");
    testing::internal::GetCapturedStderr();
    // Guards the loop below against passing on an empty list.
    ASSERT_FALSE(c.addresses.empty());
    for (const AddressBookItem& item : c.addresses) {
        EXPECT_FALSE(item.deleted);
        // The maze must be able to follow the path down to the address's own division, or the
        // starting entry would lead nowhere.
        EXPECT_TRUE(Maze::locate_path(room_path(item.address), item.address.division)) << item.address.to_latin();
    }
}

// The consistency check keeps every shipped place, the fallback template's too: its address is
// fixed by the game and lies below a building that the maze never divides into rooms.
TEST(ShippedDataTest, ConsistencyCheckKeepsThePlaces) {
    // Works on a copy, so whatever the check does cannot affect the shared places used by other
    // tests.
    Geography geography = shipped_places();
    ASSERT_FALSE(geography.live_places().empty());
    // Places turned away during loading would be missing from the loop below, so they are ruled
    // out first.
    EXPECT_TRUE(geography.rejected_places().empty());
    // The addresses are collected before checking, so `live_places` is not being iterated while
    // `check_address` runs on the same geography.
    std::vector<Address> addresses;
    for (const auto& [address, place] : geography.live_places()) addresses.push_back(address);
    for (const Address& a : addresses) {
        // No value means that the check has nothing to report for this address.
        EXPECT_EQ(geography.check_address(a), std::nullopt) << a.to_latin();
    }
}

}  // namespace
}  // namespace brennic
