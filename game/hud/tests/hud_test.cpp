// The heads-up display in an app: its trees come and go with the player's body, and its texts,
// slots and chat messages follow the body's components.
#include <gtest/gtest.h>

#include "engine/ecs/app.h"
#include "engine/ui/plugin.h"
#include "game/player/abilities.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/pouch.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/hud/hud.h"
#include "world/base/species.h"

namespace brennic::game {
namespace {

using ecs::Entity;

// Dereferenced at once, so the text must parse as an address. The tests use its district word and
// its latin form, but no name, as the store is empty.
const Address kRoom = *Address::from_latin("fispmeb-blefrogo-powadifesk-zmafnogo-kiwujhogo-velphejak-jompegupaw");

// Takes a bare RoomStyle::Kind too, through conversion to RoomStyle.
RoomInfo room(RoomStyle style, const Address& a = kRoom) { return RoomInfo{style, {}, a, 0}; }

// Runs the real plugin in a small app with an empty chat and an empty geography store. Tests
// change the state or the body's components, run an update and then look at the nodes and the
// chat.
class HudTest : public ::testing::Test {
protected:
    // The empty store means that no place has a lineage or a name, which is what the expected
    // "Unknown" lines and hints rest on. The closing update settles the app in None before a test
    // starts.
    void SetUp() override {
        app_.init_state(ControlState::None);
        app_.insert_resource(Chat{});
        app_.insert_resource(GeographyResource(Geography{}));
        app_.add_plugin(HudPlugin{});
        app_.update(0.0);
    }
    ecs::World& world() { return app_.world(); }
    // The new state is only requested by set; the update carries out the transition, so the trees
    // have been spawned or removed when this returns.
    void control(ControlState s) {
        world().resource_mut<ecs::NextState<ControlState>>().set(s);
        app_.update(0.0);
    }
    template <class T>
    size_t count() {
        return world().query<ecs::With<T>>().count();
    }
    template <class T>
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        world().query<const ui::Text&, ecs::With<T>>().each([&](const ui::Text& t) { out.push_back(t.text); });
        return out;
    }
    // Gives the keys of all messages since the start of the test. Nothing here empties the chat,
    // so expectations are cumulative.
    std::vector<std::string> chat_keys() {
        std::vector<std::string> out;
        for (const ChatMessage& m : world().resource<Chat>().messages) out.push_back(m.key);
        return out;
    }
    Entity spawn_character() {
        // B2 is listed first but has the higher number, so the slots must come out in the other
        // order.
        brennic::Abilities levels{{Ability::B2, 2.5f}, {Ability::EffectDuration, 0.4f}};
        return world().spawn(PlayerControlled{}, Named{std::nullopt, std::nullopt, "Brimble"}, health::Health{},
                             HasPouch{}, Abilities{levels}, InRoom{}, InSettlement{});
    }
    // Flattens the strip into icon and mark per slot, in child order. The result is empty if there
    // is no single strip with children.
    std::vector<uint32_t> slot_cells() {
        std::vector<uint32_t> cells;
        auto strip = world().query<const ecs::Children&, ecs::With<AbilityTracking>>().single();
        if (!strip) return cells;
        for (Entity slot : std::get<0>(*strip).entities)
            for (Entity picture : world().get<ecs::Children>(slot)->entities)
                cells.push_back(world().get<ui::ImageNode>(picture)->index);
        return cells;
    }

    ecs::App app_;
};

TEST_F(HudTest, TheDisplayIsTheCharactersAndTheRoomBarEveryBodys) {
    control(ControlState::Character);
    EXPECT_EQ(count<Hud>(), 1u);
    EXPECT_EQ(count<RoomInfoBar>(), 1u);
    EXPECT_EQ(texts<HealthTracking>().size(), 3u);
    // The address line is hidden in play.
    auto address = world().query<const ui::Visibility&, ecs::With<AddressTracking>>().single();
    ASSERT_TRUE(address);
    EXPECT_EQ(std::get<0>(*address), ui::Visibility::Hidden);

    control(ControlState::Observer);
    EXPECT_EQ(count<Hud>(), 0u);
    // Still one, not two: the character's bar was removed on leaving and a new one spawned on
    // entering.
    EXPECT_EQ(count<RoomInfoBar>(), 1u);
    EXPECT_EQ(count<HealthTracking>(), 0u);  // the whole tree went
    control(ControlState::None);
    EXPECT_EQ(count<RoomInfoBar>(), 0u);
}

TEST_F(HudTest, TextsAndSlotsFollowTheCharacter) {
    control(ControlState::Character);
    const Entity body = spawn_character();
    // Components count as changed when they are new, so this one update also runs the systems that
    // wait for a change.
    app_.update(0.0);
    EXPECT_EQ(texts<NameTracking>(), std::vector<std::string>{"Brimble"});
    EXPECT_EQ(texts<HealthTracking>(), (std::vector<std::string>{"50", "50", "50"}));
    EXPECT_EQ(texts<PouchTracking>(), std::vector<std::string>{"0/100 oz"});
    // EffectDuration is number 0: icon 32, and level 0.4 gives mark 0. B2 is number 2: icon 34,
    // and level 2.5 gives mark 2.
    EXPECT_EQ(slot_cells(), (std::vector<uint32_t>{32, 0, 34, 2}));
    // Health values of 0 are above the threshold, and the body is in no room or settlement, so
    // nothing has spoken.
    EXPECT_TRUE(chat_keys().empty());

    // Value 1 falls below the line: its number and one message, however long it stays there.
    world().get_mut<health::Health>(body)->value.levels[1] = -0.9f;
    app_.update(0.0);
    // The second update sees -0.9 as both current and previous value, which must not repeat the
    // message.
    app_.update(0.0);
    // -0.9 × 49.5 + 49.5 = 4.95, rounded to 5 and padded to two digits.
    EXPECT_EQ(texts<HealthTracking>(), (std::vector<std::string>{"50", "05", "50"}));
    EXPECT_EQ(chat_keys(), std::vector<std::string>{"character:Injured"});

    // New abilities replace the old slots.
    world().get_mut<Abilities>(body)->levels = {{Ability::R4, 3.0f}};
    app_.update(0.0);
    // R4 is number 24, so its icon is 32 + 24 = 56; level 3.0 just reaches mark 3.
    EXPECT_EQ(slot_cells(), (std::vector<uint32_t>{56, 3}));

    // Two player bodies: nobody is shown.
    world().spawn(PlayerControlled{}, Named{std::nullopt, std::nullopt, "Other"});
    // The rename would show at the next update if the first body were still being read; the old
    // name staying proves that it is not.
    world().get_mut<Named>(body)->name = "Renamed";
    app_.update(0.0);
    EXPECT_EQ(texts<NameTracking>(), std::vector<std::string>{"Brimble"});
}

TEST_F(HudTest, TheRoomLineAndItsHints) {
    control(ControlState::Character);
    const Entity body = spawn_character();
    app_.update(0.0);
    // InRoom is new and so counts as changed, but it holds no room, and the text keeps its initial
    // empty value.
    EXPECT_EQ(texts<RoomInfoTracking>(), std::vector<std::string>{""});

    const std::string district = kRoom.division_name(Division::District).to_english();
    world().get_mut<InRoom>(body)->room = room(RoomStyle::Kind::Grove);
    app_.update(0.0);
    EXPECT_EQ(texts<RoomInfoTracking>(), std::vector<std::string>{"Sacred Grove, " + district + " District"});
    // The address text is written although its node is hidden.
    EXPECT_EQ(texts<AddressTracking>(), std::vector<std::string>{kRoom.to_latin()});

    // Open cave keeps the last line.
    world().get_mut<InRoom>(body)->room.reset();
    app_.update(0.0);
    EXPECT_EQ(texts<RoomInfoTracking>(), std::vector<std::string>{"Sacred Grove, " + district + " District"});

    // An unclaimed monument: its line and the character's hint.
    world().get_mut<InRoom>(body)->room = room(RoomStyle::Kind::Monument);
    app_.update(0.0);
    EXPECT_EQ(texts<RoomInfoTracking>(), std::vector<std::string>{"Unknown Cenotaph, " + district + " District"});
    // The grove and the open cave before it added no message, so this hint is the first.
    EXPECT_EQ(chat_keys(), std::vector<std::string>{"hint:CharacterAtUnknownCenotaph"});

    // Entering a settlement nobody claimed.
    world().get_mut<InSettlement>(body)->settlement = room(RoomStyle::Kind::Monument);
    app_.update(0.0);
    // An assertion that ends the test, since the next line reads the second element.
    ASSERT_EQ(chat_keys().size(), 2u);
    EXPECT_EQ(chat_keys()[1], "hint:EnteredUnknownSettlement");
    // The unknown settlement's hint carries its name alone; a claimed one would carry the
    // lineage's name as well.
    EXPECT_EQ(world().resource<Chat>().messages.back().vars.size(), 1u);
}

TEST_F(HudTest, TheMaskLineGoesToTrackingNodes) {
    // Has just the two fields that update_character reads.
    struct FakeCharacter {
        Species species{0b011u};
        Species lineage_species{0b101u};
    };
    // A separate app without the plugin, because the plugin neither registers update_character nor
    // spawns a node for it.
    ecs::App app;
    app.add_system(ecs::Schedule::Update, hud::update_character<FakeCharacter>);
    const Entity node = app.world().spawn(CharacterTracking{}, ui::Text{});
    app.update(0.0);
    // With no player body the system returns before it compares any text.
    EXPECT_EQ(app.world().get<ui::Text>(node)->text, "");  // no character
    app.world().spawn(PlayerControlled{}, FakeCharacter{});
    app.update(0.0);
    // 0b011 and 0b101 share bit 0, giving B; bit 1 is in the first alone, giving C; bit 2 in the
    // second alone, giving L. The other 27 bits are in neither.
    EXPECT_EQ(app.world().get<ui::Text>(node)->text, "BCL__ _____ _____ _____ _____ _____ ");
}

}  // namespace
}  // namespace brennic::game
