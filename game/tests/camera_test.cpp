// The camera: following, zoom, warps, the user pause and the rebuild request.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/base/camera.h"
#include "game/camera/camera.h"

namespace brennic::game {
namespace {

using camera::WarpInput;

TEST(CameraFollow, EasesWithinAHundredUnitsAndJumpsBeyond) {
    // An eighth of the way per frame, and the step is the move.
    camera::Follow f = camera::follow({0, 0}, {9, 9}, {80, 0});
    // 80 / 8 = 10: the position moves by that much, and the old step of 9, 9 is replaced by the
    // move.
    EXPECT_FLOAT_EQ(f.position.x, 10.0f);
    EXPECT_FLOAT_EQ(f.step.x, 10.0f);
    // Exactly 100 units still eases.
    f = camera::follow({0, 0}, {9, 9}, {0, 100});
    // 100 / 8 = 12.5, so the limit itself belongs to the easing side.
    EXPECT_FLOAT_EQ(f.position.y, 12.5f);
    // Further: a jump, keeping the old step.
    f = camera::follow({0, 0}, {9, 9}, {0, 100.5f});
    EXPECT_FLOAT_EQ(f.position.y, 100.5f);
    // Had the jump been recorded as a step, it would read 0, 100.5 here.
    EXPECT_EQ(f.step, glm::vec2(9, 9));
    // Never beyond 2^24 from the origin.
    f = camera::follow({0, 0}, {0, 0}, {3e7f, -3e7f});
    // Each axis is clamped by itself and on both signs. Up to 2^24 a 32-bit float holds every
    // whole number exactly; beyond it, single units are lost.
    EXPECT_EQ(f.position, glm::vec2(16777216.0f, -16777216.0f));
}

TEST(CameraFollow, TargetLeadsMovingFocusAndRestsAbove) {
    camera::FocusSum none;
    // With no focus added there is no target, so callers must test the result before using it.
    EXPECT_FALSE(none.target());
    camera::FocusSum one;
    one.add({10, 20});
    // A focus at rest puts the target 5 units above it.
    EXPECT_EQ(one.target(), glm::vec2(10, 25));
    camera::FocusSum moving;
    moving.add({0, 0}, glm::vec2(10, 10));
    // The second argument shifts the target further: 10, 10 adds 1 across and 2 upwards to the
    // resting 0, 5.
    EXPECT_EQ(moving.target(), glm::vec2(1, 7));
    camera::FocusSum two;
    two.add({0, 0});
    two.add({10, 10});
    // The positions are averaged first, to 5, 5, and the lift of 5 is added once, not once per
    // focus.
    EXPECT_EQ(two.target(), glm::vec2(5, 10));
}

TEST(CameraZoom, TargetFollowsTheControlState) {
    // The flag makes no difference to be seen here, while for Observer it doubles the target from
    // 0.1 to 0.2.
    EXPECT_FLOAT_EQ(camera::zoom_target(ControlState::None, true), 0.1f);
    EXPECT_FLOAT_EQ(camera::zoom_target(ControlState::Observer, false), 0.1f);
    EXPECT_FLOAT_EQ(camera::zoom_target(ControlState::Observer, true), 0.2f);
    EXPECT_FLOAT_EQ(camera::zoom_target(ControlState::Character, false), 0.03f);
}

TEST(CameraWarps, StepDependsOnTheModifiersHeld) {
    struct Row {
        bool more, even_more, far_more;
        uint32_t step;
    };
    // The steps are powers of two: 2^12 with nothing held, 2^16 for more, 2^20 for even_more and
    // 2^24 for both. far_more gives 2^24 only when held alone; beside either of the others it is
    // ignored.
    const Row rows[] = {
        {false, false, false, 4096},   {true, false, false, 65536},   {false, true, false, 1048576},
        {true, true, false, 16777216}, {false, false, true, 16777216}, {true, false, true, 65536},
        {false, true, true, 1048576},  {true, true, true, 16777216},
    };
    for (const Row& r : rows)
        EXPECT_EQ(camera::warp_step(r.more, r.even_more, r.far_more), r.step) << r.more << r.even_more << r.far_more;
}

TEST(CameraWarps, MoveTheOriginAndStopAtTheEdges) {
    struct Row {
        const char* what;
        CameraProps before;
        WarpInput input;
        CameraProps after;
    };
    // Far from every edge, so a step of any size fits. The birth cell 7, 7 must stay as it is in
    // each row, since a warp moves the origin only.
    const CameraProps mid{0x80000000, 0x80000000, 7, 7, 1};
    WarpInput shift_left;
    shift_left.more = shift_left.left = true;
    WarpInput left_alone;
    left_alone.left = true;
    WarpInput page_alone;
    page_alone.witch_space_down = true;
    WarpInput ctrl_left;
    ctrl_left.even_more = ctrl_left.left = true;
    WarpInput alt_up;
    alt_up.far_more = alt_up.up = true;
    WarpInput alt_shift_right;
    alt_shift_right.far_more = alt_shift_right.more = alt_shift_right.right = true;
    WarpInput shift_all;
    shift_all.more = shift_all.left = shift_all.right = shift_all.down = shift_all.up = true;
    // more and even_more together make the step 0x1000000, far larger than the 0x100 left below
    // the origin in its row. Plain unsigned subtraction would wrap round to the top of the world.
    WarpInput big_down;
    big_down.more = big_down.even_more = big_down.down = true;
    WarpInput big_right;
    big_right.far_more = big_right.right = true;
    WarpInput shift_page_up;
    shift_page_up.more = shift_page_up.witch_space_up = true;
    WarpInput shift_page_down;
    shift_page_down.more = shift_page_down.witch_space_down = true;

    // The ceiling 0xFFFFEFFF lies 0x1000 below the largest 32-bit value. From 0xFFFF0000 a step of
    // 0x1000000 would wrap to 0x00FF0000, so it stops at the ceiling instead. An origin already
    // above the ceiling is left there and not pulled back. World numbers stop at 0 and 0xFFFFFFFF
    // in the same way, and witch_space_up is the input that lowers them.
    const Row rows[] = {
        {"no modifier: nothing", mid, left_alone, mid},
        {"page key without modifier: nothing", mid, page_alone, mid},
        {"shift left", mid, shift_left, {0x7FFF0000, 0x80000000, 7, 7, 1}},
        {"ctrl left", mid, ctrl_left, {0x7FF00000, 0x80000000, 7, 7, 1}},
        {"alt up", mid, alt_up, {0x80000000, 0x81000000, 7, 7, 1}},
        {"alt with shift is shift's step", mid, alt_shift_right, {0x80010000, 0x80000000, 7, 7, 1}},
        {"left then right cancel", mid, shift_all, mid},
        {"at 0 the left warp does nothing", {0, 0, 0, 0, 1}, shift_left, {0, 0, 0, 0, 1}},
        {"near 0 a large step stops at 0", {5, 0x100, 0, 0, 1}, big_down, {5, 0, 0, 0, 1}},
        {"near 0 a left warp stops at 0", {0x1000, 5, 0, 0, 1}, shift_left, {0, 5, 0, 0, 1}},
        {"near the top a large step stops at the ceiling", {0xFFFF0000, 0, 0, 0, 1}, big_right,
         {0xFFFFEFFF, 0, 0, 0, 1}},
        {"at the ceiling the right warp does nothing", {0xFFFFEFFF, 0, 0, 0, 1}, big_right, {0xFFFFEFFF, 0, 0, 0, 1}},
        {"above the ceiling too", {0xFFFFFFFF, 0, 0, 0, 1}, big_right, {0xFFFFFFFF, 0, 0, 0, 1}},
        {"world 0 has no world below", {1, 1, 1, 1, 0}, shift_page_up, {1, 1, 1, 1, 0}},
        {"world down", {1, 1, 1, 1, 1}, shift_page_up, {1, 1, 1, 1, 0}},
        {"world up", {1, 1, 1, 1, 1}, shift_page_down, {1, 1, 1, 1, 2}},
        {"the last world has none above", {1, 1, 1, 1, 0xFFFFFFFF}, shift_page_down, {1, 1, 1, 1, 0xFFFFFFFF}},
    };
    for (const Row& r : rows) {
        CameraProps p = r.before;
        const bool changed = camera::apply_warps(p, r.input);
        EXPECT_EQ(p, r.after) << r.what << ": " << p.to_debug();
        // The return value tells whether the props ended up different, not whether a key was held:
        // opposite warps that cancel and warps stopped at an edge both report no change.
        EXPECT_EQ(changed, !(r.before == r.after)) << r.what;
    }
}

TEST(CameraActions, DefaultMapBindsOneKeyPerAction) {
    const auto map = camera::default_input_map();
    // An action added without a default key would make the two counts differ.
    EXPECT_EQ(map.action_count(), static_cast<size_t>(kCameraActionCount));
    // The whole list is compared, so a second input bound to the same action fails as well.
    EXPECT_EQ(map.inputs(CameraAction::Pause), std::vector{platform::UserInput::key(SDL_SCANCODE_GRAVE)});
    EXPECT_EQ(map.inputs(CameraAction::FarMore), std::vector{platform::UserInput::key(SDL_SCANCODE_LALT)});
    EXPECT_EQ(map.inputs(CameraAction::WitchSpaceDown), std::vector{platform::UserInput::key(SDL_SCANCODE_PAGEDOWN)});
}

}  // namespace
}  // namespace brennic::game
