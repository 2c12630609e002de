// The indicator's entries and its placement for a viewport point, as tables.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "game/indicator/indicator.h"

namespace brennic::game {
namespace {

using indicator::Placement;
using Edge = Placement::Edge;
using ui::auto_val;
using ui::px;

const Address kA = *Address::from_latin("fispmeb-blefrogo");
const Address kB = kA.subdivide(Division::Region, 1);

TEST(IndicatorLocationsTest, SetKeepsOneEntryPerKeyInFirstPosition) {
    IndicatorLocations l;
    l.set(IndicatorKey::initial_target(), WarpTarget::position(1, 2));
    l.set(IndicatorKey::district_grove(kA), WarpTarget::structure({3, 4}, kA));
    l.set(IndicatorKey::district_grove(kB), WarpTarget::structure({5, 6}, kB));
    // Equal target: unchanged; another target: replaced where it stands.
    l.set(IndicatorKey::initial_target(), WarpTarget::position(1, 2));
    l.set(IndicatorKey::district_grove(kA), WarpTarget::structure({7, 8}, kA));
    ASSERT_EQ(l.locations.size(), 3u);
    EXPECT_EQ(l.locations[0].first, IndicatorKey::initial_target());
    EXPECT_EQ(l.locations[1].second, WarpTarget::structure({7, 8}, kA));
    EXPECT_EQ(l.locations[2].first, IndicatorKey::district_grove(kB));
    // Keys differ by kind and by address; the addressless kinds ignore any address.
    EXPECT_FALSE(IndicatorKey::district_grove(kA) == IndicatorKey::claimed_monument(kA));
    EXPECT_FALSE(IndicatorKey::district_grove(kA) == IndicatorKey::district_grove(kB));
    EXPECT_TRUE((IndicatorKey{IndicatorKey::Kind::NearestGrove, kA}) == IndicatorKey::nearest_grove());

    // No target removes the entry, keeping the others' order; removing a missing key is nothing.
    l.set(IndicatorKey::district_grove(kA), std::nullopt);
    l.set(IndicatorKey::nearest_grove(), std::nullopt);
    ASSERT_EQ(l.locations.size(), 2u);
    EXPECT_EQ(l.locations[1].first, IndicatorKey::district_grove(kB));
    EXPECT_EQ(l.find(IndicatorKey::district_grove(kA)), nullptr);
}

TEST(IndicatorLocationsTest, TheKeyBeyondTheLimitDropsTheOldest) {
    IndicatorLocations l;
    std::vector<Address> addresses;
    for (uint32_t i = 0; i < 41; ++i) {
        Address a = kA;
        for (uint32_t bit = 0; bit < 6; ++bit) a = a.subdivide(Division::Region, (i >> bit) & 1u);
        addresses.push_back(a);
    }
    for (uint32_t i = 0; i < 41; ++i)
        l.set(IndicatorKey::unclaimed_monument(addresses[i]), WarpTarget::structure({i, i}, addresses[i]));
    ASSERT_EQ(l.locations.size(), 40u);
    EXPECT_EQ(l.locations.front().first, IndicatorKey::unclaimed_monument(addresses[1]));
    EXPECT_EQ(l.locations.back().first, IndicatorKey::unclaimed_monument(addresses[40]));
}

TEST(IndicatorTest, IconsLabelsAndDestinations) {
    EXPECT_EQ(IndicatorKey::initial_target().icon_cell(), 68u);
    EXPECT_EQ(IndicatorKey::nearest_grove().icon_cell(), 64u);
    EXPECT_EQ(IndicatorKey::district_grove(kA).icon_cell(), 65u);
    EXPECT_EQ(IndicatorKey::unclaimed_monument(kA).icon_cell(), 66u);
    EXPECT_EQ(IndicatorKey::claimed_monument(kA).icon_cell(), 67u);
    auto rgba = [](render::LinearRgba c) { return std::array<float, 4>{c.r, c.g, c.b, c.a}; };
    const std::array<float, 4> white{1, 1, 1, 1}, green{0, 1, 0, 1};
    EXPECT_EQ(rgba(IndicatorKey::district_grove(kA).label_colour()), green);
    EXPECT_EQ(rgba(IndicatorKey::claimed_monument(kA).label_colour()), white);
    EXPECT_EQ(rgba(IndicatorKey::initial_target().label_colour()), white);

    EXPECT_EQ(indicator::label_text(std::nullopt), " ? ");
    EXPECT_EQ(indicator::label_text(std::string("Oskatown")), " Oskatown ");

    CameraProps props = CameraProps::at(0x80000000u, 100);
    EXPECT_EQ(indicator::destination_of(WarpTarget::position(0x80000010u, 90), props), glm::vec2(16.0f, -10.0f));
    EXPECT_EQ(indicator::destination_of(WarpTarget::structure({0, 4294967295u}, kA), props),
              glm::vec2(-2147483648.0f, 4294967195.0f));
    for (const WarpTarget& t : {WarpTarget::none(), WarpTarget::bad_format(), WarpTarget::no_address(),
                                WarpTarget::no_path(kA), WarpTarget::no_receiver(kA)})
        EXPECT_EQ(indicator::destination_of(t, props), std::nullopt) << t.to_debug();
}

TEST(IndicatorPlacementTest, OnScreenAndAtEachEdgeAndCorner) {
    const glm::vec2 w{1600.0f, 900.0f};  // H = (800, 450)
    struct Case {
        const char* what;
        glm::vec2 point;
        Placement expected;
    };
    const float big = 1.0e6f;
    auto on = [&](float x, float y) {
        return Placement{Edge::OnScreen, true, {0, 0}, px(x - 800.0f), auto_val(), px(y), auto_val(), px(1600.0f),
                         ui::FlexDirection::Column};
    };
    const Case cases[] = {
        {"centre", {800, 450}, on(800, 450)},
        {"inside the right band", {1500, 450}, on(1500, 450)},  // |d.x| = 700 < 720
        {"inside the bottom band", {800, 809}, on(800, 809)},    // |d.y| = 359 < 360
        // (1530, 450): 730 to the right, on the right edge at the centre's height.
        {"right", {1530, 450}, {Edge::Right, true, {56.0f - 36.0f * 0.073f, 56.0f - 36.0f * 0.073f}, auto_val(),
                                px(80.0f), px(450.0f), auto_val(), auto_val(), ui::FlexDirection::RowReverse}},
        // Straight left: the left edge at top H.y.
        {"left", {-4200, 450}, {Edge::Left, true, {38.0f, 38.0f}, px(80.0f), auto_val(), px(450.0f), auto_val(),
                                auto_val(), ui::FlexDirection::Row}},
        // Straight above and below: the top and bottom edges, centred.
        {"top", {800, 450 - big}, {Edge::Top, false, {20, 20}, px(0.0f), auto_val(), px(90.0f), auto_val(),
                                   px(1600.0f), ui::FlexDirection::Column}},
        {"bottom", {800, 450 + big}, {Edge::Bottom, false, {20, 20}, px(0.0f), auto_val(), auto_val(), px(90.0f),
                                      px(1600.0f), ui::FlexDirection::ColumnReverse}},
    };
    for (const Case& c : cases) {
        Placement p = indicator::place(c.point, w);
        EXPECT_EQ(p.edge, c.expected.edge) << c.what;
        EXPECT_EQ(p.label_shown, c.expected.label_shown) << c.what;
        EXPECT_NEAR(p.icon_size.x, c.expected.icon_size.x, 1e-3f) << c.what;
        EXPECT_EQ(p.left, c.expected.left) << c.what;
        EXPECT_EQ(p.right, c.expected.right) << c.what;
        EXPECT_EQ(p.top, c.expected.top) << c.what;
        EXPECT_EQ(p.bottom, c.expected.bottom) << c.what;
        EXPECT_EQ(p.width, c.expected.width) << c.what;
        EXPECT_EQ(p.direction, c.expected.direction) << c.what;
    }

    // The four corners: the line from the centre leaves through the edge it crosses first.
    struct Corner {
        glm::vec2 point;
        Edge edge;
    };
    const Corner corners[] = {
        {{-100, -400}, Edge::Top},    {{-400, -100}, Edge::Left},   // up-left: steep, then shallow
        {{1700, -400}, Edge::Top},    {{2000, -100}, Edge::Right},  // up-right
        {{-100, 1300}, Edge::Bottom}, {{-400, 1000}, Edge::Left},   // down-left
        {{1700, 1300}, Edge::Bottom}, {{2000, 1000}, Edge::Right},  // down-right
    };
    for (const Corner& c : corners)
        EXPECT_EQ(indicator::place(c.point, w).edge, c.edge) << c.point.x << "," << c.point.y;

    // Up-right on the top edge: the column is centred where the line crosses 0.9 H.y above the
    // centre, x = H.x - B, so the node starts at -B.
    Placement up_right = indicator::place({1700, -400}, w);  // d = (900, -850), s = -0.944
    const float b = 0.9f * 450.0f / (-850.0f / 900.0f);
    EXPECT_EQ(up_right.left, px(-b));
    // On the left edge the row's top is where the line crosses 0.8 H.x left of the centre.
    Placement left = indicator::place({-400, -100}, w);  // d = (-1200, -550)
    EXPECT_EQ(left.top, px(450.0f - 0.8f * (800.0f * (-550.0f / -1200.0f))));
}

TEST(IndicatorPlacementTest, IconShrinksWithDistanceAndLabelGoesBeyondTenThousandPixels) {
    const glm::vec2 w{1600.0f, 900.0f};
    struct Case {
        float dist;
        float icon;
        bool label;
    };
    const Case cases[] = {{900.0f, 56.0f - 36.0f * 0.09f, true}, {5000.0f, 38.0f, true},
                          {10000.0f, 20.0f, true}, {10001.0f, 20.0f, false}, {1e9f, 20.0f, false}};
    for (const Case& c : cases) {
        Placement p = indicator::place({800.0f + c.dist, 450.0f}, w);
        EXPECT_EQ(p.edge, Edge::Right);
        EXPECT_NEAR(p.icon_size.x, c.icon, 1e-3f) << c.dist;
        EXPECT_NEAR(p.icon_size.y, c.icon, 1e-3f) << c.dist;
        EXPECT_EQ(p.label_shown, c.label) << c.dist;
    }
    // A point that is not a number is off screen, never on it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(indicator::place({nan, 450.0f}, w).edge, Edge::OnScreen);
}

TEST(IndicatorPlacementTest, ApplyWritesThePlacementIntoTheDressedNode) {
    ui::Style node = indicator::dressed_node();
    EXPECT_EQ(node.position, ui::Position::Absolute);
    EXPECT_EQ(node.inset.right, px(10.0f));
    EXPECT_EQ(node.inset.top, px(10.0f));
    EXPECT_EQ(node.align_items, ui::Align::Center);
    indicator::place({1530, 450}, {1600, 900}).apply(node);
    EXPECT_EQ(node.inset, (ui::Edges{auto_val(), px(80.0f), px(450.0f), auto_val()}));
    EXPECT_EQ(node.direction, ui::FlexDirection::RowReverse);
    EXPECT_TRUE(node.width.is_auto());
}

}  // namespace
}  // namespace brennic::game
