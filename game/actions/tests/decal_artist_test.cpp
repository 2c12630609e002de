// The decal artist's reach, the order in which it reads its inputs, and the edits it makes; and
// the handlers' edits surviving a save and a reload of the user's world tree.
#include "engine/platform/input.h"
#include "game/actions/decal_artist.h"
#include "game/actions/tests/actions_fixture.h"
#include "game/chunk/chunk.h"
#include "game/base/player_action.h"
#include "engine/ui/plugin.h"

namespace brennic::game {
namespace {

using decal_artist::Tool;

// Checks the refusal rule by itself, without an app. The rows sit on and just past the limits: 20
// cells is still in reach and 20.01 is not, while painting also needs at least 3. Erasing and
// removing are accepted closer than that.
TEST(DecalReach, BoundsAndBuildableRooms) {
    struct Case {
        Tool tool;
        RoomStyle style;
        float d;
        // Empty when the tool may be used, otherwise the key of the message shown to the player.
        std::optional<std::string_view> refusal;
    };
    const RoomStyle home = RoomStyle::Kind::Home;
    // The room is judged before the distance: painting in Shafts at 50 reports the room, though it
    // is also too far. The last row holds NaN, which compares false with everything, so the rule
    // must count it as too far instead of letting it slip past a plain greater-than test.
    const Case cases[] = {
        {Tool::PlaceChar, home, 20.0f, std::nullopt},
        {Tool::PlaceChar, home, 20.01f, "character:BuildTooFar"},
        {Tool::Remove, home, 20.01f, "character:BuildTooFar"},
        {Tool::Paint, home, 2.99f, "character:BuildTooClose"},
        {Tool::Paint, home, 3.0f, std::nullopt},
        {Tool::Paint, home, 25.0f, "character:BuildTooFar"},
        {Tool::Erase, home, 0.0f, std::nullopt},
        {Tool::Remove, home, 0.5f, std::nullopt},
        {Tool::PlaceChar, RoomStyle::Kind::Levels, 1.0f, "character:RoomNotBuildable"},
        {Tool::Paint, RoomStyle::Kind::Shafts, 50.0f, "character:RoomNotBuildable"},
        {Tool::Erase, RoomStyle::Kind::Passages, 20.0f, std::nullopt},
        {Tool::PlaceChar, RoomStyle::item(1), 4.0f, std::nullopt},
        {Tool::PlaceChar, home, std::nanf(""), "character:BuildTooFar"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(decal_artist::refusal(k.tool, k.style, k.d), k.refusal) << k.style.to_string() << " at " << k.d;
}

TEST(DecalReach, RemovalRectangleStaysInTheCellSpace) {
    // The left edge is x - 4, cut off at 0: x = 2 gives 0, and the width stays 8.
    EXPECT_EQ(decal_artist::removal_rect(2, 3), (Rectangle{0, 2, 8, 8}));
    EXPECT_EQ(decal_artist::removal_rect(100, 100), (Rectangle{96, 98, 8, 8}));
    EXPECT_TRUE(decal_artist::removal_rect(0xffffffffu, 0xffffffffu).is_valid());
    EXPECT_EQ(decal_artist::target_coordinate(10, -0.5f), 10u) << ".5 goes up";
    EXPECT_EQ(decal_artist::target_coordinate(10, -0.51f), 9u);
    // Sums outside the 32-bit range stop at its ends instead of wrapping: 2 - 30 gives 0, and
    // 0xfffffff0 + 100 gives 0xffffffff.
    EXPECT_EQ(decal_artist::target_coordinate(2, -30.0f), 0u);
    EXPECT_EQ(decal_artist::target_coordinate(0xfffffff0u, 100.0f), 0xffffffffu);
}

// One unit per logical pixel, the camera at the local origin, a 256 by 128 window (sizes whose
// fractions are exact): the cursor at (128 + x, 64 - y) points at local (x, y).
class Decals : public testing::ActionsApp {
protected:
    // Replaces the base SetUp and does not call build(), because furnish() runs setup() itself
    // once the extra plugin is in place.
    void SetUp() override {
        here = room_of_style(RoomStyle::Kind::Home);
        player = furnish(app, dir.path(), here);
    }
    // The decal artist's app: the camera, the window's size and a character standing in `room`.
    static ecs::Entity furnish(ecs::App& app, const std::filesystem::path& folder, const RoomInfo& room) {
        // The action map and the plugin go in before setup(), which runs the first frame. The
        // viewport, camera and player are added after it, so that frame passes without them.
        platform::add_action_map<PlayerAction>(app);
        app.add_plugin(DecalArtistPlugin{});
        setup(app, folder);
        app.insert_resource(ui::UiViewport{{256.0f, 128.0f}, 1.0f});
        app.world().spawn(MainCamera{}, ecs::Transform{},
                          OrthographicProjection{1.0f, render::ScalingMode::window_size()});
        return app.world().spawn(PlayerControlled{}, DecalArtist{}, ecs::Transform{}, InRoom{room},
                                 standard_input_map(), Character{});
    }
    static RoomInfo room_of_style(RoomStyle::Kind kind) {
        for (const RoomInfo& r : rooms())
            if (r.style.kind == kind) return r;
        // This failure does not stop the test, so an empty room is returned to let the caller go
        // on.
        ADD_FAILURE() << "no " << RoomStyle::name(kind) << " room";
        return {};
    }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    // Screen y runs downwards and local y upwards, hence the minus. point_at(20, 0) puts the
    // cursor at (148, 64).
    void point_at(float x, float y) { input().set_cursor(glm::vec2(128.0f + x, 64.0f - y)); }
    // One fixed step with the keys pressed, then released.
    void step_with(std::initializer_list<platform::InputKey> keys) {
        for (auto k : keys) input().press(k);
        // The update lasts exactly one fixed step, so that the fixed systems run. Releasing the
        // keys afterwards makes the next call a new press, not a held key.
        app.update(ecs::FixedTime::step_seconds());
        for (auto k : keys) input().release(k);
    }
    // Requires that the room already has a stored place, since the pointer is not checked.
    // mark_count() can be called before the first edit and then gives 0.
    const brennic::Decals& marks() { return places().find(here.address)->decals; }
    size_t mark_count() {
        const Place* p = places().find(here.address);
        return p ? p->decals.size() : 0;
    }
    // Turns local offsets into world cells around the camera origin that setup() sets. The sum is
    // signed and 64 bits wide, so cell(-5, 0) has x = 0x7ffffffb.
    XY cell(int x, int y) { return {uint32_t(int64_t(0x80000000u) + x), uint32_t(int64_t(0x80000000u) + y)}; }

    static constexpr platform::InputKey kLeft = platform::InputKey::mouse(platform::MouseButton::Left);
    static constexpr platform::InputKey kRight = platform::InputKey::mouse(platform::MouseButton::Right);
    RoomInfo here;
};

TEST_F(Decals, PaintingReachesTwentyCellsAndNoCloserThanThree) {
    point_at(20.0f, 0.0f);
    step_with({kLeft});
    ASSERT_EQ(mark_count(), 1u);
    // No build key was chosen beforehand, so this is the artist's default one.
    EXPECT_EQ(marks().at(cell(20, 0)), Decal(Decal::Build{BuildKey::make(U'B', U'f', U'c')}));
    EXPECT_TRUE(app.world().resource<ChunkDespawnQueue>().cells.contains(cell(20, 0)));

    point_at(20.01f, 0.0f);
    step_with({kLeft});
    // Straight up from the player, so the distance is 2.99 and the other limit is tested. Both
    // attempts leave the count at 1 and add one message each.
    point_at(0.0f, 2.99f);
    step_with({kLeft});
    EXPECT_EQ(mark_count(), 1u);
    ASSERT_EQ(chat().size(), 2u);
    EXPECT_EQ(chat()[0].key, "character:BuildTooFar");
    EXPECT_EQ(chat()[1].key, "character:BuildTooClose");

    point_at(0.0f, 3.0f);
    step_with({kLeft});
    EXPECT_EQ(mark_count(), 2u);
    // Erasing has no minimum distance.
    point_at(20.0f, 0.0f);
    step_with({kRight});
    // The decal painted at (0, 3) is the one that remains.
    EXPECT_EQ(mark_count(), 1u);
    EXPECT_FALSE(marks().contains(cell(20, 0)));
}

TEST_F(Decals, TheFirstDecalCharacterPressedIsTheOnePlaced) {
    // The cursor is between cells: 5.4 rounds to 5, so the decal is expected at (-4, 5).
    point_at(-4.0f, 5.4f);
    // Both keys go down within one step, yet a single decal must result.
    step_with({platform::InputKey::key(SDL_SCANCODE_END), platform::InputKey::key(SDL_SCANCODE_INSERT)});
    ASSERT_EQ(mark_count(), 1u);
    EXPECT_EQ(marks().at(cell(-4, 5)), Decal(Decal::Char{U'X'}));
}

TEST_F(Decals, RemovingClearsTheSquareAroundTheCellAndRebuildsItsChunks) {
    // The four decals straddle both edges of the square: -4 and 3 are its outermost columns, -5
    // and 4 the first ones outside. They go straight into the store, without the artist's reach
    // checks.
    for (int x : {-5, -4, 3, 4}) places().place_decal(here.address, Decal::Good{}, cell(x, 0).first, cell(x, 0).second);
    point_at(0.0f, 0.0f);
    step_with({platform::InputKey::key(SDL_SCANCODE_BACKSPACE)});
    // x - 4 to x + 3 of the cell under the cursor go; the cells beyond stay.
    EXPECT_EQ(mark_count(), 2u);
    EXPECT_TRUE(marks().contains(cell(-5, 0)));
    EXPECT_TRUE(marks().contains(cell(4, 0)));
    EXPECT_TRUE(has_debug_line("Decal: remove from " + here.to_string()));
    EXPECT_FALSE(app.world().resource<ChunkDespawnQueue>().cells.empty());
}

TEST_F(Decals, UnbuildableRoomsOpenOverlaysAndLockedPlacesPlaceNothing) {
    app.world().get_mut<InRoom>(player)->room = room_of_style(RoomStyle::Kind::Levels);
    point_at(5.0f, 0.0f);
    step_with({platform::InputKey::key(SDL_SCANCODE_END)});
    ASSERT_EQ(chat().size(), 1u);
    EXPECT_EQ(chat()[0].key, "character:RoomNotBuildable");

    app.world().get_mut<InRoom>(player)->room = here;
    // With an overlay open, the tools must do nothing at all, not even refuse. The request takes
    // effect in the update that follows, so that has to run before the keys are pressed.
    app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::Pouch));
    app.update(0.0);
    step_with({platform::InputKey::key(SDL_SCANCODE_END), kLeft});
    EXPECT_EQ(mark_count(), 0u);
    // Still the one message from the unbuildable room.
    EXPECT_EQ(chat().size(), 1u);

    app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::None));
    app.update(0.0);
    // Back in a buildable room with no overlay, so the edit policy is the only thing left to stop
    // the artist.
    places().set(here.address, [](Place& p) { p.edit_policy = EditPolicy::Kind::Locked; });
    // A held button asks once: the refusal is not repeated every step.
    input().press(kLeft);
    for (int i = 0; i < 4; ++i) app.update(ecs::FixedTime::step_seconds());
    input().release(kLeft);
    EXPECT_EQ(mark_count(), 0u);
    // One message from the unbuildable room and one from the four held steps. The new one is
    // literal text, not a message key.
    ASSERT_EQ(chat().size(), 2u);
    EXPECT_TRUE(chat()[1].is_literal);
}

// Same fixture under another suite name.
class ActionEdits : public Decals {};

TEST_F(ActionEdits, SurviveASaveAndAReload) {
    testing::TempDir folder("actions-save");
    const RoomInfo home = rooms().at(0);
    const RoomInfo locked = room_of_style(RoomStyle::Kind::Cabin);
    {
        // A second app with its own folder, separate from the fixture's. It is destroyed at the
        // end of this block, so the checks below can rely only on what reached the disk.
        ecs::App game;
        const ecs::Entity p = furnish(game, folder.path(), here);
        game.world().get_mut<Character>(p)->home = home.address;
        auto& in = game.world().resource_mut<platform::InputState>();
        // Local (5, 0) in the 256 by 128 window, which is the cell `at` looked up after the
        // reload.
        in.set_cursor(glm::vec2(133.0f, 64.0f));
        in.press(platform::InputKey::key(SDL_SCANCODE_LEFT));
        game.update(ecs::FixedTime::step_seconds());
        // The player stands in `here` and was born in `home`; adopting links the two places in
        // both directions, as the reload checks.
        game.world().trigger(ActionEvent{Action::Kind::AdoptSpeciality});
        // A locked place refuses both kinds of edit and is written back as it was read.
        Geography& g = game.world().resource_mut<GeographyResource>().get();
        g.set(locked.address, [](Place& pl) { pl.edit_policy = EditPolicy::md5("d41d8cd98f00b204e9800998ecf8427e"); });
        game.world().get_mut<InRoom>(p)->room = locked;
        game.world().trigger(ActionEvent{Action::Kind::AdoptSpeciality});
        // Released so that only the End key is down in the second step, the one the locked room
        // must refuse.
        in.release(platform::InputKey::key(SDL_SCANCODE_LEFT));
        in.press(platform::InputKey::key(SDL_SCANCODE_END));
        game.update(ecs::FixedTime::step_seconds());
        // The refused adoption in the locked room must not have redirected the link made by the
        // first one.
        ASSERT_EQ(g.get_link(home.address, Link::NpcMoved), here.address);
    }
    Geography reloaded(folder / "world");
    // A result that tests true would be an error, so loading has to give an empty one.
    ASSERT_FALSE(reloaded.add_from_pathbuf(folder / "world"));
    EXPECT_EQ(reloaded.get_link(home.address, Link::NpcMoved), here.address);
    EXPECT_EQ(reloaded.get_link(here.address, Link::NpcMoved), home.address);
    const XY at{0x80000005u, 0x80000000u};
    ASSERT_TRUE(reloaded.get(here.address).decals.contains(at));
    EXPECT_EQ(reloaded.get(here.address).decals.at(at), Decal(Decal::Char{U'\u2190'}));
    const Place back = reloaded.get(locked.address);
    EXPECT_EQ(back.edit_policy.kind(), EditPolicy::Kind::Md5);
    // Neither the adoption nor the decal tried in the locked room may have left a trace, while its
    // policy came back with the same kind.
    EXPECT_FALSE(back.link(Link::NpcMoved));
    EXPECT_TRUE(back.decals.empty());
}

}  // namespace
}  // namespace brennic::game
