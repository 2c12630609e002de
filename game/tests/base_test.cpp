// The shared game types and generic tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "core/log.h"
#include "engine/ecs/ecs.h"
#include "game/base/camera.h"
#include "game/base/colour.h"
#include "game/base/config.h"
#include "game/base/debug_info.h"
#include "game/base/font.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/util.h"
#include "game/util/util.h"

namespace brennic::game {
namespace {

namespace fs = std::filesystem;

TEST(CameraProps, DebugFormShowsTheWorldInDecimalAndCellsInHex) {
    const CameraProps p{0x10a, 0xff, 0x1, 0xabcdef12, 12};
    EXPECT_EQ(p.to_debug(), "World 12 at 10a,ff, birth at 1,abcdef12");
    // at() uses the one pair of coordinates for both the origin and the birth cell, and starts in
    // world 1.
    EXPECT_EQ(CameraProps::at(5, 6), (CameraProps{5, 6, 5, 6, 1}));
}

TEST(ModalState, PayloadCountsOnlyForSelectSpeciality) {
    EXPECT_EQ(ModalState(ModalState::Kind::None), ModalState(ModalState::Kind::None));
    // Two states of the same kind still differ when their professions do, so a comparison must
    // look at the payload for this kind.
    EXPECT_FALSE(ModalState::select_speciality(Profession::Botanist) ==
                 ModalState::select_speciality(Profession::Maker));
    EXPECT_EQ(ModalState::select_speciality(Profession::Botanist).to_string(), "SelectSpeciality(Botanist)");
    EXPECT_EQ(ModalState().to_string(), "Title");
}

TEST(DebugInfo, KeepsTheNewest30Messages) {
    DebugInfo info;
    // A new panel already holds "Start", so the 29 messages added below fill it to exactly 30
    // without dropping anything.
    ASSERT_EQ(info.messages.size(), 1u);
    EXPECT_EQ(info.messages.front(), "Start");
    EXPECT_EQ(info.monitor, "?");
    log::Capture capture;
    for (int i = 1; i <= 29; ++i) info.add_message("line " + std::to_string(i));
    EXPECT_EQ(info.messages.size(), 30u);
    EXPECT_EQ(info.messages.front(), "Start");
    // The 30th call would make 31: "Start" goes.
    info.add_message("line 30");
    EXPECT_EQ(info.messages.size(), 30u);
    EXPECT_EQ(info.messages.front(), "line 1");
    EXPECT_EQ(info.messages.back(), "line 30");
    // 100 messages have been added by the end of this loop, so the 30 kept are 71 to 100.
    for (int i = 31; i <= 100; ++i) info.add_message("line " + std::to_string(i));
    EXPECT_EQ(info.messages.size(), 30u);
    EXPECT_EQ(info.messages.front(), "line 71");
    // Every message is logged as it is, panel or not.
    ASSERT_EQ(capture.lines().size(), 100u);
    // The capture begins after the panel was built, so the first line it holds is the first added
    // message and not "Start".
    EXPECT_EQ(capture.lines()[0], "line 1");
    EXPECT_EQ(info.monitoring.to_debug(), "DebugMonitoring { n_lights: 0 }");
}

TEST(StandardFont, StylesHaveTheirFileSizeAndWeight) {
    struct Row {
        StandardFont::Style style;
        bool italic;
        float size;
    };
    const Row rows[] = {{StandardFont::Body, false, 28},       {StandardFont::Small, true, 12},
                        {StandardFont::Heading, false, 36},    {StandardFont::BodyItalic, true, 28},
                        {StandardFont::Large, false, 40},      {StandardFont::Headline, false, 56},
                        {StandardFont::Banner, false, 160}};
    // Two different handles, 7 for the upright file and 9 for the italic one, so that a mix-up of
    // the two shows in the font comparison below.
    const UiFonts fonts{7, 9};
    for (const Row& r : rows) {
        const FontFace f = StandardFont::face(r.style);
        // Only two files serve all seven styles; size and weight are set apart from the file, so a
        // new size needs no new font.
        EXPECT_EQ(f.file, r.italic ? "fonts/EBGaramond-Italic-VariableFont_wght.ttf"
                                   : "fonts/EBGaramond-VariableFont_wght.ttf");
        EXPECT_EQ(f.size, r.size);
        EXPECT_EQ(f.weight, 700);
        // The interface's font: the loaded file of the style, its size, bold.
        EXPECT_EQ(StandardFont::font(r.style, fonts), (ui::TextFont{r.italic ? 9u : 7u, r.size, 700}));
    }
    // Voiced text keeps a style as its index; one beyond the table reads as Body.
    EXPECT_EQ(StandardFont::font(uint8_t{5}, fonts), (ui::TextFont{7, 56, 700}));
    EXPECT_EQ(StandardFont::font(uint8_t{200}, fonts), (ui::TextFont{7, 28, 700}));
}

// An sRGB colour of the given hue at full saturation and half lightness.
void set_hue(float hue, float& r, float& g, float& b) {
    // Full saturation at half lightness keeps the hue well defined, so it survives the trip
    // through sRGB and back.
    const render::Srgba c = to_srgba({hue, 1.0f, 0.5f, 1.0f});
    r = c.r, g = c.g, b = c.b;
}

TEST(ContrastingBackground, OppositeTheCircularMeanOfTheTwoHues) {
    struct Row {
        // Hues in degrees. For 0 and 180, exactly half a circle apart, the expected mean is 90 and
        // its opposite 270.
        float rock, growth, expected;
    };
    // 10 and 30 average to 20: opposite 200. 350 and 10 lie 340 apart: their mean is 0, opposite 180.
    for (const Row& row : {Row{10, 30, 200}, Row{350, 10, 180}, Row{30, 10, 200}, Row{0, 180, 270}}) {
        Elements e;
        // Elements 0 to 2 carry the rock colour and 3 to 5 the growth colour, each as red, green
        // and blue.
        set_hue(row.rock, e.e0, e.e1, e.e2);
        set_hue(row.growth, e.e3, e.e4, e.e5);
        const Hsla c = contrasting_background_colour(e);
        // The hue can be checked although the result is grey, because Hsla stores it apart from
        // the saturation.
        EXPECT_NEAR(c.hue, row.expected, 0.01f) << row.rock << " and " << row.growth;
        // The growth colour's saturation of 1 is inverted to 0, and its lightness of 0.5 comes out
        // as a quarter of that, 0.125.
        EXPECT_NEAR(c.saturation, 0.0f, 1e-5f);
        EXPECT_NEAR(c.lightness, 0.125f, 1e-5f);
        EXPECT_EQ(c.alpha, 1.0f);
    }
    // A grey growth colour: no saturation to invert, so full saturation at an eighth lightness.
    Elements grey;
    grey.e3 = grey.e4 = grey.e5 = 0.5f;
    // The hue is not checked here: a grey has none of its own, so the mean would rest on an
    // arbitrary value.
    const Hsla c = contrasting_background_colour(grey);
    EXPECT_FLOAT_EQ(c.saturation, 1.0f);
    EXPECT_FLOAT_EQ(c.lightness, 0.125f);
}

TEST(Hsla, RoundTripsThroughSrgb) {
    // The samples include a grey, which has no hue to recover, and a half-transparent red, whose
    // alpha must come through exactly and not just nearly.
    for (const render::Srgba c : {render::Srgba{0.2f, 0.4f, 0.9f, 1.0f}, render::Srgba{1, 0, 0, 0.5f},
                                  render::Srgba{0.3f, 0.3f, 0.3f, 1}, render::Srgba{0.9f, 0.8f, 0.1f, 1}}) {
        const render::Srgba back = to_srgba(to_hsla(c));
        EXPECT_NEAR(back.r, c.r, 1e-5f);
        EXPECT_NEAR(back.g, c.g, 1e-5f);
        EXPECT_NEAR(back.b, c.b, 1e-5f);
        EXPECT_EQ(back.a, c.a);
    }
    // Pure blue lies at 240, which fixes the unit of the hue as degrees; a round trip alone would
    // pass with any unit.
    EXPECT_NEAR(to_hsla({0, 0, 1, 1}).hue, 240.0f, 1e-4f);
}

// The rectangle starts 100 cells under the wanted top and is 100 high, so its upper edge lands on
// top.
RoomInfo room_with_top(uint32_t top) {
    RoomInfo r;
    r.shape.rect = Rectangle{0x20000000, top - 100, 50, 100};
    return r;
}

TEST(RandomLocationBeneath, StaysBelowTheRoomAndAboveTheFloor) {
    // The location is drawn from the seed, so many seeds are tried to probe the bounds; a single
    // one could fall inside them by luck.
    for (uint64_t seed = 0; seed < 200; ++seed) {
        const auto low = random_location_beneath(room_with_top(0x50000000), seed);
        ASSERT_TRUE(low);
        EXPECT_GE(low->first, 0x10200000u);
        // Widened to 64 bits so that the sum cannot wrap. The columns allowed run from 0x10200000
        // up to, but not including, 0xEFE00000.
        EXPECT_LT(uint64_t{low->first}, uint64_t{0x10200000} + 0xDFC00000);
        EXPECT_GE(low->second, 0x40000000u);
        // For a room this low the rows end at its own top, which is itself excluded.
        EXPECT_LT(low->second, 0x50000000u);
        const auto high = random_location_beneath(room_with_top(0x70000000), seed);
        ASSERT_TRUE(high);
        // For a higher room a fixed ceiling applies instead: with the top at 0x70000000 the row
        // still stays under 0x60000000.
        EXPECT_LT(high->second, 0x60000000u);
    }
    // The same second gives the same cell; nothing beneath a room at or below the floor.
    EXPECT_EQ(random_location_beneath(room_with_top(0x50000000), 77), random_location_beneath(room_with_top(0x50000000), 77));
    // With the top on the floor the range of rows is empty, and the result is nothing rather than
    // a cell inside the room.
    EXPECT_FALSE(random_location_beneath(room_with_top(0x40000000), 1));
    // Just above the floor there is one row to choose.
    const auto one = random_location_beneath(room_with_top(0x40000001), 3);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->second, 0x40000000u);
}

struct Marker {};
struct Other {};

TEST(GenericSystems, DespawnShowAndHideActOnTheMarkedEntitiesOnly) {
    ecs::App app;
    ecs::World& w = app.world();
    const ecs::Entity parent = w.spawn(Marker{}, ecs::Visibility::Inherited);
    const ecs::Entity child = w.spawn(Marker{});  // marked child of a marked parent: no warning
    const ecs::Entity plain_child = w.spawn(Other{});
    ecs::set_parent(w, child, parent);
    ecs::set_parent(w, plain_child, parent);
    const ecs::Entity other = w.spawn(Other{}, ecs::Visibility::Visible);

    // This system stays in the app, so it runs again in every later update of it, ahead of the
    // despawning in PostUpdate.
    app.add_system(ecs::Schedule::Update, hide<Other>);
    app.update(0.0);
    EXPECT_EQ(*w.get<ecs::Visibility>(other), ecs::Visibility::Hidden);
    // The parent bears Marker and not Other, so hiding must leave its visibility as it was
    // spawned.
    EXPECT_EQ(*w.get<ecs::Visibility>(parent), ecs::Visibility::Inherited);

    // A second app keeps show apart from the hide system already registered in the first.
    ecs::App app2;
    const ecs::Entity shown = app2.world().spawn(Marker{}, ecs::Visibility::Hidden);
    app2.add_system(ecs::Schedule::Update, show<Marker>);
    app2.update(0.0);
    EXPECT_EQ(*app2.world().get<ecs::Visibility>(shown), ecs::Visibility::Visible);

    log::Capture capture;
    // Parent and child both match. Removing the parent takes the child along, so the child may
    // already be gone when its own turn comes; that has to pass without a logged warning, which
    // the empty capture checks.
    app.add_system(ecs::Schedule::PostUpdate, despawn<Marker>);
    app.update(0.0);
    EXPECT_FALSE(w.alive(parent));
    EXPECT_FALSE(w.alive(child));
    EXPECT_FALSE(w.alive(plain_child));  // children go with their parent
    EXPECT_TRUE(w.alive(other));
    EXPECT_EQ(capture.text(), "");
    // Nothing bears the marker any more: nothing happens.
    app.update(0.0);
    EXPECT_TRUE(w.alive(other));
}

// A folder for one test, emptied on creation and removed with everything in it when the object
// goes. Declare it before whatever writes into it, so that those objects are destroyed first.
class TempDir {
public:
    TempDir() {
        // The process id keeps test programs running at the same time apart, and the counter
        // separates several folders within one program.
        path_ = fs::temp_directory_path() / ("brennic-game-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(counter_++));
        // Process ids are reused, so a folder left by an earlier run that did not finish may bear
        // the same name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

TEST(WorldResources, ConfigIsWrittenWhenTheResourceGoesAndOnlyOnce) {
    TempDir dir;
    // The folder "sub" does not exist yet, so the save has to create it.
    const fs::path path = dir.path() / "sub" / "config.ron";
    auto status = std::make_shared<SaveStatus>();
    {
        ConfigResource config(path, Config{}, status);
        config.config.add_address(*Address::from_latin("fispmeb-blefrogo"), std::string("note"));
        // Locals are destroyed in reverse order: moved goes first and writes the file, then
        // config. If the moved-from one saved too, it would write over that file.
        ConfigResource moved(std::move(config));  // the moved-from one no longer saves
        EXPECT_FALSE(fs::exists(path));
    }
    ASSERT_TRUE(fs::exists(path));
    EXPECT_FALSE(status->failed);
    // load returns the path it read as well, which shows that the settings came from this file and
    // not from some other place.
    const auto [read, from] = Config::load(path);
    EXPECT_EQ(from, path);
    ASSERT_EQ(read.addresses.size(), 1u);
    EXPECT_EQ(read.addresses[0].note, "note");
}

TEST(WorldResources, FailedSavesAreReported) {
    TempDir dir;
    // A regular file where a folder should be: neither save can create its target.
    const fs::path blocker = dir.path() / "file";
    // The temporary stream closes at the end of this statement, so the file is on disk before the
    // saves run into it.
    std::ofstream(blocker) << "x";
    {
        auto status = std::make_shared<SaveStatus>();
        { ConfigResource config(blocker / "config.ron", Config{}, status); }
        // The save happens in the destructor, which has no return value; the shared status
        // outlives the resource and carries the outcome out.
        EXPECT_TRUE(status->failed);
    }
    {
        auto status = std::make_shared<SaveStatus>();
        {
            Geography places(blocker / "world");
            // An edit is needed for the save to be attempted at all; the last block shows that a
            // store without one writes nothing.
            places.set_name(*Address::from_latin("fispmeb-blefrogo"), std::string("Somewhere"));
            log::Capture capture;
            { GeographyResource resource(std::move(places), status); }
            EXPECT_NE(capture.text().find("Error occurred saving changes."), std::string::npos) << capture.text();
        }
        EXPECT_TRUE(status->failed);
    }
    {
        // A store with no edits writes nothing and says nothing.
        auto status = std::make_shared<SaveStatus>();
        log::Capture capture;
        { GeographyResource resource(Geography(dir.path() / "world"), status); }
        EXPECT_FALSE(status->failed);
        EXPECT_EQ(capture.text(), "");
        // Not even the folder is made when there is nothing to save.
        EXPECT_FALSE(fs::exists(dir.path() / "world"));
    }
}

}  // namespace
}  // namespace brennic::game
