// Where tracked entities stand: cells from translations, rooms and settlements by address.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "game/cast/tracking.h"
#include "world/generator/cave.h"

namespace brennic::game {
namespace {

TEST(WorldCoordinate, TruncatesAndSaturates) {
    struct Case {
        uint32_t origin;
        float translation;
        uint32_t cell;
    };
    // The translation is cut towards zero and held to the signed 32-bit range, then the sum is
    // held to the unsigned one. So -20.7 becomes -20, and 10 - 20 stops at 0; 3e9 becomes
    // 2147483647 before the origin is added; 4294967295 with -3e9 gives 4294967295 - 2147483648 =
    // 2147483647. NaN counts as 0, and the infinities act as the ends of the signed range.
    const Case cases[] = {
        {10, -0.5f, 10},          {10, -20.7f, 0},   {10, 2.9f, 12},
        {4294967290u, 10.0f, 4294967295u},           {5, std::nanf(""), 5},
        {0, 3e9f, 2147483647u},   {4294967295u, -3e9f, 2147483647u},
        {7, std::numeric_limits<float>::infinity(), 2147483654u},
        {7, -std::numeric_limits<float>::infinity(), 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(world_coordinate(k.origin, k.translation), k.cell) << k.origin << " + " << k.translation;
}

// Runs the two tracking systems in a bare app, followed by a counter of the changes they cause.
// The order matters: a room written in place is seen by the settlement system and by the counter
// within the same step, while a component inserted by command is seen one step later.
class Tracking : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_system(ecs::Schedule::FixedUpdate, track_room);
        app.add_system(ecs::Schedule::FixedUpdate, track_settlement).after(track_room);
        app.add_system(ecs::Schedule::FixedUpdate, count_changes).after(track_settlement);
        app.insert_resource(Changes{});
        // Two neighbouring rooms of a settlement, with other addresses.
        const auto rooms = Cave::list_rooms(Rectangle{0xe7521508, 0x47f42e78, 0x1000, 0x400}, Division::Room);
        ASSERT_GE(rooms.size(), 2u);
        first = rooms[0];
        // Keeps the last room with another address, as several entries may share one. Were there
        // none, `second` would stay a default value.
        for (const RoomInfo& r : rooms)
            if (!(r.address == first.address)) second = r;
        ASSERT_FALSE(second.address == first.address);
        // The origin sits at the first room's corner so that local positions stay small. At the
        // room's world x, near 3.9 billion, neighbouring floats are 256 apart, too coarse to name
        // a cell.
        app.insert_resource(CameraProps::at(first.shape.rect.x, first.shape.rect.y));
        app.update(0.0);
    }
    struct Changes {
        int room = 0;
        int settlement = 0;
    };
    static void count_changes(ecs::Ctx& c) {
        // Counts entities, not steps: with the single entity the tests spawn, the number rises by
        // at most one per step.
        c.query<ecs::Changed<InRoom>>().each([&] { ++c.res_mut<Changes>().room; });
        c.query<ecs::Changed<InSettlement>>().each([&] { ++c.res_mut<Changes>().settlement; });
    }
    // Advances by exactly one fixed step's time, so that each call stands for one run of the three
    // systems.
    void step() { app.update(ecs::FixedTime::step_seconds()); }
    // A local point at the centre of a room, from the origin of the camera properties.
    glm::vec3 centre_of(const RoomInfo& r) {
        const CameraProps& p = app.world().resource<CameraProps>();
        // The origin is taken off in whole numbers before the cast, which keeps the low digits. A
        // width of 9 adds 4.5, which is cut to cell 4 of the room, well inside it.
        return {float(r.shape.rect.x - p.origin_x) + r.shape.rect.w / 2.0f,
                float(r.shape.rect.y - p.origin_y) + r.shape.rect.h / 2.0f, 0.0f};
    }
    const Changes& changes() { return app.world().resource<Changes>(); }

    ecs::App app;
    RoomInfo first, second;
};

TEST_F(Tracking, AnEntityLearnsItsCellThenItsRoomAndChangesRoomOnce) {
    ecs::Transform at;
    at.translation = centre_of(first);
    const ecs::Entity e = app.world().spawn(at, WorldLocation{});
    step();
    ASSERT_TRUE(app.world().get<WorldLocation>(e)->cell);
    // Inserted when the step's commands apply: the next step's systems see it.
    ASSERT_NE(app.world().get<InRoom>(e), nullptr);
    ASSERT_TRUE(app.world().get<InRoom>(e)->room);
    EXPECT_EQ(app.world().get<InRoom>(e)->room->address, first.address);
    step();
    // The first step inserted InRoom at its end; this second one sees it as changed and inserts
    // InSettlement. The counter meets that insertion only in a third step, which is why one more
    // is run before the counts are noted.
    ASSERT_NE(app.world().get<InSettlement>(e), nullptr);
    EXPECT_EQ(app.world().get<InSettlement>(e)->settlement.has_value(),
              Cave::find_monument_for_address(first.address).has_value());

    // Standing still in a room changes nothing (once the settlement's insertion has been seen).
    step();
    // A copy, since `changes()` gives a reference that would move along with the counter.
    const Changes before = changes();
    step();
    step();
    EXPECT_EQ(changes().room, before.room);
    EXPECT_EQ(changes().settlement, before.settlement);

    // Into the other room: one change of the room.
    app.world().get_mut<ecs::Transform>(e)->translation = centre_of(second);
    step();
    step();
    EXPECT_EQ(app.world().get<InRoom>(e)->room->address, second.address);
    // The first step after the move writes the new room, and the second finds the same address and
    // writes nothing, so two steps add one change.
    EXPECT_EQ(changes().room, before.room + 1);
}

TEST_F(Tracking, OutsideEveryRoomTheNoneIsRewrittenEveryStep) {
    app.world().resource_mut<CameraProps>() = CameraProps::at(10, 10);
    ecs::Transform at;
    at.translation = {-0.5f, -20.7f, 0.0f};
    const ecs::Entity e = app.world().spawn(at, WorldLocation{});
    step();
    step();
    // -0.5 is cut to 0 and leaves 10; -20.7 is cut to -20, and 10 - 20 stops at 0.
    EXPECT_EQ(app.world().get<WorldLocation>(e)->cell, (XY{10, 0}));
    ASSERT_NE(app.world().get<InRoom>(e), nullptr);
    EXPECT_FALSE(app.world().get<InRoom>(e)->room);
    const Changes before = changes();
    step();
    step();
    // Each step rewrites the empty room, which marks InRoom changed; that lets the entity through
    // the settlement system's filter, and its empty settlement is rewritten as well. Two steps
    // therefore add two to both counts.
    EXPECT_EQ(changes().room, before.room + 2);
    EXPECT_EQ(changes().settlement, before.settlement + 2);
    EXPECT_FALSE(app.world().get<InSettlement>(e)->settlement);
}

}  // namespace
}  // namespace brennic::game
