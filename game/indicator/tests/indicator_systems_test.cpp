// The indicator entities in an app: they follow the body's locations, are dressed for the
// origin, and are placed over their target or at the window's edge.
#include <gtest/gtest.h>

#include "engine/ecs/app.h"
#include "engine/ecs/transform.h"
#include "engine/ui/plugin.h"
#include "game/player/abilities.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/pouch.h"
#include "game/base/camera.h"
#include "game/base/geography.h"
#include "game/base/location.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/indicator/indicator_systems.h"

namespace brennic::game {
namespace {

using ecs::Entity;

// Half of the uint32_t range, so targets can lie on either side of the origin without wrapping.
constexpr uint32_t kOrigin = 0x80000000u;

class IndicatorSystemsTest : public ::testing::Test {
protected:
    // The initial target lies 100 cells to the right of the origin, so at one pixel per unit it
    // falls on viewport point (900, 450). The body starts with empty locations, and its first
    // entry has to come from the InitialIndicator resource.
    void SetUp() override {
        app_.init_state(PauseState::Running);
        app_.insert_resource(CameraProps::at(kOrigin, kOrigin));
        app_.insert_resource(GeographyResource(Geography{}));
        app_.insert_resource(ui::UiViewport{{1600.0f, 900.0f}, 1.0f});
        app_.insert_resource(InitialIndicator{IndicatorKey::initial_target(), WarpTarget::position(kOrigin + 100, kOrigin)});
        app_.add_plugin(IndicatorPlugin{});
        // One world unit per pixel, the camera at the origin: world (x, y) is viewport (800 + x, 450 - y).
        world().spawn(MainCamera{}, ecs::Transform{}, OrthographicProjection{1.0f, render::ScalingMode::window_size()});
        body_ = world().spawn(PlayerControlled{}, Observer{}, IndicatorLocations{});
    }
    ecs::World& world() { return app_.world(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app_.update(0.0);
    }
    std::vector<Entity> indicators() {
        std::vector<Entity> out;
        world().query<Entity, ecs::With<Indicator>>().each([&](Entity e) { out.push_back(e); });
        return out;
    }
    // The node pointer is dereferenced unchecked, so the entity must already be dressed when this
    // is called.
    const ui::Style& node(Entity e) { return *world().get<ui::Node>(e); }
    // The icon's and the label's nodes.
    std::pair<const ui::Style*, const ui::Style*> parts(Entity e) {
        // Only the icon carries DistanceGrow, so a child without it is taken for the label. A part
        // that is not found stays null.
        const ui::Style *icon = nullptr, *label = nullptr;
        for (Entity child : world().get<ecs::Children>(e)->entities) {
            if (world().get<DistanceGrow>(child)) icon = world().get<ui::Node>(child);
            else label = world().get<ui::Node>(child);
        }
        return {icon, label};
    }

    ecs::App app_;
    Entity body_;
};

TEST_F(IndicatorSystemsTest, TheObserverPointsAtTheInitialTargetOnScreenThenAtTheEdge) {
    frames(3);  // entry added, entity spawned, dressed, placed
    ASSERT_EQ(indicators().size(), 1u);
    const Entity e = indicators()[0];
    // The destination is relative to the camera's origin: kOrigin + 100 less kOrigin is 100, and
    // the rows are equal.
    EXPECT_EQ(world().get<Destination>(e)->position, glm::vec2(100.0f, 0.0f));
    // The node is as wide as the window, so its own centre is at 800. Shifting it by 900 - 800 =
    // 100 centres it over the target.
    EXPECT_EQ(node(e).inset.left, ui::px(100.0f));  // P.x - H.x
    EXPECT_EQ(node(e).inset.top, ui::px(450.0f));
    EXPECT_EQ(node(e).width, ui::px(1600.0f));
    EXPECT_EQ(parts(e).first->display, ui::Display::None);  // no icon on screen
    EXPECT_EQ(parts(e).second->display, ui::Display::Flex);
    for (Entity child : world().get<ecs::Children>(e)->entities) {
        if (const auto* t = world().get<ui::Text>(child)) {
            EXPECT_EQ(t->text, " ? ");
        }
    }

    // Retargeted 5000 cells to the right: the same entity, redrawn at the right edge.
    world().get_mut<IndicatorLocations>(body_)->set(IndicatorKey::initial_target(),
                                                     WarpTarget::position(kOrigin + 5000, kOrigin));
    // The new target reaches the entity in Update, but its old drawing is only dropped in a later
    // PreUpdate, after which it is dressed and placed again.
    frames(3);
    // The key did not change, so the entity must survive with only its target replaced.
    ASSERT_EQ(indicators(), std::vector<Entity>{e});
    // The inset is a tenth of the half width: 0.1 * 800 = 80. The target is level with the centre,
    // which leaves top at 450.
    EXPECT_EQ(node(e).inset.right, ui::px(80.0f));
    EXPECT_EQ(node(e).inset.top, ui::px(450.0f));
    EXPECT_EQ(node(e).direction, ui::FlexDirection::RowReverse);
    const ui::Style* icon = parts(e).first;
    EXPECT_EQ(icon->display, ui::Display::Flex);
    // The icon shrinks by 36 pixels over a distance of 10000: 56 - 36 * 5000 / 10000 = 38.
    EXPECT_EQ(icon->width, ui::px(38.0f));
}

TEST_F(IndicatorSystemsTest, EntriesComeAndGoAndUndrawableTargetsGo) {
    frames(3);
    IndicatorLocations& l = *world().get_mut<IndicatorLocations>(body_);
    const Address a = *Address::from_latin("fispmeb-blefrogo");
    l.set(IndicatorKey::district_grove(a), WarpTarget::structure({kOrigin, kOrigin + 10}, a));
    // This target has no destination, so its indicator cannot be dressed.
    l.set(IndicatorKey::nearest_grove(), WarpTarget::no_address());
    frames(3);
    EXPECT_EQ(indicators().size(), 2u);  // the one without a drawable target went when dressed
    world().get_mut<IndicatorLocations>(body_)->set(IndicatorKey::initial_target(), std::nullopt);
    frames(2);
    ASSERT_EQ(indicators().size(), 1u);
    EXPECT_EQ(world().get<Indicator>(indicators()[0])->key, IndicatorKey::district_grove(a));
}

TEST_F(IndicatorSystemsTest, ARebuildRedressesEveryIndicatorForTheNewOrigin) {
    frames(3);
    const Entity e = indicators()[0];
    // The origin moves onto the target's column, so the offset drops from 100 to 0. The Indicator
    // itself is untouched, which leaves the state change as the reason to dress it again.
    world().resource_mut<CameraProps>().origin_x = kOrigin + 100;
    world().resource_mut<ecs::NextState<PauseState>>().set(PauseState::RebuildNeeded);
    // One frame is enough because the state change drops the drawing before Update dresses the
    // indicator again.
    frames(1);
    EXPECT_EQ(world().get<Destination>(e)->position, glm::vec2(0.0f, 0.0f));
}

TEST(IndicatorBodyTest, BodiesGetLocationsAndTheCharactersLastCellOutlivesIt) {
    ecs::App app;
    app.init_state(ControlState::Character);
    app.insert_resource(InitialIndicator{});
    app.add_plugin(IndicatorPlugin{});
    ecs::World& w = app.world();
    // The body has neither Observer nor IndicatorLocations, so the locations checked below must
    // come from the plugin.
    const Entity body = w.spawn(PlayerControlled{}, WorldLocation{XY{7, 9}});
    // No entry of the body matches this indicator, so it must be gone by the end.
    const Entity indicator = w.spawn(Indicator{IndicatorKey::initial_target(), WarpTarget::position(1, 1)});
    app.update(0.0);
    ASSERT_TRUE(w.get<IndicatorLocations>(body));
    EXPECT_EQ(w.get<IndicatorLocations>(body)->limit, 40u);
    EXPECT_FALSE(w.get<Observer>(body));  // only the observer gets the initial target
    EXPECT_TRUE(w.get<IndicatorLocations>(body)->locations.empty());

    // Leaving Character is what copies the body's cell (7, 9) into InitialIndicator, whose target
    // was left at its default until here.
    w.resource_mut<ecs::NextState<ControlState>>().set(ControlState::Observer);
    app.update(0.0);
    EXPECT_EQ(w.resource<InitialIndicator>().target, WarpTarget::position(7, 9));
    EXPECT_FALSE(w.alive(indicator));
}

}  // namespace
}  // namespace brennic::game
