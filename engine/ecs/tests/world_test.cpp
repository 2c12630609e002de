/*
 * Checks entity storage, change ticks, hierarchy, resources, command queues, transforms and timers
 * by acting on a World and reading the result back through get, has and query counts. One test
 * goes through an App, because it needs a named system. Tests of change filters note a tick,
 * advance the world past it and then act, since an event counts only when its tick is later than
 * the one given to the query. Most expected counts follow from loop bounds and strides, so
 * changing a loop means working out the numbers below it again.
 */
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ecs/ecs.h"
#include "engine/ecs/transform.h"
#include "core/log.h"

namespace brennic::ecs {
namespace {

struct Pos {
    float x = 0, y = 0;
};
struct Vel {
    float x = 0, y = 0;
};
// Carries no data, so its presence on an entity is the only thing to check.
struct Tag {};
// Owns a string, so moving rows between tables also runs a move constructor that does real work.
struct Name {
    std::string text;
};

TEST(World, GenerationalIdsNeverNameTheNextOccupant) {
    World w;
    Entity a = w.spawn(Pos{1, 2});
    ASSERT_TRUE(w.despawn(a));
    Entity b = w.spawn(Pos{3, 4});
    EXPECT_EQ(a.index, b.index);  // the slot is reused...
    EXPECT_NE(a, b);              // ...under a new generation
    EXPECT_FALSE(w.alive(a));
    // The old id has the same index as b. Without the generation check these calls would reach b's
    // row, which the last line shows untouched.
    EXPECT_EQ(w.get<Pos>(a), nullptr);
    EXPECT_FALSE(w.insert(a, Vel{}));
    EXPECT_FALSE(w.despawn(a));
    EXPECT_EQ(w.get<Pos>(b)->x, 3);
}

// Moving a row out fills its gap with the table's last row, so the recorded row of that other
// entity must change too. Taking es[0] out puts es[9] into row 0, and the later move of es[9] has
// to find it there and not in row 9.
TEST(World, InsertRemoveMoveComponentsBetweenTablesIntact) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 10; ++i) es.push_back(w.spawn(Pos{float(i), 0}, Name{"n" + std::to_string(i)}));
    // Moving some rows out of the middle exercises the swap-remove bookkeeping.
    for (int i = 0; i < 10; i += 3) w.insert(es[i], Vel{float(i), 1});
    w.remove<Name>(es[4]);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w.get<Pos>(es[i])->x, float(i));
        EXPECT_EQ(w.has<Vel>(es[i]), i % 3 == 0);
        if (i != 4) {
            EXPECT_EQ(w.get<Name>(es[i])->text, "n" + std::to_string(i));
        }
    }
    EXPECT_FALSE(w.has<Name>(es[4]));
    // Replacing keeps the entity where it is and takes the new value.
    w.insert(es[3], Vel{42, 0}, Tag{});
    EXPECT_EQ(w.get<Vel>(es[3])->x, 42);
    EXPECT_TRUE(w.has<Tag>(es[3]));
    // Inserting at 0, 3, 6 and 9 gives four entities with Vel and six without. es[4] lost only its
    // Name, so all ten still have Pos.
    EXPECT_EQ(w.query<const Pos&>().count(), 10u);
    // The extra parentheses keep the preprocessor from splitting the template arguments at their
    // comma.
    EXPECT_EQ((w.query<const Pos&, const Vel&>().count()), 4u);
    EXPECT_EQ((w.query<const Pos&, Without<Vel>>().count()), 6u);
    EXPECT_EQ(w.query<With<Tag>>().count(), 1u);
}

TEST(World, InsertWhereMissingMovesWholeTablesAndKeepsEveryRow) {
    World w;
    // Three tables with Pos (one already has Vel), one without Pos.
    std::vector<Entity> plain, named, moving;
    for (int i = 0; i < 5; ++i) plain.push_back(w.spawn(Pos{float(i), 0}));
    for (int i = 0; i < 3; ++i) named.push_back(w.spawn(Pos{float(10 + i), 0}, Name{"n" + std::to_string(i)}));
    for (int i = 0; i < 2; ++i) moving.push_back(w.spawn(Pos{float(20 + i), 0}, Vel{7, 7}));
    const Entity other = w.spawn(Name{"no position"});
    // The destination table already holds a row: the moved rows go after it.
    const Entity before = w.spawn(Pos{99, 0}, Vel{1, 1});
    // Separates the spawns from the insertion below, so that new Vel values can be told from older
    // components by their tick.
    w.increment_tick();
    const Tick at = w.tick();

    // The five plain and three named entities have Pos but no Vel, which makes 8. The others
    // already have Vel or lack Pos.
    EXPECT_EQ((w.insert_where_missing<Vel, Pos>(Vel{3, 4})), 8u);

    for (std::size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(w.get<Pos>(plain[i])->x, float(i));
        EXPECT_EQ(w.get<Vel>(plain[i])->x, 3);
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
        EXPECT_EQ(w.get<Name>(named[i])->text, "n" + std::to_string(i));
        EXPECT_EQ(w.get<Vel>(named[i])->y, 4);
    }
    for (const Entity e : moving) EXPECT_EQ(w.get<Vel>(e)->x, 7) << "an entity that had it keeps its own";
    EXPECT_FALSE(w.has<Vel>(other));
    EXPECT_EQ(w.get<Vel>(before)->x, 1);
    EXPECT_EQ((w.query<const Pos&, Without<Vel>>().count()), 0u);
    // Only the new components count as added now; the old ones keep their ticks.
    EXPECT_EQ((w.query<Entity, Added<Vel>>(at - 1).count()), 8u);
    EXPECT_EQ((w.query<Entity, Added<Pos>>(at - 1).count()), 0u);
    // Rows stay in their old order behind what the table held.
    std::vector<float> order;
    // Leaving out Name limits the walk to the table that plain, moving and before now share.
    w.query<const Pos&, Without<Name>>().each([&](const Pos& p) { order.push_back(p.x); });
    EXPECT_THAT(order, ::testing::ElementsAre(20, 21, 99, 0, 1, 2, 3, 4));
    // The moved entities can still move and go one by one.
    w.remove<Pos>(plain[1]);
    ASSERT_TRUE(w.despawn(plain[3]));
    EXPECT_EQ(w.get<Vel>(plain[4])->x, 3);
    EXPECT_EQ(w.get<Pos>(plain[4])->x, 4);
    EXPECT_EQ(w.get<Pos>(plain[2])->x, 2);
    EXPECT_EQ((w.insert_where_missing<Vel, Pos>(Vel{})), 0u);
}

TEST(World, ReservedIdsCanBeUsedBeforeSpawning) {
    World w;
    Entity r = w.reserve_entity();
    // A reserved id counts as alive before it has a row, but a query walks tables and so cannot
    // find it.
    EXPECT_TRUE(w.alive(r));
    EXPECT_EQ(w.query<Entity>().count(), 0u);  // not in any table yet
    EXPECT_TRUE(w.spawn_reserved(r, Pos{5, 6}));
    EXPECT_EQ(w.get<Pos>(r)->y, 6);
    EXPECT_FALSE(w.spawn_reserved(r, Pos{}));  // only once
}

TEST(World, OptionalTermsAndSingle) {
    World w;
    Entity a = w.spawn(Pos{1, 0}, Vel{2, 0});
    w.spawn(Pos{3, 0});
    float vsum = 0;
    int n = 0;
    w.query<const Pos&, const Vel*>().each([&](const Pos&, const Vel* v) {
        ++n;
        // The pointer is null for the entity without Vel. An optional term fills in a value and
        // does not filter, so both rows are visited but only one adds to the sum.
        if (v) vsum += v->x;
    });
    EXPECT_EQ(n, 2);
    EXPECT_EQ(vsum, 2);
    auto one = w.query<Entity, const Vel&>().single();
    ASSERT_TRUE(one);
    EXPECT_EQ(std::get<0>(*one), a);
    EXPECT_FALSE(w.query<const Pos&>().single());  // two of them
    EXPECT_FALSE(w.query<const Name&>().single());  // none
    EXPECT_TRUE(w.query<const Vel&>().get(a));
}

TEST(World, ChangeFiltersCompareWithTheGivenRun) {
    World w;
    Entity a = w.spawn(Pos{}, Vel{});
    Entity b = w.spawn(Pos{});
    Tick seen = w.increment_tick();
    // Makes the accesses below carry a tick later than seen; a stamp equal to seen would not count
    // as a change.
    w.increment_tick();
    // An optional mutable term marks only where the component exists.
    w.query<Pos&, Vel*>().each([](Pos&, Vel*) {});
    EXPECT_EQ((w.query<Entity, Changed<Vel>>(seen).count()), 1u);
    EXPECT_TRUE((w.query<Changed<Pos>>(seen).contains(b)));
    // Mutable access moves the changed tick but leaves the added tick at the spawn.
    EXPECT_FALSE((w.query<Added<Pos>>(seen).contains(a)));
    EXPECT_FALSE((w.query<const Pos&, Added<Pos>>(seen).get(a)));
    EXPECT_TRUE((w.query<const Pos&, Added<Pos>>(0).get(a)));
    // Looking up a single entity applies the query's filters as well, so a is rejected for having
    // Vel.
    EXPECT_FALSE((w.query<const Pos&, Without<Vel>>().get(a)));

    // Replacing by insertion is a change; reading is never one.
    Tick later = w.increment_tick();
    w.increment_tick();
    w.insert(b, Pos{7, 7});
    (void)w.get<Pos>(a);
    w.query<const Pos&, const Vel*>().each([](const Pos&, const Vel*) {});
    EXPECT_TRUE((w.query<Changed<Pos>>(later).contains(b)));
    EXPECT_FALSE((w.query<Added<Pos>>(later).contains(b)));
    // Only b counts, which shows that neither get nor the const query marked a's Pos.
    EXPECT_EQ((w.query<Changed<Pos>>(later).count()), 1u);
    EXPECT_EQ((w.query<Changed<Vel>>(later).count()), 0u);
}

TEST(World, RecursiveDespawnTakesTheWholeSubtreeOnly) {
    World w;
    Entity root = w.spawn(Tag{});
    Entity keep = w.spawn(Tag{});
    Entity a = w.spawn(Pos{});
    Entity b = w.spawn(Pos{});
    Entity a1 = w.spawn(Pos{});
    ASSERT_TRUE(set_parent(w, a, root));
    ASSERT_TRUE(set_parent(w, b, root));
    ASSERT_TRUE(set_parent(w, a1, a));
    ASSERT_TRUE(set_parent(w, root, keep));
    // keep is already above a1 by way of root and a.
    EXPECT_FALSE(set_parent(w, keep, a1));  // would be a cycle
    ASSERT_TRUE(w.despawn_recursive(root));
    for (Entity e : {root, a, b, a1}) EXPECT_FALSE(w.alive(e));
    ASSERT_TRUE(w.alive(keep));
    // The root of the removed subtree must also leave the list of its surviving parent, or keep
    // would hold a dead id.
    EXPECT_TRUE(w.get<Children>(keep)->entities.empty());
    EXPECT_EQ(w.entity_count(), 1u);
}

TEST(World, DespawnChildrenTakesEveryDescendantAndKeepsTheEntity) {
    World w;
    Entity keep = w.spawn(Tag{});
    Entity p = w.spawn(Tag{});
    Entity a = w.spawn(Pos{});
    Entity a1 = w.spawn(Pos{});
    Entity b = w.spawn(Pos{});
    set_parent(w, p, keep);
    set_parent(w, a, p);
    set_parent(w, a1, a);
    set_parent(w, b, p);
    ASSERT_TRUE(w.despawn_children(p));
    for (Entity e : {a, a1, b}) EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(w.alive(p));
    EXPECT_TRUE(w.get<Children>(p)->entities.empty());
    EXPECT_EQ(w.get<Parent>(p)->entity, keep);  // its own link stays
    EXPECT_THAT(w.get<Children>(keep)->entities, ::testing::ElementsAre(p));
    // The result says whether the entity exists, not whether anything was removed. The variable b
    // is reused here for a new childless entity.
    EXPECT_TRUE(w.despawn_children(b = w.spawn(Tag{})));  // no children: nothing to do
    w.despawn(b);
    EXPECT_FALSE(w.despawn_children(b));
    // Only keep and p are left.
    EXPECT_EQ(w.entity_count(), 2u);
}

TEST(World, DespawningAChildLeavesTheParentsListClean) {
    World w;
    Entity p = w.spawn(Tag{});
    Entity c1 = w.spawn(Tag{});
    Entity c2 = w.spawn(Tag{});
    set_parent(w, c1, p);
    set_parent(w, c2, p);
    // A plain despawn has to unlink the child too, not just the recursive one.
    w.despawn(c1);
    EXPECT_THAT(w.get<Children>(p)->entities, ::testing::ElementsAre(c2));
    set_parent(w, c2, w.spawn(Tag{}));  // reparenting moves it out of p's list
    EXPECT_TRUE(w.get<Children>(p)->entities.empty());
}

TEST(World, ResourcesReadNeverMarksMutableAlwaysMarks) {
    World w;
    w.insert_resource(Pos{1, 1});
    Tick inserted = w.resource_ticks<Pos>()->changed;
    w.increment_tick();
    (void)w.resource<Pos>();
    (void)w.try_resource<Pos>();
    EXPECT_EQ(w.resource_ticks<Pos>()->changed, inserted);
    // The world cannot see writes made through the returned reference, so handing it out is what
    // counts as the change.
    w.resource_mut<Pos>();  // no write at all: still a change
    EXPECT_GT(w.resource_ticks<Pos>()->changed, inserted);
    // A missing resource throws here, while the try_ form returns null.
    EXPECT_THROW(w.resource<Vel>(), std::logic_error);
    EXPECT_EQ(w.try_resource<Vel>(), nullptr);
    EXPECT_TRUE(w.remove_resource<Pos>());
    EXPECT_FALSE(w.contains_resource<Pos>());
}

TEST(World, ResourcesAreDestroyedNewestFirstWithTheWorld) {
    // Declared outside the inner block because the destructors write to it while the world goes
    // away.
    std::vector<int> order;
    struct Saver {
        std::vector<int>* out;
        int id;
        Saver(std::vector<int>* o, int i) : out(o), id(i) {}
        // Clears the source's pointer, so a moved-from object records nothing and each id appears
        // once, from its final holder.
        Saver(Saver&& s) noexcept : out(std::exchange(s.out, nullptr)), id(s.id) {}
        ~Saver() {
            if (out) out->push_back(id);
        }
    };
    // Resources are keyed by type, so two separate types are needed for both to exist at once.
    struct A : Saver {
        using Saver::Saver;
    };
    struct B : Saver {
        using Saver::Saver;
    };
    {
        World w;
        w.emplace_resource<A>(&order, 1);
        w.emplace_resource<B>(&order, 2);
    }
    EXPECT_THAT(order, ::testing::ElementsAre(2, 1));
}

TEST(Commands, ApplyInOrderAndWarnOnMissingEntities) {
    World w;
    log::Capture log;
    Entity gone = w.spawn(Pos{});
    w.despawn(gone);
    CommandQueue q;
    Commands cmd(w, q);
    // The id is known at once, so later commands can aim at the entity before the spawn has been
    // applied.
    Entity made = cmd.spawn(Pos{1, 0}).insert(Vel{2, 0}).id();
    cmd.entity(made).remove<Pos>();
    cmd.entity(gone).insert(Tag{});
    cmd.entity(gone).despawn();
    // Queued behind two commands that fail, so finding the resource afterwards shows that a
    // missing entity does not stop the rest of the queue.
    cmd.insert_resource(Name{"r"});
    EXPECT_FALSE(w.has<Vel>(made));  // nothing happens before apply
    q.apply(w);
    EXPECT_FALSE(w.has<Pos>(made));
    EXPECT_EQ(w.get<Vel>(made)->x, 2);
    EXPECT_EQ(w.resource<Name>().text, "r");
    std::string text = log.text();
    EXPECT_THAT(text, ::testing::HasSubstr("Could not insert components into entity"));
    EXPECT_THAT(text, ::testing::HasSubstr("Could not despawn entity"));
    EXPECT_TRUE(q.empty());
}

TEST(Commands, AWarningNamesTheSystemWhoseCommandFoundNoEntity) {
    App app;
    log::Capture log;
    Entity e = app.world().spawn(Pos{});
    app.add_system(
        Schedule::Update,
        [e](Ctx& c) {
            c.commands().entity(e).despawn();
            c.commands().entity(e).insert(Vel{});  // the entity is gone by then
        },
        "cleanup");
    // The insert fails when the queue is applied, after the system body has returned, so the
    // warning must still be traceable to the name given at registration.
    app.update(0);
    EXPECT_FALSE(app.world().alive(e));
    EXPECT_THAT(log.text(), ::testing::HasSubstr("Could not insert components into entity"));
    EXPECT_THAT(log.text(), ::testing::HasSubstr("cleanup"));
}

TEST(Commands, UnappliedCommandsAreDestroyed) {
    auto token = std::make_shared<int>(1);
    {
        World w;
        CommandQueue q;
        Commands cmd(w, q);
        for (int i = 0; i < 2000; ++i) cmd.queue([token](World&) {});  // spans several blocks
        // One reference is held by token itself and one by each of the 2000 queued closures.
        EXPECT_EQ(token.use_count(), 2001);
    }
    // A count of 1 means the destructor of every queued closure ran, although none was ever
    // called.
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Commands, ABurstOfCommandsDoesNotKeepItsBlocks) {
    World w;
    CommandQueue q;
    Commands cmd(w, q);
    auto fill = [&](int n) {
        for (int i = 0; i < n; ++i) cmd.spawn(Pos{float(i), 0}, Name{"n"});
        q.apply(w);
        return q.reserved_bytes();
    };
    const std::size_t steady = fill(10);
    const std::size_t burst = fill(50000);
    // Makes sure the burst really enlarged the reservation, as the shrink check below would
    // otherwise prove nothing.
    EXPECT_GT(burst, 100 * steady);
    // The next ordinary batch gives the burst's blocks back, and a steady load keeps what it uses.
    const std::size_t after = fill(10);
    EXPECT_LE(after, 4 * steady);
    EXPECT_EQ(fill(10), after);
    // The four batches add up to 10 + 50000 + 10 + 10, so giving blocks back loses no command.
    EXPECT_EQ(w.query<const Pos&>().count(), 50030u);
}

TEST(World, TablesGiveBackTheirRoomOnceMostRowsAreGone) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 20000; ++i) es.push_back(w.spawn(Pos{float(i), 0}, Name{std::to_string(i)}));
    std::uint32_t table = 0, row = 0;
    // es[0] is never despawned, so its table is the one to watch throughout.
    ASSERT_TRUE(w.where(es[0], table, row));
    const std::size_t full = w.archetype(table).entities.capacity();
    // Three quarters gone is not enough: a table that shrinks a little keeps its room.
    for (int i = 5000; i < 20000; i += 4) {
        // This removes 11250 of the 20000 rows and leaves 8750. Room is released only when the
        // rows fill a quarter of the capacity or less, and with a capacity of 32768, for instance,
        // that limit is 8192.
        for (int k = 0; k < 3; ++k) w.despawn(es[std::size_t(i + k)]);
    }
    w.release_spare_storage();
    EXPECT_EQ(w.archetype(table).entities.capacity(), full);
    // Many of these ids are already dead; despawning them again just returns false.
    for (int i = 100; i < 20000; ++i) w.despawn(es[std::size_t(i)]);
    const Tick before = w.increment_tick();
    w.release_spare_storage();
    const Archetype& a = w.archetype(table);
    // The new room is twice the number of rows kept, and 100 rows remain.
    EXPECT_LE(a.entities.capacity(), 200u);
    // The entity list alone decides whether to shrink; the columns then follow with no minimum
    // size of their own, so each tick vector must have shrunk as well.
    for (const auto& c : a.columns) {
        EXPECT_LE(c->added.capacity(), 200u);
        EXPECT_LE(c->changed.capacity(), 200u);
    }
    EXPECT_LE(a.column<Pos>()->data.capacity(), 200u);
    // Every row survives with its values and its change ticks.
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(w.get<Pos>(es[std::size_t(i)])->x, float(i));
        EXPECT_EQ(w.get<Name>(es[std::size_t(i)])->text, std::to_string(i));
    }
    // The kept rows still carry their spawn ticks, so none counts as added after before, yet all
    // hundred do when measured from 0.
    EXPECT_EQ(w.query<Added<Pos>>(before).count(), 0u);
    EXPECT_EQ(w.query<Added<Pos>>(0).count(), 100u);
    // The table grows again as before.
    for (int i = 0; i < 1000; ++i) w.spawn(Pos{}, Name{});
    EXPECT_EQ(w.query<const Pos&>().count(), 1100u);
}

TEST(Transform, MatrixIsTranslationTimesRotationTimesScale) {
    struct Case {
        glm::vec3 t;
        glm::quat r;
        glm::vec3 s;
    };
    // The second case scales x and y equally and turns about z, so swapping rotation and scale
    // would go unnoticed there. The third, with an oblique axis and uneven, partly negative scale,
    // tells the two orders apart.
    const Case cases[] = {
        {{0, 0, 0}, glm::quat(1, 0, 0, 0), {1, 1, 1}},
        {{3, -2, 1}, glm::angleAxis(0.7f, glm::vec3(0, 0, 1)), {1.0f / 32, 1.0f / 32, 1}},
        {{-5, 8, 0.25f}, glm::angleAxis(2.1f, glm::normalize(glm::vec3(1, 2, 3))), {2, -1, 0.5f}},
    };
    for (const Case& c : cases) {
        Transform t;
        t.translation = c.t;
        t.rotation = c.r;
        t.scale = c.s;
        // The glm helpers multiply on the right, so this builds translation, then rotation, then
        // scale.
        const glm::mat4 expected =
            glm::scale(glm::translate(glm::mat4(1.0f), c.t) * glm::mat4_cast(c.r), c.s);
        // A glm matrix is indexed by column first.
        const glm::mat4 got = t.matrix();
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) EXPECT_NEAR(got[col][row], expected[col][row], 1e-6f) << col << "," << row;
    }
}

TEST(Transform, PropagatesDownTheHierarchy) {
    World w;
    Entity p = w.spawn(Transform::from_xyz(10, 0), GlobalTransform{});
    Entity c = w.spawn(Transform::from_xyz(1, 2), GlobalTransform{});
    Entity g = w.spawn(Transform::from_xyz(0, 1), GlobalTransform{});
    set_parent(w, c, p);
    set_parent(w, g, c);
    w.get_mut<Transform>(p)->scale = {2, 2, 1};
    propagate_transforms(w);
    // The parent's scale of 2 applies to the child's offset: 10 + 2 * 1 = 12 and 2 * 2 = 4. It
    // also reaches the grandchild through c, giving y = 4 + 2 * 1 = 6.
    EXPECT_EQ(w.get<GlobalTransform>(c)->translation(), glm::vec3(12, 4, 0));
    EXPECT_EQ(w.get<GlobalTransform>(g)->translation(), glm::vec3(12, 6, 0));
}

TEST(Timer, OneShotAndRepeating) {
    Timer once(1.0, Timer::Mode::Once);
    once.tick(0.6);
    EXPECT_FALSE(once.finished());
    // The total of 1.2 passes the duration of 1.0 during this tick, so both flags are set;
    // just_finished holds for this tick alone.
    once.tick(0.6);
    EXPECT_TRUE(once.finished());
    EXPECT_TRUE(once.just_finished());
    once.tick(0.6);
    EXPECT_TRUE(once.finished());  // stays finished
    EXPECT_FALSE(once.just_finished());

    Timer rep(0.5, Timer::Mode::Repeating);
    rep.tick(0.25);
    EXPECT_EQ(rep.times_finished_this_tick(), 0u);
    rep.tick(1.0);  // 1.25 s: two periods complete
    EXPECT_EQ(rep.times_finished_this_tick(), 2u);
    // What remains after two periods is kept: 1.25 - 2 * 0.5 = 0.25.
    EXPECT_NEAR(rep.elapsed(), 0.25, 1e-9);
    // Brings the elapsed time to 0.35, short of the next period, so the flag from the previous
    // tick must be cleared.
    rep.tick(0.1);
    EXPECT_FALSE(rep.just_finished());
}

}  // namespace
}  // namespace brennic::ecs
