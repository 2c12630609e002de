// Health and its observers, abilities with timed effects, and the pouch keys, on a player entity
// built by hand in a headless app.
#include <gtest/gtest.h>

#include "core/fatal.h"
#include "engine/ecs/ecs.h"
#include "engine/platform/input.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/chat/chat.h"
#include "game/player/abilities.h"
#include "game/player/character.h"
#include "game/player/health.h"
#include "game/player/pouch.h"

namespace brennic::game {
namespace {

constexpr double kStep = 1.0 / 64.0;

// An empty local type is enough here: restore_on takes the event as a template argument, and the
// level and amount come from the registration in Player, not from the event.
struct RoomNamedEvent {};
struct SecretRevealedEvent {};
struct ImpactEvent {
    ecs::Entity entity;
    float damage = 0.0f;
};
// Keeps every InjuredEvent in the order it was triggered, so a test can count the injuries as well
// as look at the amount and the alive flag of one.
struct Injuries {
    std::vector<InjuredEvent> seen;
};

struct Player {
    ecs::App app;
    ecs::Entity body{};

    // With character false the body gets neither health, pouch nor abilities, and the control
    // state starts as Observer. The modal argument is the state the app starts in, so an overlay
    // can be open from the first frame instead of being requested later.
    explicit Player(bool character = true, ModalState modal = ModalState(ModalState::Kind::None)) {
        app.init_state(modal);
        app.init_state(character ? ControlState::Character : ControlState::Observer);
        app.order_states<ModalState, ControlState>();
        platform::add_action_map<PlayerAction>(app);
        app.insert_resource(GeographyResource(Geography()));
        app.init_resource<Chat>();
        app.init_resource<Injuries>();
        app.add_plugin(HealthPlugin{}).add_plugin(AbilitiesPlugin{}).add_plugin(PouchPlugin{});
        // Levels count from 0 and a new character has {0, 0, 0, 1, 4}. So naming a room lifts
        // level 3 from 1 to 1.1, and the next line lifts level 2 from 0 to 0.5.
        health::restore_on<RoomNamedEvent>(app, 3, 0.1f);
        health::restore_on<SecretRevealedEvent>(app, 2, 0.5f);
        health::injure_on_impact<ImpactEvent>(app);
        app.add_observer<InjuredEvent>(character::injured_observer);
        app.add_observer<InjuredEvent>([](ecs::Ctx& c, const InjuredEvent& e) { c.res_mut<Injuries>().seen.push_back(e); });
        if (character) {
            // The same levels go to Abilities, which effects change, and to Buffable, which keeps
            // them as the birth levels to return to. EffectDuration must be present, since
            // applying an effect is fatal without it.
            brennic::Abilities levels{{Ability::EffectDuration, 2.0f}, {Ability::Walk, 1.0f}};
            body = app.world().spawn(PlayerControlled{}, standard_input_map(), health::Health{}, HasPouch{},
                                     Abilities{levels}, Buffable{std::nullopt, levels},
                                     Named{std::nullopt, std::nullopt, "Ada"});
        } else {
            body = app.world().spawn(PlayerControlled{}, standard_input_map(), Named{std::nullopt, std::nullopt, "Star"});
        }
        app.update(kStep);
    }
    template <class E>
    void trigger(E e) {
        app.world().trigger(e);
    }
    // Runs many short frames, not one long one; adding 0.5 rounds to the nearest count, so 1.5
    // seconds become 96 updates of 1/64.
    void run(double seconds) {
        for (int i = 0; i < int(seconds * 64.0 + 0.5); ++i) app.update(kStep);
    }
    // The key goes down and up in separate frames, so a second tap of the same key counts as a new
    // press.
    void tap(SDL_Scancode key) {
        input().press(key);
        app.update(kStep);
        input().release(key);
        app.update(kStep);
    }
    platform::InputState& input() { return app.world().resource_mut<platform::InputState>(); }
    std::vector<float> levels() { return app.world().get<health::Health>(body)->value.levels; }
    Pouch& pouch() { return app.world().get_mut<HasPouch>(body)->pouch; }
    std::vector<std::string> chat() {
        std::vector<std::string> keys;
        for (const ChatMessage& m : app.world().resource<Chat>().messages) keys.push_back(m.key);
        return keys;
    }
    // A state asked for during a frame may still be pending or, after the second frame of tap,
    // already current. Taking the pending value first and the current one otherwise gives the same
    // answer in both cases.
    ControlState next_control() {
        const auto& next = app.world().resource<ecs::NextState<ControlState>>();
        return next.pending.value_or(app.world().resource<ecs::State<ControlState>>().current);
    }
    ModalState next_modal() {
        const auto& next = app.world().resource<ecs::NextState<ModalState>>();
        return next.pending.value_or(app.world().resource<ecs::State<ModalState>>().current);
    }
};

using Levels = std::vector<float>;

// ASSERT_EQ leaves only this function when the sizes differ, which keeps the loop from reading
// past the shorter vector; the calling test goes on.
void expect_levels(const Levels& got, const Levels& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "level " << i;
}

TEST(Health, RestoringEventsLiftTheirLevels) {
    Player p;
    p.trigger(RoomNamedEvent{});
    // No update runs between the trigger and this check: the observers act inside the trigger
    // itself.
    expect_levels(p.levels(), {0, 0, 0.1f, 1.1f, 4});

    Player q;
    q.trigger(SecretRevealedEvent{});
    expect_levels(q.levels(), {0, 0, 0.5f, 1, 4});
    q.trigger(SecretRevealedEvent{});
    expect_levels(q.levels(), {0, 0, 1, 1, 4});

    // The observer has no health: nothing changes and nothing fails.
    Player o(false);
    o.trigger(RoomNamedEvent{});
    o.trigger(SecretRevealedEvent{});
    EXPECT_TRUE(o.app.world().resource<Injuries>().seen.empty());
}

TEST(Health, JumpsAndImpactsInjureAndAFatalOneReleases) {
    Player p;
    p.trigger(JumpEvent{});
    expect_levels(p.levels(), {-0.001f, 0, 0, 1, 4});
    ASSERT_EQ(p.app.world().resource<Injuries>().seen.size(), 1u);
    EXPECT_TRUE(p.app.world().resource<Injuries>().seen[0].alive);

    p.trigger(ImpactEvent{p.body, 1.0f});
    // Level 0 stops at -1 and not at -1.001, although the jump had already taken 0.001, and the
    // blow also brings level 1 from 0 to -1.
    expect_levels(p.levels(), {-1, -1, 0, 1, 4});
    ASSERT_EQ(p.app.world().resource<Injuries>().seen.size(), 2u);
    EXPECT_FALSE(p.app.world().resource<Injuries>().seen[1].alive);
    EXPECT_EQ(p.next_control(), ControlState::Observer);
    EXPECT_EQ(p.chat().back(), "song:ReleaseCharacter");
    EXPECT_EQ(p.app.world().resource<Chat>().messages.back().vars, std::vector<std::string>{"Ada"});

    // An entity without health, or one that is gone, is ignored.
    Player o(false);
    o.trigger(ImpactEvent{o.body, 1.0f});
    o.trigger(ImpactEvent{ecs::Entity{}, 1.0f});
    EXPECT_TRUE(o.app.world().resource<Injuries>().seen.empty());
}

TEST(Health, ACharacterHurtToDeathBeforeItsNameIsReleasedToo) {
    Player p;
    // The release message normally names the character. Without Named the release must still go
    // through, so the control state is what counts here.
    p.app.world().remove<Named>(p.body);
    p.trigger(ImpactEvent{p.body, 2.0f});
    EXPECT_EQ(p.next_control(), ControlState::Observer);
}

// An effect sets a level and does not add to it: Walk goes from 1 to 2.5, not 3.5. It touches just
// the abilities the character already has, and leaves a level of 3 as it is even when the effect's
// own is 0.5.
TEST(Abilities, EffectsRaiseLowAbilitiesForFifteenSecondsPerDurationLevel) {
    struct Case {
        const char* what;
        brennic::Abilities start, effect, during;
    };
    using A = Ability;
    const Case cases[] = {
        {"raises", {{A::EffectDuration, 2}, {A::Walk, 1}}, {{A::Walk, 2.5f}}, {{A::EffectDuration, 2}, {A::Walk, 2.5f}}},
        {"adds nothing", {{A::EffectDuration, 2}, {A::Walk, 1}}, {{A::Fly, 2}}, {{A::EffectDuration, 2}, {A::Walk, 1}}},
        {"leaves 3 alone", {{A::EffectDuration, 2}, {A::Walk, 3}}, {{A::Walk, 0.5f}}, {{A::EffectDuration, 2}, {A::Walk, 3}}},
        {"lowers below 3", {{A::EffectDuration, 2}, {A::Walk, 2}}, {{A::Walk, 0.5f}}, {{A::EffectDuration, 2}, {A::Walk, 0.5f}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Abilities abilities{k.start};
        Buffable buffable{std::nullopt, k.start};
        Buffable::apply_effect(buffable, abilities, Effect{{}, k.effect});
        EXPECT_EQ(abilities.levels, k.during);
        ASSERT_TRUE(buffable.timer);
        // EffectDuration is 2 in each case, and 15 seconds times 2 is 30. The timer is set even
        // where the effect changed no level.
        EXPECT_DOUBLE_EQ(buffable.timer->duration(), 30.0);
    }
    // An empty effect shows that the missing EffectDuration alone is enough to throw.
    Abilities none{{{Ability::Walk, 1.0f}}};
    Buffable b;
    EXPECT_THROW(Buffable::apply_effect(b, none, Effect{}), Fatal);
}

TEST(Abilities, TheBirthLevelsComeBackWhenTheTimerEndsAndOverlaysHoldIt) {
    Player p;
    auto& abilities = *p.app.world().get_mut<Abilities>(p.body);
    auto& buffable = *p.app.world().get_mut<Buffable>(p.body);
    Buffable::apply_effect(buffable, abilities, Effect{{}, {{Ability::Walk, 2.5f}}});
    // A second effect in between changes Walk again; the end still restores the birth level.
    p.run(10.0);
    Buffable::apply_effect(*p.app.world().get_mut<Buffable>(p.body), *p.app.world().get_mut<Abilities>(p.body),
                           Effect{{}, {{Ability::Walk, 1.5f}}});
    // The first effect would have ended 30 seconds after its start, 20 seconds into this run. Walk
    // still being 1.5 at the end shows that the second effect started a new 30 second timer, with
    // about 1 second left.
    p.run(29.0);
    EXPECT_FLOAT_EQ(*p.app.world().get<Abilities>(p.body)->level(Ability::Walk), 1.5f);
    // Time with an overlay open does not count.
    p.app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::Pouch));
    p.run(5.0);
    EXPECT_FLOAT_EQ(*p.app.world().get<Abilities>(p.body)->level(Ability::Walk), 1.5f);
    p.app.world().resource_mut<ecs::NextState<ModalState>>().set(ModalState(ModalState::Kind::None));
    // About one second was left, so 1.5 seconds are enough to end the effect.
    p.run(1.5);
    EXPECT_FLOAT_EQ(*p.app.world().get<Abilities>(p.body)->level(Ability::Walk), 1.0f);
    EXPECT_FALSE(p.app.world().get<Buffable>(p.body)->timer);
}

TEST(Abilities, WithoutALineageNothingIsNamed) {
    const Named star{std::nullopt, std::nullopt, "Star"};
    EXPECT_EQ(star.object_name(Expertise::Botanist{Species(7)}, Geography()), std::nullopt);
}

// A botanist's item whose effect takes 0.1 from level 0 (eight times that from the life level).
const Expertise kBitter = Expertise::Botanist{Species(0x3ffu << 10)};

TEST(Pouch, ConsumeReportsTheItemThenItsQualitiesAndTakesItsToll) {
    Player p;
    p.tap(SDL_SCANCODE_E);
    EXPECT_TRUE(p.chat().empty()) << "an empty pouch: no message";

    ASSERT_TRUE(p.pouch().insert_natural(kBitter));
    ASSERT_TRUE(p.pouch().insert_natural(kBitter));
    p.tap(SDL_SCANCODE_E);
    std::vector<std::string> want = {"character:ConsumedUnknownItem", "character:HungeringEffect"};
    for (size_t i = 0; i < kBitter.effect()->abilities.size(); ++i) want.push_back("character:AbilityEffect");
    EXPECT_EQ(p.chat(), want);
    // Eight times 0.1 comes off level 0: 0 becomes -0.8, still above -1, so the character lives.
    expect_levels(p.levels(), {-0.8f, 0, 0, 1, 4});
    ASSERT_EQ(p.app.world().resource<Injuries>().seen.size(), 1u);
    EXPECT_TRUE(p.app.world().resource<Injuries>().seen[0].alive);
    EXPECT_NEAR(p.app.world().resource<Injuries>().seen[0].amount, 0.8f, 1e-6f);
    EXPECT_TRUE(p.app.world().get<Buffable>(p.body)->timer);
    EXPECT_EQ(p.next_control(), ControlState::Character);
    // The second is fatal and releases the character.
    p.tap(SDL_SCANCODE_E);
    // Level 0 was at -0.8, so another 0.8 is more than the 0.2 left before -1.
    EXPECT_FALSE(p.app.world().resource<Injuries>().seen.back().alive);
    EXPECT_EQ(p.next_control(), ControlState::Observer);
    EXPECT_EQ(p.chat().back(), "song:ReleaseCharacter");
}

TEST(Pouch, AnItemWithoutEffectStillGoesWithOneMessage) {
    Player p;
    p.pouch().insert(Speciality::Maker{Address{}, std::string("Cups"), std::nullopt, 1u});
    ASSERT_EQ(p.pouch().contents().size(), 1u);
    p.tap(SDL_SCANCODE_E);
    EXPECT_EQ(p.chat(), std::vector<std::string>{"character:ConsumedUnknownItem"});
    // The used up entry is gone altogether, not kept with a count of 0.
    EXPECT_TRUE(p.pouch().contents().empty());
    expect_levels(p.levels(), {0, 0, 0, 1, 4});
}

TEST(Pouch, DiscardTakesOneItemPerPress) {
    Player p;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(p.pouch().insert_natural(kBitter));
    for (uint64_t left : {2u, 1u, 0u}) {
        p.tap(SDL_SCANCODE_DELETE);
        // The last discard removes the entry itself, so an empty pouch is read as 0 instead of
        // asking an empty vector for its back.
        const uint64_t count = p.pouch().contents().empty() ? 0 : p.pouch().contents().back().count;
        EXPECT_EQ(count, left);
    }
    EXPECT_TRUE(p.chat().empty());
}

TEST(Pouch, ExamineOpensThePouchOrTheKnowledge) {
    Player character;
    character.tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(character.next_modal(), ModalState(ModalState::Kind::Pouch)) << "even with an empty pouch";
    Player observer(false);
    observer.tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(observer.next_modal(), ModalState(ModalState::Kind::Knowledge));
}

TEST(Pouch, NoKeyActsWhileAnOverlayIsOpen) {
    Player p(true, ModalState(ModalState::Kind::Room));
    // With two items in the pouch, the unchanged count below shows both that nothing was eaten and
    // that nothing was thrown away; an empty pouch could show neither.
    ASSERT_TRUE(p.pouch().insert_natural(kBitter));
    ASSERT_TRUE(p.pouch().insert_natural(kBitter));
    p.tap(SDL_SCANCODE_E);
    p.tap(SDL_SCANCODE_DELETE);
    p.tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(p.pouch().contents().back().count, 2u);
    EXPECT_EQ(p.next_modal(), ModalState(ModalState::Kind::Room));
    expect_levels(p.levels(), {0, 0, 0, 1, 4});
}

}  // namespace
}  // namespace brennic::game
