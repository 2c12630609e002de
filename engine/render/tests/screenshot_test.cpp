// Pictures of the window: saving through the atomic writer, the answers of a headless app, and
// the whole road through an offscreen renderer (lavapipe) from a request to its removal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/file.h"
#include "engine/ecs/ecs.h"
#include "engine/render/renderer.h"
#include "engine/render/screenshot.h"

namespace brennic::render {
namespace {

namespace fs = std::filesystem;

// Owns one directory from construction to destruction. The process id keeps test processes running
// at the same time apart, the counter keeps folders within one process apart: the first two of
// process 4242 end in 4242-0 and 4242-1. Pass it by reference, since a copy would delete the
// directory when it goes out of scope.
class TempFolder {
public:
    TempFolder() {
        static int n = 0;
        path_ = fs::temp_directory_path() /
                ("brennic-shot-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        // A process that had the same id and ended without running the destructor may have left a
        // folder of this name.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Sorted because a directory iterator gives no fixed order. Comparing the whole listing also
// catches stray files, such as a temporary one left behind by the writer.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

Image filled(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    Image image(w, h);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r, image.pixels[i + 1] = g, image.pixels[i + 2] = b, image.pixels[i + 3] = 255;
    }
    return image;
}

// A folder path that can never be made: its parent is a regular file (also when run as root).
fs::path unmakeable(const TempFolder& dir) {
    // The unnamed stream is closed at the end of this statement, so the file exists before the
    // path is used. It stays in the folder, so listings taken afterwards contain "plain-file".
    std::ofstream(dir / "plain-file") << "x";
    return dir / "plain-file" / "pictures";
}

TEST(SaveImage, WritesAPngThatReplacesTheOldFileAndLeavesNothingElse) {
    TempFolder dir;
    const fs::path path = dir / "new-folder" / "place.png";
    // The two pictures differ in size and colour, so reading the file back tells which one it
    // holds. Pixel (4, 3) is the last of the 5 by 4 picture and lies outside the 3 by 2 one.
    ASSERT_EQ(save_image(filled(3, 2, 200, 10, 10), path), "");
    ASSERT_EQ(save_image(filled(5, 4, 10, 200, 10), path), "");
    const Image back = load_image(path);
    EXPECT_EQ(back.width, 5u);
    EXPECT_EQ(back.height, 4u);
    EXPECT_EQ(back.at(4, 3)[1], 200);
    EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"place.png"});
}

TEST(SaveImage, FailuresAreReportedAndKeepTheOldFile) {
    TempFolder dir;
    const fs::path kept = dir / "kept.png";
    ASSERT_EQ(save_image(filled(2, 2, 1, 2, 3), kept), "");
    const std::string before = read_file(kept, {});
    struct Case {
        const char* what;
        fs::path path;
        Image image;
    };
    // Each target fails for a different reason. The last case aims at the kept file itself, so a
    // writer that touched its destination before looking at the image would be caught by the byte
    // comparison below.
    const std::vector<Case> cases = {
        {"folder cannot be made", unmakeable(dir) / "x.png", filled(2, 2, 9, 9, 9)},
        {"a folder in the way", dir.path(), filled(2, 2, 9, 9, 9)},
        {"not a picture kind we write", dir / "kept.bmp", filled(2, 2, 9, 9, 9)},
        {"no pixels", kept, Image{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty string means success, and text is the reason for a failure.
        EXPECT_NE(save_image(c.image, c.path), "");
    }
    EXPECT_EQ(read_file(kept, {}), before);
    // The parentheses around the vector keep the comma inside the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"kept.png", "plain-file"}));
}

TEST(SaveImage, ExtensionIsMatchedWhateverItsCase) {
    TempFolder dir;
    EXPECT_EQ(save_image(filled(1, 1, 0, 0, 0), dir / "upper.PNG"), "");
    EXPECT_TRUE(fs::exists(dir / "upper.PNG"));
}

// Filled by two independent observers, so a test can tell an outcome that missed one of them from
// one that was delivered twice.
struct Outcomes {
    std::vector<ScreenshotSaved> seen;
    int own = 0;  // seen by the entity's own observer
};

// A request whose outcome is recorded both by an observer on it and by a global one.
ecs::Entity request(ecs::App& app, const fs::path& path) {
    // Call record_outcomes on the same app first: it creates the Outcomes resource that the
    // entity's observer counts in.
    const ecs::Entity e = app.world().spawn(Screenshot{path});
    app.world().observe<ScreenshotSaved>(
        e, ecs::observer_fn<ScreenshotSaved>([](ecs::Ctx& c, const ScreenshotSaved&) { ++c.res_mut<Outcomes>().own; }),
        "own");
    return e;
}

void record_outcomes(ecs::App& app) {
    app.init_resource<Outcomes>();
    app.add_observer<ScreenshotSaved>([](ecs::Ctx& c, const ScreenshotSaved& s) { c.res_mut<Outcomes>().seen.push_back(s); });
}

// Removals of Screenshot as a system of Update sees them.
struct Removed {
    // Gets one entry per update, empty when nothing was removed, so the index is the number of
    // updates since watch_removals.
    std::vector<std::vector<ecs::Entity>> per_frame;
};
void watch_removals(ecs::App& app) {
    app.init_resource<Removed>();
    app.add_system(ecs::Schedule::Update, [](ecs::Ctx& c) {
        c.res_mut<Removed>().per_frame.push_back(c.removed<Screenshot>());
    });
}

TEST(Screenshots, WithoutARendererEveryRequestFailsInTheNextFrame) {
    ecs::App app;
    app.add_plugin(ScreenshotPlugin{});
    app.add_plugin(ScreenshotPlugin{});  // a second time changes nothing
    record_outcomes(app);
    watch_removals(app);
    // This update runs before any request exists and fills removed[0]. The request is answered in
    // the second update, which is removed[1].
    app.update(0.01);
    TempFolder dir;
    const ecs::Entity e = request(app, dir / "never.png");
    app.update(0.01);
    EXPECT_FALSE(app.world().alive(e));
    const Outcomes& o = app.world().resource<Outcomes>();
    ASSERT_EQ(o.seen.size(), 1u) << "answered once, by one delivery";
    EXPECT_EQ(o.own, 1);
    EXPECT_EQ(o.seen[0].error, kNoRendererError);
    EXPECT_EQ(o.seen[0].path, dir / "never.png");
    EXPECT_FALSE(fs::exists(dir / "never.png"));
    const auto& removed = app.world().resource<Removed>().per_frame;
    ASSERT_EQ(removed.size(), 2u);
    // For the entity to show up here, it must be gone before the watching system runs in that same
    // update.
    EXPECT_EQ(removed[1], std::vector<ecs::Entity>{e});
}

TEST(Screenshots, AnswersFromTheRenderSideReachTheirEntities) {
    ecs::App app;
    app.add_plugin(ScreenshotPlugin{});
    record_outcomes(app);
    auto exchange = app.world().resource<Screenshots>().exchange;
    // The test plays the renderer from here on. Without this call the next update would answer
    // both requests with kNoRendererError, as in the test above.
    exchange->attach_renderer();
    TempFolder dir;
    const ecs::Entity waiting = request(app, dir / "a.png");
    const ecs::Entity done = request(app, dir / "b.png");
    app.update(0.01);
    EXPECT_TRUE(app.world().alive(waiting)) << "a renderer is attached: the request waits for a frame";
    // Only one of the two requests is answered, which shows that an answer is matched to its
    // entity. The text must arrive in the outcome unchanged.
    exchange->answer(done, dir / "b.png", "disk full");
    app.update(0.01);
    EXPECT_TRUE(app.world().alive(waiting));
    EXPECT_FALSE(app.world().alive(done));
    ASSERT_EQ(app.world().resource<Outcomes>().seen.size(), 1u);
    EXPECT_EQ(app.world().resource<Outcomes>().seen[0].error, "disk full");
    EXPECT_FALSE(app.world().resource<Outcomes>().seen[0].ok());
}

// An offscreen renderer draws a red square on grey; the render hook ends frames through the
// capture.
class ScreenshotsDrawn : public ::testing::Test {
protected:
    void SetUp() override {
        renderer_ = Renderer::offscreen(32, 24);
        renderer_->set_clear_colour({0.2f, 0.2f, 0.2f, 1.0f});
        record_outcomes(app_);
        watch_removals(app_);
        capture_ = std::make_shared<ScreenshotCapture>(app_);
        // The hook holds its own share of the capture but only a plain pointer to the fixture, so
        // the app must not be updated once the fixture's renderer is gone.
        app_.set_render_hook([this, capture = capture_](const ecs::World& w) {
            ++frames_;
            // When no frame was begun there is nothing to draw into or to end, so the capture is
            // skipped too.
            if (!renderer_->begin_frame(Camera2d{})) return;
            Quad q;
            q.centre = {0.0f, 0.0f};
            // The sizes are full widths, not halves: around the centre of a 32 by 24 picture the
            // square covers x from 12 to 19 and y from 8 to 15.
            quad_axes(q, {8.0f, 8.0f});
            q.tint = Srgba{1.0f, 0.0f, 0.0f, 1.0f}.to_linear();
            renderer_->draw_quad(q);
            capture->end_frame(w, *renderer_);
        });
        // One frame passes without a request, so each test starts from an app that has already
        // drawn.
        app_.update(0.01);
    }
    void TearDown() override {
        // The GPU may still be working on the last frame when the members are destroyed. The
        // pointer is null if SetUp ended before making the renderer, and gtest runs TearDown even
        // then.
        if (renderer_) renderer_->wait_idle();
    }

    ecs::App app_;
    std::unique_ptr<Renderer> renderer_;
    std::shared_ptr<ScreenshotCapture> capture_;
    int frames_ = 0;
    TempFolder dir_;
};

TEST_F(ScreenshotsDrawn, TheNextFrameIsSavedAndTheRequestGoesInTheFrameAfter) {
    const fs::path one = dir_ / "pictures" / "place.png";
    const fs::path two = dir_ / "pictures" / "same-frame.png";
    // Two requests before one update must share a single frame, and both need a folder that does
    // not exist yet.
    const ecs::Entity a = request(app_, one);
    const ecs::Entity b = request(app_, two);
    app_.update(0.01);
    // Written as the frame ended; the entities are still there for this frame's readers.
    ASSERT_TRUE(fs::exists(one));
    ASSERT_TRUE(fs::exists(two));
    EXPECT_TRUE(app_.world().alive(a));
    EXPECT_EQ(names_in(one.parent_path()), (std::vector<std::string>{"place.png", "same-frame.png"}));
    // The outcomes written in the previous update are delivered here, and the entities go with
    // them.
    app_.update(0.01);
    EXPECT_FALSE(app_.world().alive(a));
    EXPECT_FALSE(app_.world().alive(b));
    const Outcomes& o = app_.world().resource<Outcomes>();
    ASSERT_EQ(o.seen.size(), 2u);
    EXPECT_TRUE(o.seen[0].ok()) << o.seen[0].error;
    EXPECT_TRUE(o.seen[1].ok()) << o.seen[1].error;
    EXPECT_EQ(o.own, 2);
    const auto& removed = app_.world().resource<Removed>().per_frame;
    EXPECT_EQ(removed.back().size(), 2u) << "both removals are seen in the frame that answers them";

    const Image image = load_image(one);
    ASSERT_EQ(image.width, 32u);
    ASSERT_EQ(image.height, 24u);
    // (16, 12) lies inside the red square and (1, 1) outside it. The limits leave some room for
    // rounding in the colour conversion.
    const uint8_t* centre = image.at(16, 12);
    EXPECT_GT(centre[0], 200);
    EXPECT_LT(centre[1], 40);
    const uint8_t* corner = image.at(1, 1);
    EXPECT_LT(std::abs(int(corner[0]) - int(corner[2])), 8) << "the grey background";
    for (size_t i = 3; i < image.pixels.size(); i += 4) ASSERT_EQ(image.pixels[i], 255) << "opaque";
    // Later frames capture nothing more and leave the file alone.
    const auto written = fs::last_write_time(one);
    app_.update(0.01);
    EXPECT_EQ(fs::last_write_time(one), written);
    EXPECT_EQ(app_.world().resource<Outcomes>().seen.size(), 2u);
}

TEST_F(ScreenshotsDrawn, AFailedWriteIsReportedAndTheRequestStillGoes) {
    const fs::path bad = unmakeable(dir_) / "place.png";
    const ecs::Entity e = request(app_, bad);
    app_.update(0.01);
    app_.update(0.01);
    EXPECT_FALSE(app_.world().alive(e));
    const Outcomes& o = app_.world().resource<Outcomes>();
    ASSERT_EQ(o.seen.size(), 1u);
    EXPECT_FALSE(o.seen[0].ok());
    // "pictures" is the folder that could not be made, so the message has to name the place of the
    // failure.
    EXPECT_NE(o.seen[0].error.find("pictures"), std::string::npos) << o.seen[0].error;
    EXPECT_EQ(names_in(dir_.path()), std::vector<std::string>{"plain-file"});
}

}  // namespace
}  // namespace brennic::render
