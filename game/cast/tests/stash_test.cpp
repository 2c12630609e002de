// Stashing: rarity by set bits, order of the collision list, what is never stashed, and actors
// already leaving the stage.
#include <gtest/gtest.h>

#include "game/base/cell_overrides.h"
#include "game/base/character.h"
#include "game/cast/behaviours.h"
#include "game/cast/collisions.h"
#include "game/cast/stash.h"
#include "game/cast/tests/cast_fixture.h"
#include "game/chat/chat.h"

namespace brennic::game {
namespace {

using testing::CastApp;

TEST(Rarity, ByKindAndSetBits) {
    struct Case {
        Expertise::Kind kind;
        uint32_t bits;
        int index;
    };
    const auto B = Expertise::Kind::Botanist, Z = Expertise::Kind::Zoologist;
    // Each pair of neighbouring rows pins one edge of a band. For Botanist the index steps up at
    // 9, 12, 15 and 17 bits, for Zoologist at 11, 15, 17 and 18, so 17 bits give 4 for the one and
    // 3 for the other. The last row holds the index at 4 when all 32 bits are set.
    const Case cases[] = {{B, 8, 0},  {B, 9, 1},  {B, 11, 1}, {B, 12, 2}, {B, 14, 2}, {B, 15, 3}, {B, 16, 3},
                          {B, 17, 4}, {Z, 10, 0}, {Z, 11, 1}, {Z, 14, 1}, {Z, 15, 2}, {Z, 16, 2}, {Z, 17, 3},
                          {Z, 18, 4}, {Z, 32, 4}};
    for (const Case& k : cases) EXPECT_EQ(rarity_index(k.kind, k.bits), k.index) << int(k.kind) << " " << k.bits;
    EXPECT_EQ(rarity_key(2), "character:StashRare");
    EXPECT_EQ(rarity_key(3), "character:StashExtraordinary");
}

TEST(StashExpertise, ForageAndFaunaOnly) {
    EXPECT_EQ(stash_expertise(Actor::Forage{Captivity::Wild, Species(5)}), Expertise(Expertise::Botanist{Species(5)}));
    EXPECT_EQ(stash_expertise(Actor::Fauna{Captivity::Wild, Species(6), 2}), Expertise(Expertise::Zoologist{Species(6)}));
    EXPECT_FALSE(stash_expertise(Actor::Item{brennic::Item{3}, Species(1)}));
}

// A stashable cast member standing at `home`, on stage.
ecs::Entity stashable(CastApp& a, const Actor& actor, XY home) {
    // The member is there to be found only after the step has handled the request, so the order of
    // request, step and search matters.
    a.request(actor, home);
    a.step();
    ecs::Entity found{};
    a.world().query<ecs::Entity, const CastMember&>().each([&](ecs::Entity e, const CastMember& m) {
        // The home cell is the only link back to the request, so a test gives each of its actors a
        // cell of its own. Without a match `found` stays a default entity.
        if (m.home == home) found = e;
    });
    // Added straight to the world rather than through commands, so the mark is in place before the
    // caller's next step.
    a.world().insert(found, Stashable{});
    return found;
}

// Holds one app made ready for stashing. `prepare` and the first `character` are static so that a
// plain test which builds a new app for each case can share them.
struct Stash : ::testing::Test {
    CastApp a;
    void SetUp() override { prepare(a); }
    static void prepare(CastApp& app) {
        app.world().insert_resource(Chat{});
        app.world().insert_resource(CellOverrides{});
    }
    ecs::Entity actor(const Actor& actor, XY home) { return stashable(a, actor, home); }
    // The list of touching entities is written by hand, so the test chooses its order and needs no
    // real contact. A capacity of 0 gives a pouch that is full from the start.
    static ecs::Entity character(CastApp& app, std::vector<ecs::Entity> touching, uint32_t capacity = 100) {
        return app.world().spawn(Character{}, HasPouch{Pouch(capacity)}, CollidingEntities{std::move(touching)}, Named{});
    }
    ecs::Entity character(std::vector<ecs::Entity> touching) { return character(a, std::move(touching)); }
    const Chat& chat() { return a.world().resource<Chat>(); }
};

// The touching list (fauna, item, rare) differs from the order of spawning (rare, fauna, item), so
// the order of the messages shows which of the two counts. The fauna's 17 bits give a Zoologist
// index 3, Extraordinary; the forage's 12 bits give a Botanist index 2, Rare. The item is marked
// stashable too, but has no expertise and is passed over.
TEST_F(Stash, TwoTouchingActorsStashedInListOrder) {
    const ecs::Entity rare = actor(Actor::Forage{Captivity::Wild, Species(0xfff)}, {3, 3});       // 12 bits
    const ecs::Entity fauna = actor(Actor::Fauna{Captivity::Wild, Species(0x1ffff), 1}, {4, 4});  // 17 bits
    const ecs::Entity item = actor(Actor::Item{brennic::Item{1}, Species(1)}, {5, 5});
    const ecs::Entity who = character({fauna, item, rare});
    a.step();  // stashed: marked to leave
    a.step();  // gone
    ASSERT_EQ(chat().messages.size(), 2u);
    EXPECT_EQ(chat().messages[0].key, "character:StashExtraordinary");
    EXPECT_EQ(chat().messages[1].key, "character:StashRare");
    EXPECT_TRUE(chat().messages[1].vars.empty());
    const auto& contents = a.world().get<HasPouch>(who)->pouch.contents();
    ASSERT_EQ(contents.size(), 2u);
    EXPECT_EQ(contents[0].expertise.kind(), Expertise::Kind::Zoologist);
    // Released, their cells emptied; the item stays.
    EXPECT_FALSE(a.world().alive(rare));
    EXPECT_FALSE(a.world().alive(fauna));
    EXPECT_TRUE(a.world().alive(item));
    // Only the presence of an override for the cell is checked here, not what it holds.
    EXPECT_NE(a.world().resource<CellOverrides>().get({3, 3}), nullptr);
    EXPECT_FALSE(a.cast().home_map.contains({3, 3}));
}

TEST(StashNone, WithoutExactlyOneCharacterOrWithAFullPouch) {
    struct Case {
        const char* name;
        int characters;
        uint32_t capacity;
    };
    // Every case differs from a successful stash in one condition only: the forage is stashable
    // and each character touches it. A new app per case keeps messages and members from carrying
    // over.
    for (const Case& k : {Case{"no character", 0, 100}, Case{"two characters", 2, 100}, Case{"full pouch", 1, 0}}) {
        CastApp app;
        Stash::prepare(app);
        const ecs::Entity f = stashable(app, Actor::Forage{Captivity::Wild, Species(3)}, {7, 7});
        for (int i = 0; i < k.characters; ++i) Stash::character(app, {f}, k.capacity);
        app.step();
        EXPECT_TRUE(app.world().resource<Chat>().messages.empty()) << k.name;
        EXPECT_TRUE(app.world().alive(f)) << k.name;
        EXPECT_TRUE(app.cast().home_map.contains({7, 7})) << k.name;
    }
}

TEST_F(Stash, AnActorAlreadyLeavingTheStageIsNeverStashedAgain) {
    const ecs::Entity f = actor(Actor::Forage{Captivity::Wild, Species(3)}, {7, 7});
    // The actor keeps its Stashable mark and the character has room, so this mark alone must hold
    // the stash back.
    a.world().insert(f, OutOfBounds{});
    const ecs::Entity who = character({f});
    // Run the stash alone, before the despawn of marked entities.
    ecs::CommandQueue q;
    ecs::SystemLocal local;
    ecs::Ctx c(a.world(), q, 0, a.world().increment_tick(), local);
    stash(c);
    // What the system asks for through commands waits in the queue, so it is applied before the
    // checks; otherwise a wrongly made stash could go unseen.
    q.apply(a.world());
    EXPECT_TRUE(a.world().get<HasPouch>(who)->pouch.contents().empty());
    EXPECT_TRUE(chat().messages.empty());
}

}  // namespace
}  // namespace brennic::game
