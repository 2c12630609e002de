// The round house of the shipped settlement: its keeper's conversation and its furnishing.
#include <gtest/gtest.h>

#include "world/generator/cave.h"
#include "world/generator/interior.h"
#include "world/geography/geography.h"
#include "world/geography/secret_register.h"
#include "world/geography/template.h"

namespace brennic {
namespace {

TEST(ShippedRoomTest, TheRoundHouseKeeperOffersTheWayOutAndStillLivesThere) {
    Geography places;
    testing::internal::CaptureStderr();
    const auto error = places.add_from_pathbuf(std::filesystem::path(BRENNIC_SOURCE_DIR) / "places");
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(error) << error->what();
    const Address address =
        *Address::from_latin("fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-zawugnapew-gowolphitaw");
    const std::optional<RoomInfo> room = Cave::locate_address(address);
    ASSERT_TRUE(room);
    ASSERT_EQ(room->style.kind, RoomStyle::Kind::Home);
    const SecretRegister secrets;

    // Whether the character lives here or visits, the first reply asks for an address to go to
    // and the second goes to the settlement's monument, which the room's link names.
    for (ScriptKey::Kind key : {ScriptKey::Kind::Monologue, ScriptKey::Kind::Dialogue}) {
        const std::optional<ScriptState> state = get_script_state(places, address, secrets, key);
        ASSERT_TRUE(state) << ScriptKey(key).to_string();
        ASSERT_TRUE(state->line);
        ASSERT_EQ(state->responses.size(), 3u);
        EXPECT_EQ(state->responses[0].actions, std::vector<Action>{Action(Action::Kind::TeleportByInput)});
        EXPECT_EQ(state->responses[1].actions, std::vector<Action>{Action(Action::Kind::Teleport)});
        EXPECT_TRUE(state->responses[2].actions.empty());
    }
    const Address monument =
        *Address::from_latin("fupyotus-kaskawapow-jotowospow-byelphitaw-javowupok-jrirkhitaw-vuyfijodaw");
    EXPECT_EQ(places.get_link(address, Link::TeleportsTo), std::optional<Address>(monument));
    const std::optional<RoomInfo> stones = Cave::locate_address(monument);
    ASSERT_TRUE(stones);
    EXPECT_EQ(stones->style.kind, RoomStyle::Kind::Monument);
    EXPECT_EQ(Cave::find_monument_for_address(address), stones);
    // An observer meets no script here and the vacated room has none either.
    EXPECT_FALSE(get_script_state(places, address, secrets, ScriptKey::Kind::Occupied));
    EXPECT_FALSE(get_script_state(places, address, secrets, ScriptKey::Kind::Vacant));

    // The room is furnished by its own plan, with its keeper in it (seeded by the
    // world number, 1 for the normal world).
    const Interior interior = Interior::from_geography(1, *room, places, secrets);
    EXPECT_TRUE(interior.npc);
    EXPECT_EQ(Interior::locate_npc(1, *room, places, secrets), interior.npc);
}

}  // namespace
}  // namespace brennic
