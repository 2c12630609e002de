// The actor atlas (plants, turrets, item sprites) and the overlay atlas (ability level marks,
// ability icons, destination indicator icons), 64-pixel cells in 16 columns and 48 rows.
//
// Plants and turrets are tinted by their cell's colour, so they are drawn light and neutral.
// Items and icons are drawn white-tinted, so they carry their own colours, lit from the upper
// left (they are never flipped).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/atlas/atlas.h"
#include "tools/atlas/kit.h"

namespace brennic::atlas {
namespace {

// Draws the sprites of both atlases in code, from simple shapes and seeded dice. draw_actors and
// draw_overlays walk fixed cell numbers, call a drawing function for each and put the canvas it
// returns into the atlas. Each of those functions starts from a blank S by S canvas and paints
// back to front, so later shapes cover earlier ones, and the functions share nothing but
// constants. Items build their bulk through part and lit, while plants, turrets and overlays are
// painted directly. Outlines come after the shape they surround is complete, because they follow
// whatever has been drawn by then.
constexpr int S = kSpriteSize;

// Lights the upper-left rims and shades the lower-right rims of a flat shape, for the look of a
// rounded object.
Canvas lit(const Canvas& flat, float up = 1.22f, float down = 0.72f) {
    // Neighbours are read from flat while the result goes into a copy, so a pixel lit earlier in
    // the scan can't change how the next one is judged.
    Canvas c = flat;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Transparent pixels are skipped, so lighting never makes a shape larger.
            const Rgba p = flat.get(x, y);
            if (p.a <= 0.0f) continue;
            // A pixel is on the upper-left rim when its left or upper neighbour is empty, and on
            // the lower-right rim when its right or lower one is. A pixel on both, such as any
            // pixel of a line one pixel wide, keeps its flat colour, as does the inside of the
            // shape.
            const bool ul = flat.alpha(x - 1, y) <= 0.0f || flat.alpha(x, y - 1) <= 0.0f;
            const bool dr = flat.alpha(x + 1, y) <= 0.0f || flat.alpha(x, y + 1) <= 0.0f;
            if (ul && !dr) c.set(x, y, shade(p, up));
            else if (dr && !ul) c.set(x, y, shade(p, down));
        }
    return c;
}

// Draws a part on its own layer, lights it and puts it on the sprite.
void part(Canvas& sprite, const std::function<void(Canvas&)>& draw, float up = 1.22f, float down = 0.72f) {
    // The blank layer is what gives a part rims of its own. Lit together with the sprite, a part
    // lying over another would have no empty neighbours there, and the edge between them would
    // vanish. Shapes drawn in the same call do merge and are lit as one.
    Canvas layer(S, S);
    draw(layer);
    sprite.draw(lit(layer, up, down), 0, 0);
}

// Takes the canvas by value and hands it back, so a drawing function can end with it. Details
// painted after this call would get no outline.
Canvas inked(Canvas c) {
    c.outline(kInk);
    return c;
}

// ---- plants (tinted) ------------------------------------------------------------------------
// A plant sprite is centred on its home cell and covers two cells each way, so the ground of the
// home cell lies 16 pixels above the sprite's bottom edge: plants grow from row 47 up.
constexpr float kGround = 47.0f;

// Fixes the shade of plant stems at 0.78, darker than the blooms, bells and fronds they carry. The
// points are the foot, the bend and the tip, in that order.
void stalk(Canvas& c, Point a, Point k, Point b, float w) { stem(c, a, k, b, w, 0.78f); }

// The variant v sets the seed, the number of stems and the turn of the blooms. Dice values are
// used up in drawing order, so adding or moving a call to d changes what is drawn after it.
Canvas plant_red(int v) {
    // A flowering shrub: arching stems, broad leaves, round blooms.
    Canvas c(S, S);
    // Each kind of plant seeds from its own hundred (2000, 2100, 2200, 2300), so variants 0 to 3
    // of different kinds never share a seed.
    Dice d(2000u + static_cast<uint32_t>(v));
    const int stems = 3 + v % 2;
    std::vector<Point> tops;
    for (int i = 0; i < stems; ++i) {
        // Spreads the stems evenly from 0 to 1; the single-stem case avoids dividing zero by zero.
        // Three stems give 0, 0.5 and 1, so their tops stand near x = 12, 32 and 52 before the
        // jitter.
        const float t = stems == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(stems - 1);
        const Point top{12.0f + 40.0f * t + d.range(-3, 3), d.range(8.0f, 20.0f)};
        // The bend lies half way up but only 30 percent of the way out, so a stem rises steeply
        // and then arches. For a top at x = 52 the bend is at about 37.7.
        stalk(c, {31.5f + d.range(-3, 3), kGround}, {31.5f + (top.x - 31.5f) * 0.3f, (kGround + top.y) * 0.5f}, top, 2.0f);
        // The tops are kept so that the blooms can be painted after all stems and leaves and lie
        // over them.
        tops.push_back(top);
    }
    for (int i = 0; i < 6; ++i) {
        // Leaves alternate left and right of the middle. Their tips are 2 to 8 pixels above their
        // bases, since y grows downwards.
        const float y = d.range(26.0f, 42.0f), side = i % 2 ? 1.0f : -1.0f;
        leaf(c, {31.5f, y}, {31.5f + side * d.range(10, 16), y - d.range(2, 8)}, 3.2f, d.range(0.78f, 0.92f));
    }
    for (const Point& p : tops) {
        // One radius scales the whole bloom, petals and centre alike.
        const float r = d.range(4.5f, 6.5f);
        for (int k = 0; k < 6; ++k) {
            // Six petals stand 60 degrees apart. Adding v, as radians, turns the blooms
            // differently in each variant.
            const float a = static_cast<float>(k) * kPi / 3.0f + static_cast<float>(v);
            c.disc(p.x + r * 0.7f * dcos(a), p.y + r * 0.7f * dsin(a), r * 0.55f, grey(0.97f));
        }
        // The petals leave a hole of 0.15 r around the middle (0.7 r less 0.55 r), which this
        // darker centre of 0.38 r covers.
        c.disc(p.x, p.y, r * 0.38f, grey(0.55f));
    }
    return inked(c);
}

// Each frond is a bent stem from one shared foot, with leaflets placed along the same bend.
Canvas plant_green(int v) {
    // A fern: fronds of paired leaflets curling out from the ground.
    Canvas c(S, S);
    Dice d(2100u + static_cast<uint32_t>(v));
    // Variants 0 to 3 get 4, 5, 6 and 4 fronds. The count must stay above one, because the spread
    // below divides by fronds - 1.
    const int fronds = 4 + v % 3;
    for (int i = 0; i < fronds; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(fronds - 1);
        // Negative angles point up. The fan runs from about -27 degrees, low on the right, to -153
        // degrees, low on the left, with a jitter of a tenth of a radian.
        const float ang = -kPi * (0.15f + 0.7f * t) + d.range(-0.1f, 0.1f);
        // The middle of the fan keeps its full length and the outermost fronds are cut to 0.825 of
        // theirs, which rounds the outline of the plant.
        const float len = d.range(26.0f, 38.0f) * (1.0f - 0.35f * std::fabs(t - 0.5f));
        const Point a{31.5f, kGround};
        const Point b{a.x + len * dcos(ang), a.y + len * dsin(ang)};
        // The bend sits a third of the way out but well over half way up, and 6 pixels higher
        // still, so the frond climbs first and then droops towards its tip.
        const Point k{a.x + (b.x - a.x) * 0.35f, a.y + (b.y - a.y) * 0.6f - 6.0f};
        stalk(c, a, k, b, 1.4f);
        const int leaflets = 6;
        for (int j = 1; j <= leaflets; ++j) {
            // s runs from 1/7 to 6/7, which leaves both the foot and the very tip without
            // leaflets.
            const float s = static_cast<float>(j) / static_cast<float>(leaflets + 1), u = 1.0f - s;
            // The point at s on the quadratic curve through a, k and b. It has to use the same
            // three points as the stalk, or the leaflets would float beside it.
            const Point p{u * u * a.x + 2 * u * s * k.x + s * s * b.x, u * u * a.y + 2 * u * s * k.y + s * s * b.y};
            // Leaflets shrink towards the tip, from about 6.4 pixels for the first pair to 3.4 for
            // the last.
            const float l = 7.0f * (1.0f - s * 0.6f);
            // The pair opens 1.1 radians, about 63 degrees, to either side of the frond's straight
            // direction, not of the curve at that point. The slightly different shades keep the
            // two sides apart.
            leaf(c, p, {p.x + l * dcos(ang - 1.1f), p.y + l * dsin(ang - 1.1f)}, 1.8f, 0.9f);
            leaf(c, p, {p.x + l * dcos(ang + 1.1f), p.y + l * dsin(ang + 1.1f)}, 1.8f, 0.84f);
        }
    }
    return inked(c);
}

// Spikes go up first with their bells, then low leaves are laid over their feet.
Canvas plant_blue(int v) {
    // A bell spire: upright spikes hung with small bells.
    Canvas c(S, S);
    Dice d(2200u + static_cast<uint32_t>(v));
    const int spikes = 2 + v % 3;
    for (int i = 0; i < spikes; ++i) {
        // Centres the row on the sprite at 10 pixels a spike: three spikes stand at x = 21.5, 31.5
        // and 41.5 before the jitter, two at 26.5 and 36.5.
        const float x = 31.5f + (static_cast<float>(i) - static_cast<float>(spikes - 1) * 0.5f) * 10.0f + d.range(-2, 2);
        const float top = d.range(4.0f, 14.0f);
        stalk(c, {x, kGround}, {x + d.range(-4, 4), (kGround + top) * 0.5f}, {x + d.range(-3, 3), top}, 1.8f);
        for (int j = 0; j < 4; ++j) {
            // Bells hang from 5 pixels below the tip, 7 pixels apart. Even with the lowest tip,
            // 14, the last one is at y = 40 and ends near 45, still above the ground at 47.
            const float y = top + 5.0f + static_cast<float>(j) * 7.0f;
            // Adding i and j makes the bells alternate down a spike and makes neighbouring spikes
            // start on opposite sides.
            const float side = (i + j) % 2 ? 1.0f : -1.0f;
            const float bx = x + side * 4.0f;
            // A short twig joins the bell to the spike; the bell is painted next and covers its
            // end.
            c.line(x, y - 2.0f, bx, y, 1.0f, grey(0.7f));
            c.polygon({{bx - 2.5f, y + 4.5f}, {bx + 2.5f, y + 4.5f}, {bx + 1.2f, y - 0.5f}, {bx - 1.2f, y - 0.5f}}, grey(0.95f));
            // A single darker pixel under the mouth of the bell serves as its clapper.
            c.set(static_cast<int>(bx), static_cast<int>(y + 5.0f), grey(0.6f));
        }
    }
    for (int i = 0; i < 4; ++i) {
        const float side = i % 2 ? 1.0f : -1.0f;
        leaf(c, {31.5f, kGround}, {31.5f + side * d.range(10, 16), kGround - d.range(3, 7)}, 2.6f, 0.82f);
    }
    return inked(c);
}

// The mushrooms are all rolled first, then sorted, then painted, because the painting order
// depends on the heights.
Canvas plant_mushroom(int v) {
    // A cluster of capped mushrooms of the dark pockets, the tallest at the back.
    Canvas c(S, S);
    Dice d(2300u + static_cast<uint32_t>(v));
    const int n = 2 + v % 3;
    // x is the middle of the foot, h the height of the stem above the ground and r half the width
    // of the cap.
    struct M {
        float x, h, r;
    };
    std::vector<M> ms;
    for (int i = 0; i < n; ++i) {
        // Spaces the feet evenly, as the stems of the red plant are. Two mushrooms stand near x =
        // 14 and 50, three near 14, 32 and 50.
        const float t = n == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(n - 1);
        ms.push_back({14.0f + 36.0f * t + d.range(-3, 3), d.range(12.0f, 34.0f), d.range(7.0f, 12.0f)});
    }
    // Tallest first, so that shorter mushrooms are painted later and stand in front.
    std::sort(ms.begin(), ms.end(), [](const M& a, const M& b) { return a.h > b.h; });
    for (const M& m : ms) {
        const float top = kGround - m.h;
        // Wider caps get thicker stems: half the foot is 5 pixels for r = 12 and 3.75 for r = 7,
        // narrowing to 0.7 of that at the cap.
        const float w = 2.0f + m.r * 0.25f;
        c.polygon({{m.x - w, kGround + 0.5f}, {m.x + w, kGround + 0.5f}, {m.x + w * 0.7f, top}, {m.x - w * 0.7f, top}}, grey(0.9f));
        // A light streak near the left edge makes the stem look round, lit from the left.
        c.line(m.x - w * 0.5f, kGround - 1.0f, m.x - w * 0.4f, top + 2.0f, 1.0f, grey(1.0f));
        // The full ellipse is painted here, and the flat-bottomed cap then hides its upper half.
        // The lower half stays visible as the underside, so the cap must come second.
        c.ellipse(m.x, top + 1.0f, m.r, m.r * 0.45f, grey(0.58f));  // gills
        c.polygon({{m.x - m.r, top + 1.0f}, {m.x + m.r, top + 1.0f}, {m.x + m.r * 0.7f, top - m.r * 0.45f},
                   {m.x, top - m.r * 0.62f}, {m.x - m.r * 0.7f, top - m.r * 0.45f}},
                  grey(0.88f));
        // Pale spots, with their centres held within 0.55 r of the middle and 0.35 r of the cap's
        // base, which keeps them on the cap.
        for (int k = 0; k < 3; ++k)
            c.disc(m.x + d.range(-m.r * 0.55f, m.r * 0.55f), top - d.range(0.5f, m.r * 0.35f), 1.3f, grey(1.0f));
    }
    for (int i = 0; i < 5; ++i) {  // a few buttons at the foot
        const float x = d.range(10.0f, 54.0f);
        c.ellipse(x, kGround - 1.5f, 2.5f, 1.5f, grey(0.85f));
    }
    return inked(c);
}

// The variant raises the number of spines from 5 to 8 for v = 0 to 3. No dice are used; everything
// follows from v and the centre at 31.5.
Canvas turret(int v) {
    // A spitting pod: a round body ringed with spines, an open mouth in the middle (shots leave
    // from the actor's centre).
    Canvas c(S, S);
    const int spines = 5 + v;
    for (int k = 0; k < spines; ++k) {
        const float a = static_cast<float>(k) * 2.0f * kPi / static_cast<float>(spines);
        // Spines start at radius 14, inside the body of radius 16 painted afterwards, so no gap
        // shows at their roots. Their tips at radius 26 leave about 6 pixels to the sprite's edge
        // for the outline.
        const Point b{31.5f + 14.0f * dcos(a), 31.5f + 14.0f * dsin(a)};
        const Point t{31.5f + 26.0f * dcos(a), 31.5f + 26.0f * dsin(a)};
        leaf(c, b, t, 3.0f, 0.8f);
    }
    // The darker disc shows only as a rim of 1.5 pixels around the lighter body.
    c.disc(31.5f, 31.5f, 16.0f, grey(0.62f));
    c.disc(31.5f, 31.5f, 14.5f, grey(0.86f));
    c.ring(31.5f, 31.5f, 9.0f, 10.5f, grey(0.7f));
    // Two ever darker discs give the mouth its depth.
    c.disc(31.5f, 31.5f, 6.5f, grey(0.3f));
    c.disc(31.5f, 31.5f, 3.0f, grey(0.15f));
    // Three bright warts on even variants, four on odd ones. At radius 12 and 1.5 pixels in size
    // they fit between the ring, which ends at 10.5, and the body's edge at 14.5.
    for (int k = 0; k < 3 + v % 2; ++k) {
        const float a = static_cast<float>(k) * 2.0f * kPi / static_cast<float>(3 + v % 2) + 0.5f;
        c.disc(31.5f + 12.0f * dcos(a), 31.5f + 12.0f * dsin(a), 1.5f, grey(1.0f));
    }
    return inked(c);
}

// ---- items (own colours) --------------------------------------------------------------------

const Rgba kClay = hex(0xc0704a), kCopper = hex(0xd08040), kWood = hex(0xb0824f), kBread = hex(0xd9a25a),
           kCheese = hex(0xf0c850), kWicker = hex(0xc09a5a), kIron = hex(0x8a8f99), kBrass = hex(0xd8b048),
           kSilver = hex(0xc8ccd6), kBone = hex(0xece2c8), kWhite = hex(0xf4f4ec), kRope = hex(0xc8aa78),
           kFlame = hex(0xffd860), kGlass = hex(0xbfe4ff, 0.75f), kRed = hex(0xc84040), kBlue = hex(0x4a6ad0),
           kGreen = hex(0x58a050), kAmber = hex(0xe89a28), kGold = hex(0xf0c030), kPaper = hex(0xeadcb4),
           kSlate = hex(0x4a5058), kMoon = hex(0xcfe0f0);

// The index is the cell number in the actor atlas. Bulky shapes go through part to be lit, and
// fine marks are painted straight on the canvas afterwards so that they stay flat. An index
// without a case leaves the canvas blank. A new item needs a case here and its number in the list
// in draw_actors.
Canvas item(uint64_t index) {
    Canvas c(S, S);
    switch (index) {
        case 0:  // clay cup
            // Cup and handle share one part, so they are lit as a single shape and no rim shows
            // where they join.
            part(c, [](Canvas& l) {
                l.polygon({{18, 22}, {44, 22}, {41, 46}, {21, 46}}, kClay);
                l.ring(46, 32, 4, 7.5f, kClay);
            });
            c.fill_rect(19, 22, 25, 3, shade(kClay, 0.6f));
            break;
        case 1:  // copper kettle
            part(c, [](Canvas& l) {
                l.ellipse(31, 36, 15, 11, kCopper);
                l.polygon({{44, 34}, {56, 24}, {57, 27}, {46, 39}}, kCopper);
                l.ring(31, 22, 7, 9.5f, kCopper);
            });
            // The lid is a part of its own. In the same layer as the body it would lie inside the
            // silhouette and get no lit edge.
            part(c, [](Canvas& l) { l.ellipse(31, 25, 6, 2.5f, shade(kCopper, 0.8f)); });
            break;
        case 2:  // wooden spoon
            part(c, [](Canvas& l) {
                l.line(18, 50, 38, 24, 4.0f, kWood);
                l.ellipse(42, 18, 7, 9, kWood);
            });
            // The hollow of the bowl is painted after lighting, as a flat darker ellipse inside
            // the wood.
            c.ellipse(42, 18, 4, 6, shade(kWood, 0.75f));
            break;
        case 3:  // loaf of bread
            part(c, [](Canvas& l) { l.ellipse(32, 36, 20, 11, kBread); });
            for (int k = 0; k < 3; ++k) c.line(22 + 8 * k, 30, 26 + 8 * k, 37, 2.0f, shade(kBread, 0.7f));
            break;
        case 4:  // wheel of cheese, a wedge cut out
            part(c, [](Canvas& l) {
                // Two equal ellipses 6 pixels apart give the wheel its thickness, the lower and
                // darker one showing as its side.
                l.ellipse(32, 36, 20, 9, shade(kCheese, 0.8f));
                l.ellipse(32, 30, 20, 9, kCheese);
                l.polygon({{32, 30}, {52, 30}, {52, 39}, {32, 39}}, kClear);
            });
            c.polygon({{32, 30}, {51, 28}, {52, 37}, {32, 38}}, shade(kCheese, 0.9f));
            for (const Point p : {Point{40, 33}, Point{46, 31}, Point{25, 29}}) c.disc(p.x, p.y, 1.5f, shade(kCheese, 0.65f));
            break;
        case 5:  // basket of roots
            part(c, [](Canvas& l) {
                l.polygon({{14, 30}, {50, 30}, {45, 50}, {19, 50}}, kWicker);
                l.ring(32, 30, 14, 16.5f, kWicker);
            });
            for (int y = 33; y < 50; y += 4) c.line(16, y, 48, y, 1.0f, shade(kWicker, 0.7f));
            // The roots come last, as another part, so they lie over the rim of the basket with
            // edges of their own.
            part(c, [](Canvas& l) {
                l.ellipse(24, 28, 5, 3, hex(0xc06a8a));
                l.ellipse(34, 27, 5, 3.5f, hex(0xd08a50));
                l.ellipse(42, 28, 4, 3, hex(0xc06a8a));
            });
            break;
        case 16:  // oil lamp
            part(c, [](Canvas& l) {
                l.ellipse(30, 40, 15, 7, kBrass);
                l.polygon({{42, 38}, {54, 33}, {54, 37}, {44, 42}}, kBrass);
                l.ring(16, 40, 3, 6, kBrass);
            });
            // Flames get weaker lighting, 1.1 and 0.9 in place of 1.22 and 0.72, so their lower
            // edge doesn't turn dark.
            part(c, [](Canvas& l) { l.ellipse(54, 26, 3, 6, kFlame); }, 1.1f, 0.9f);
            break;
        case 17:  // candle stub
            part(c, [](Canvas& l) {
                l.ellipse(32, 46, 14, 4, kBrass);
                l.fill_rect(26, 28, 12, 18, kWhite);
            });
            c.line(32, 28, 32, 24, 1.0f, kInk);
            part(c, [](Canvas& l) { l.ellipse(32, 19, 3, 5.5f, kFlame); }, 1.1f, 0.9f);
            break;
        case 18:  // coil of rope
            part(c, [](Canvas& l) {
                l.ring(32, 34, 4, 16, kRope);
            });
            // Three dark grooves, each a pixel wide, split the flat ring into turns of rope.
            for (const float r : {7.0f, 10.5f, 14.0f}) c.ring(32, 34, r, r + 1.0f, shade(kRope, 0.7f));
            c.curve({46, 40}, {52, 48}, {56, 44}, 3.0f, kRope);
            break;
        case 19:  // iron nails
            for (int k = 0; k < 4; ++k) {
                // The tilt is -2 for even nails and 2 for odd ones, so neighbours lean opposite
                // ways.
                const float x = 18.0f + 9.0f * static_cast<float>(k), tilt = static_cast<float>(k % 2) * 4.0f - 2.0f;
                // One part for each nail, so each has its own light and dark side. The lambda may
                // capture by reference because part calls it before returning.
                part(c, [&](Canvas& l) {
                    l.line(x, 22, x + tilt, 46, 3.0f, kIron);
                    l.fill_rect(static_cast<int>(x) - 3, 20, 7, 3, kIron);
                });
            }
            break;
        case 32:  // spindle
            part(c, [](Canvas& l) {
                l.line(32, 8, 32, 56, 3.0f, kWood);
                l.ellipse(32, 44, 12, 4, shade(kWood, 0.9f));
            });
            part(c, [](Canvas& l) { l.ellipse(32, 28, 7, 12, hex(0xd8d0e8)); });
            for (int y = 19; y < 38; y += 3) c.line(26, y, 38, y + 1, 1.0f, hex(0xa8a0c0));
            break;
        case 33:  // ball of yarn
            part(c, [](Canvas& l) { l.disc(30, 34, 15, hex(0xd05a7a)); });
            // Five parallel arcs 5 pixels apart, each bent upwards by a control point 12 pixels
            // above its ends, follow the roundness of the ball.
            for (int k = -2; k <= 2; ++k) c.curve({18, 34.0f + 5.0f * static_cast<float>(k)}, {30, 22.0f + 5.0f * static_cast<float>(k)}, {43, 34.0f + 5.0f * static_cast<float>(k)}, 1.0f, hex(0x903a55));
            c.curve({44, 40}, {52, 50}, {58, 44}, 1.5f, hex(0xd05a7a));
            break;
        case 34:  // folded blanket
            // Three layers stacked upwards in alternating colours. As separate parts each gets a
            // light top and a dark bottom edge, which marks the folds.
            for (int k = 0; k < 3; ++k)
                part(c, [&](Canvas& l) { l.fill_rect(14, 42 - 8 * k, 36, 8, k % 2 ? hex(0x6a8ad0) : hex(0xd0a050)); });
            for (int x = 16; x < 48; x += 6) c.line(x, 19, x, 49, 1.0f, hex(0xffffff, 0.25f));
            break;
        case 48:  // tin whistle
            part(c, [](Canvas& l) { l.line(12, 46, 52, 20, 5.0f, kSilver); });
            // The holes step 6 pixels right and 4 up, close to the slope of the pipe (26 up over
            // 40), so they stay along its middle.
            for (int k = 0; k < 4; ++k) c.disc(26.0f + 6.0f * static_cast<float>(k), 36.5f - 4.0f * static_cast<float>(k), 1.0f, kInk);
            break;
        case 49:  // slate and chalk
            part(c, [](Canvas& l) {
                l.fill_rect(12, 16, 40, 30, kWood);
                l.fill_rect(15, 19, 34, 24, kSlate);
            });
            c.curve({20, 26}, {28, 20}, {34, 30}, 1.0f, kWhite);
            c.line(24, 36, 40, 34, 1.0f, kWhite);
            part(c, [](Canvas& l) { l.line(40, 50, 52, 46, 3.0f, kWhite); });
            break;
        case 50:  // bundle of kindling
            // The sticks start 3 pixels apart on the left and end 4 apart on the right, so the
            // bundle fans out slightly. The shade cycles through 0.85, 0.9 and 0.95 to tell them
            // apart.
            for (int k = 0; k < 6; ++k)
                part(c, [&](Canvas& l) { l.line(12, 30.0f + 3.0f * static_cast<float>(k), 52, 24.0f + 4.0f * static_cast<float>(k), 3.0f, shade(kWood, 0.85f + 0.05f * static_cast<float>(k % 3))); });
            // The tie is painted after the sticks, so it runs across them all.
            c.fill_rect(28, 22, 4, 24, kRope);
            break;
        case 256:  // carved figurine
            part(c, [](Canvas& l) {
                l.disc(32, 16, 6, kWood);
                l.polygon({{26, 22}, {38, 22}, {42, 48}, {22, 48}}, kWood);
                l.fill_rect(20, 48, 24, 4, shade(kWood, 0.8f));
            });
            c.set(30, 15, kInk), c.set(34, 15, kInk);
            c.line(28, 30, 36, 30, 1.0f, shade(kWood, 0.6f));
            break;
        case 257:  // moonstone ring
            part(c, [](Canvas& l) { l.ring(32, 38, 9, 13, kSilver); });
            part(c, [](Canvas& l) { l.ellipse(32, 23, 7, 6, kMoon); }, 1.3f, 0.8f);
            c.set(30, 21, grey(1.0f)), c.set(31, 21, grey(1.0f));
            break;
        case 258:  // silver brooch
            part(c, [](Canvas& l) {
                std::vector<Point> star;
                // Sixteen corners alternate between radius 18 and 11, which makes a star of eight
                // points.
                for (int k = 0; k < 16; ++k) {
                    const float a = static_cast<float>(k) * kPi / 8.0f, r = k % 2 ? 11.0f : 18.0f;
                    star.push_back({32 + r * dcos(a), 32 + r * dsin(a)});
                }
                l.polygon(star, kSilver);
            });
            part(c, [](Canvas& l) { l.disc(32, 32, 6, kBlue); }, 1.3f, 0.7f);
            break;
        case 259:  // cracked mirror
            part(c, [](Canvas& l) {
                l.ellipse(32, 28, 15, 18, kBrass);
                l.line(32, 44, 32, 58, 5.0f, kBrass);
            });
            c.ellipse(32, 28, 12, 15, hex(0xb8d8e8));
            c.polyline({{24, 16}, {30, 26}, {27, 32}, {36, 40}}, 1.0f, hex(0x507080));
            c.polyline({{30, 26}, {40, 22}}, 1.0f, hex(0x507080));
            break;
        case 272:  // bone flute
            part(c, [](Canvas& l) {
                l.line(10, 40, 54, 24, 6.0f, kBone);
                l.disc(10, 40, 4.5f, kBone);
                l.disc(54, 24, 4.5f, kBone);
            });
            // The holes step 7 right and 2.5 up, near the flute's own slope of 16 over 44.
            for (int k = 0; k < 4; ++k) c.disc(22.0f + 7.0f * static_cast<float>(k), 35.5f - 2.5f * static_cast<float>(k), 1.2f, kInk);
            break;
        case 273:  // ancestor mask
            part(c, [](Canvas& l) { l.ellipse(32, 32, 17, 22, kWood); });
            c.ellipse(25, 26, 4, 3, kInk);
            c.ellipse(39, 26, 4, 3, kInk);
            c.ellipse(32, 44, 5, 3, kInk);
            c.line(32, 28, 32, 37, 2.0f, shade(kWood, 0.7f));
            for (const float y : {14.0f, 50.0f}) c.line(24, y, 40, y, 2.0f, kRed);
            break;
        case 274:  // star chart
            part(c, [](Canvas& l) {
                l.fill_rect(10, 14, 44, 34, kPaper);
                l.disc(10, 31, 4, shade(kPaper, 0.85f));
                l.disc(54, 31, 4, shade(kPaper, 0.85f));
            });
            // Each star is two pixels wide, the second placed to the right of the first. The line
            // below joins the first four and leaves the last on its own.
            for (const Point p : {Point{20, 22}, Point{28, 30}, Point{36, 24}, Point{44, 36}, Point{24, 40}})
                c.set(static_cast<int>(p.x), static_cast<int>(p.y), kBlue), c.set(static_cast<int>(p.x) + 1, static_cast<int>(p.y), kBlue);
            c.polyline({{20, 22}, {28, 30}, {36, 24}, {44, 36}}, 1.0f, hex(0x8090c0));
            break;
        case 275:  // sealed letter
            part(c, [](Canvas& l) { l.fill_rect(12, 20, 40, 26, kPaper); });
            c.polyline({{12, 20}, {32, 34}, {52, 20}}, 1.0f, shade(kPaper, 0.6f));
            // The seal is centred a pixel below the tip of the flap at (32, 34), so it covers the
            // point where the flap lines meet.
            part(c, [](Canvas& l) { l.disc(32, 35, 5, kRed); });
            break;
        case 288:  // glass lantern
            part(c, [](Canvas& l) {
                l.fill_rect(22, 18, 20, 28, kBrass);
                l.ring(32, 14, 3, 5.5f, kBrass);
            });
            c.fill_rect(25, 21, 14, 22, kGlass);
            // Painted after the glass, so the pane doesn't dull the flame.
            c.ellipse(32, 34, 3, 6, kFlame);
            break;
        case 289:  // amber bead
            part(c, [](Canvas& l) { l.disc(32, 34, 13, kAmber); }, 1.3f, 0.7f);
            c.disc(32, 34, 3, shade(kAmber, 0.6f));
            c.line(32, 10, 32, 21, 1.0f, kRope);
            c.set(27, 27, grey(1.0f)), c.set(28, 27, grey(1.0f)), c.set(27, 28, grey(1.0f));
            break;
        case 290:  // brass compass
            part(c, [](Canvas& l) { l.disc(32, 34, 17, kBrass); });
            c.disc(32, 34, 13, kWhite);
            c.polygon({{32, 22}, {35, 34}, {29, 34}}, kRed);
            c.polygon({{32, 46}, {35, 34}, {29, 34}}, kSlate);
            c.ring(32, 14, 2, 4.5f, kBrass);
            break;
        case 304:  // tide clock
            part(c, [](Canvas& l) { l.fill_rect(14, 12, 36, 42, kWood); });
            c.disc(32, 30, 13, kWhite);
            // The two curves meet at (32, 33), one bending up and the other down, so together they
            // read as a single wave.
            c.curve({21, 33}, {26, 27}, {32, 33}, 1.0f, kBlue);
            c.curve({32, 33}, {38, 39}, {43, 33}, 1.0f, kBlue);
            c.line(32, 30, 38, 22, 2.0f, kInk);
            c.fill_rect(20, 46, 24, 4, kBrass);
            break;
        case 305:  // fossil shell
            part(c, [](Canvas& l) { l.disc(32, 33, 17, hex(0xd8c8a8)); });
            // A spiral of 80 dots: two and a half turns while the radius grows from 2 to almost
            // 16, inside the shell's 17. The dots nearly touch at the centre and stand about 3
            // pixels apart at the edge.
            for (int k = 0; k < 80; ++k) {
                const float t = static_cast<float>(k) / 80.0f, a = t * 5.0f * kPi, r = 2.0f + 14.0f * t;
                c.set(static_cast<int>(32.0f + r * dcos(a)), static_cast<int>(33.0f + r * dsin(a)), hex(0x7a6a50));
            }
            break;
        case 560:  // gilded key
            // Bow, shaft and teeth share one layer, so the key is lit as one piece of metal.
            part(c, [](Canvas& l) {
                l.ring(20, 24, 5, 10, kGold);
                l.line(27, 31, 50, 50, 5.0f, kGold);
                l.line(44, 45, 38, 51, 4.0f, kGold);
                l.line(49, 49, 44, 55, 4.0f, kGold);
            });
            break;
        case 561:  // woven charm
            part(c, [](Canvas& l) {
                l.ring(32, 30, 12, 15, kWicker);
                l.line(20, 18, 44, 42, 2.0f, kWicker);
                l.line(44, 18, 20, 42, 2.0f, kWicker);
            });
            // Each tassel is a cord with a lit bead over its lower end.
            for (const float x : {24.0f, 32.0f, 40.0f}) {
                c.line(x, 45, x, 54, 1.0f, kRope);
                part(c, [&](Canvas& l) { l.ellipse(x, 56, 2.5f, 4, hex(0x9ad0e0)); });
            }
            break;
        case 767:  // old crown
            part(c, [](Canvas& l) {
                l.polygon({{12, 46}, {12, 22}, {22, 34}, {32, 16}, {42, 34}, {52, 22}, {52, 46}}, kGold);
            });
            c.fill_rect(12, 40, 41, 3, shade(kGold, 0.7f));
            for (const Point p : {Point{22, 41}, Point{32, 41}, Point{42, 41}}) c.disc(p.x, p.y, 2.5f, kRed);
            c.disc(32, 17, 2.5f, kBlue);
            break;
        default: break;
    }
    return inked(c);
}

// ---- overlay icons --------------------------------------------------------------------------

const Rgba kBadgeB = hex(0x3a64c8), kBadgeG = hex(0x3c9a4c), kBadgeR = hex(0xc8463a);

// A round badge with a rim, in the colour of the ability's species group.
void badge(Canvas& c, Rgba colour) {
    // The base of an ability icon. The darker disc remains as a rim of 2.5 pixels around the
    // coloured one.
    c.disc(31.5f, 31.5f, 27.0f, shade(colour, 0.55f));
    c.disc(31.5f, 31.5f, 24.5f, colour);
    c.ring(31.5f, 31.5f, 21.0f, 22.0f, shade(colour, 1.3f));
    for (int y = 8; y < 30; ++y)
        for (int x = 8; x < 56; ++x) {
            // A faint shine over the top of the badge, kept inside radius 24. Its lower edge
            // slopes: it reaches 8 pixels above the middle at the centre line, 4 above at 20
            // pixels to the right and 12 above at 20 to the left.
            const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
            if (dx * dx + dy * dy < 24.0f * 24.0f && dy < -8.0f + dx * 0.2f) c.paint(x, y, grey(1.0f, 0.12f));
        }
}

// Paints only the symbol and expects a blank canvas of its own, as the moon erases pixels. Numbers
// come in three groups of five, from 0, 10 and 20, and a number without a case gets the sun.
void emblem(Canvas& c, int ability) {
    const Rgba w = hex(0xf8f4e8);
    const Rgba d = hex(0x20242c);
    switch (ability) {
        case 0:  // effect duration: an hourglass
            c.polygon({{20, 16}, {44, 16}, {33, 31}, {44, 47}, {20, 47}, {31, 31}}, w);
            c.polygon({{24, 19}, {40, 19}, {32, 29}}, hex(0xe8c060));
            c.polygon({{32, 37}, {40, 44}, {24, 44}}, hex(0xe8c060));
            c.fill_rect(18, 13, 28, 3, d), c.fill_rect(18, 47, 28, 3, d);
            break;
        case 1:  // a droplet
            c.polygon({{32, 13}, {42, 32}, {22, 32}}, w);
            c.disc(32, 36, 10.5f, w);
            c.disc(28, 37, 2.5f, hex(0xbfd8ff));
            break;
        case 2:  // a shield
            c.polygon({{18, 16}, {46, 16}, {46, 32}, {32, 50}, {18, 32}}, w);
            // The same outline drawn smaller, which leaves the white one showing as a border.
            c.polygon({{22, 20}, {42, 20}, {42, 31}, {32, 44}, {22, 31}}, hex(0xb8c4d8));
            c.line(32, 20, 32, 44, 2.0f, w);
            break;
        case 3:  // an eye
            c.ellipse(32, 32, 17, 10, w);
            c.disc(32, 32, 7, hex(0x304070));
            c.disc(32, 32, 3, d);
            c.set(30, 29, w), c.set(29, 30, w);
            break;
        case 4:  // a heart
            c.disc(25, 27, 7.5f, w);
            c.disc(39, 27, 7.5f, w);
            // The top edge runs from 17.5 to 46.5, exactly the outer sides of the two discs (25 -
            // 7.5 and 39 + 7.5), so the lobes flow into the point without a step.
            c.polygon({{17.5f, 29}, {46.5f, 29}, {32, 47}}, w);
            break;
        case 10:  // walk: a boot
            c.polygon({{24, 14}, {36, 14}, {36, 36}, {48, 40}, {48, 48}, {20, 48}, {20, 36}}, w);
            c.fill_rect(20, 44, 29, 4, hex(0x8a6040));
            break;
        case 11:  // jump: an arrow over an arc
            c.polygon({{32, 12}, {44, 26}, {36, 26}, {36, 40}, {28, 40}, {28, 26}, {20, 26}}, w);
            c.curve({14, 50}, {32, 38}, {50, 50}, 3.0f, w);
            break;
        case 12:  // fly: a wing
            // Four feathers share one root at (18, 40), and their tips drop from (46, 16) to (37,
            // 37), each shorter than the one before.
            for (int k = 0; k < 4; ++k)
                leaf(c, {18.0f, 40.0f}, {46.0f - 3.0f * static_cast<float>(k), 16.0f + 7.0f * static_cast<float>(k)}, 3.2f, 1.0f);
            c.map([](Rgba p) { return p; });
            break;
        case 13:  // a leaf
            leaf(c, {18, 46}, {46, 16}, 9.0f, 1.0f);
            c.line(18, 46, 44, 18, 1.0f, hex(0x40603a));
            break;
        case 14:  // a claw
            for (int k = 0; k < 3; ++k) {
                const float x = 22.0f + 9.0f * static_cast<float>(k);
                c.polygon({{x - 3, 46}, {x + 3, 46}, {x + 5, 26}, {x + 1, 14}}, w);
            }
            break;
        case 20:  // a flame
            c.polygon({{32, 12}, {42, 28}, {44, 40}, {38, 49}, {26, 49}, {20, 40}, {24, 30}, {28, 34}}, w);
            c.polygon({{32, 28}, {37, 38}, {35, 46}, {29, 46}, {27, 40}}, hex(0xf0c040));
            break;
        case 21:  // lightning
            c.polygon({{36, 10}, {22, 34}, {31, 34}, {26, 54}, {44, 26}, {34, 26}, {40, 10}}, w);
            break;
        case 22: {  // a star
            std::vector<Point> star;
            for (int k = 0; k < 10; ++k) {
                // Starts straight up and alternates radius 19 and 8 for a star of five points. The
                // lower points reach only about 15.4 below the centre, so the centre sits at y =
                // 33 to balance the star.
                const float a = -kPi / 2.0f + static_cast<float>(k) * kPi / 5.0f, r = k % 2 ? 8.0f : 19.0f;
                star.push_back({31.5f + r * dcos(a), 33.0f + r * dsin(a)});
            }
            c.polygon(star, w);
            break;
        }
        case 23:  // a moon
            c.disc(32, 32, 16, w);
            for (int y = 0; y < S; ++y)
                for (int x = 0; x < S; ++x) {
                    const float dx = static_cast<float>(x) - 39.0f, dy = static_cast<float>(y) - 27.0f;
                    // Bites a circle of radius 13, set to the upper right, out of the disc to
                    // leave a crescent. Cleared pixels let the badge show through once the emblem
                    // is laid over it; done on the badge itself, this would cut a hole in it.
                    if (dx * dx + dy * dy < 13.0f * 13.0f && c.get(x, y) == w) c.set(x, y, kClear);
                }
            break;
        default:  // 24: a sun
            c.disc(32, 32, 9, w);
            for (int k = 0; k < 8; ++k) {
                const float a = static_cast<float>(k) * kPi / 4.0f;
                // The rays run from radius 13 to 19, which leaves a gap around the disc of radius
                // 9.
                c.line(32 + 13 * dcos(a), 32 + 13 * dsin(a), 32 + 19 * dcos(a), 32 + 19 * dsin(a), 3.0f, w);
            }
            break;
    }
}

Canvas ability_icon(int ability) {
    Canvas c(S, S);
    // The group decides the colour: numbers below 10, from 10 to 19, and 20 upwards.
    badge(c, ability < 10 ? kBadgeB : (ability < 20 ? kBadgeG : kBadgeR));
    // The emblem gets its own canvas so that the outline follows its shape. On the badge's canvas
    // the outline would have the whole badge to follow.
    Canvas e(S, S);
    emblem(e, ability);
    e.outline(hex(0x14161c));
    c.draw(e, 0, 0);
    return c;
}

// Level marks sit over the icon: pips in the lower right corner, one more per level.
Canvas level_mark(int level) {
    Canvas c(S, S);
    const Rgba gold = hex(0xffd44a);
    // Level 0 still gets one pip, drawn hollow below, so it differs from the filled pip of level
    // 1.
    const int pips = std::max(1, level);
    for (int k = 0; k < pips; ++k) {
        // Pips grow leftwards from x = 54: level 3 has them at 54, 43 and 32. With a radius of 5.2
        // and a step of 11 they stay just apart.
        const float x = 54.0f - 11.0f * static_cast<float>(k), y = 54.0f;
        if (level == 0) c.ring(x, y, 2.5f, 5.2f, gold);
        else {
            c.disc(x, y, 5.2f, gold);
            // A pale dot to the upper left makes the pip look like a lit bead.
            c.disc(x - 1.5f, y - 1.5f, 1.6f, hex(0xfff4c0));
        }
    }
    c.outline(hex(0x14161c));
    // The second outline goes around the shape already outlined, and being partly transparent it
    // softens the edge.
    c.outline(hex(0x14161c, 0.45f));
    return c;
}

// Numbers 0 to 4 match the cells from 64 on in draw_overlays. Kinds that look alike share a branch
// and differ only in the details added.
Canvas indicator_icon(int which) {
    Canvas c(S, S);
    const Rgba w = hex(0xfaf6ea), leaf_col = hex(0x9ee07a), stone = hex(0xd8d4c8);
    switch (which) {
        case 0:  // nearest grove: a tree
        case 1:  // district grove: a grove of three trees
            // A single tree has a broad crown of three merged discs over its trunk.
            if (which == 0) {
                c.fill_rect(29, 36, 6, 18, hex(0xb08a5a));
                c.disc(32, 26, 15, leaf_col);
                c.disc(24, 30, 8, leaf_col);
                c.disc(40, 30, 8, leaf_col);
            } else {
                for (int k = 0; k < 3; ++k) {
                    // Trees stand 14 pixels apart with crowns of radius 9, so the crowns overlap.
                    // The middle tree is 6 pixels higher, and each is painted over the one to its
                    // left.
                    const float x = 18.0f + 14.0f * static_cast<float>(k), y = k == 1 ? 24.0f : 30.0f;
                    c.fill_rect(static_cast<int>(x) - 2, static_cast<int>(y) + 8, 4, 14, hex(0xb08a5a));
                    c.disc(x, y, 9, leaf_col);
                }
            }
            break;
        case 2:  // unclaimed monument: an empty plinth and obelisk, hollow
        case 3:  // claimed monument: the obelisk with a banner
            c.polygon({{26, 50}, {38, 50}, {36, 16}, {32, 10}, {28, 16}}, stone);
            c.fill_rect(20, 50, 24, 6, stone);
            // A dark shape inside the obelisk leaves only a stone border, so it looks hollow; the
            // other kind keeps it solid and adds a pole and banner.
            if (which == 2) c.polygon({{29.5f, 46}, {34.5f, 46}, {33.5f, 18}, {32, 15}, {30.5f, 18}}, hex(0x5a5850));
            else {
                c.line(40, 10, 40, 34, 2.0f, w);
                c.polygon({{41, 10}, {56, 14}, {41, 20}}, hex(0xe05a48));
            }
            break;
        default:  // initial target: a ringed star
            c.ring(32, 32, 17, 21, w);
            for (int k = 0; k < 4; ++k) {
                // Four points a quarter turn apart. Each base spans 0.8 radians to either side, a
                // little more than an eighth of a turn, so neighbouring bases overlap and leave no
                // gap. The tips at radius 22 reach just past the ring.
                const float a = static_cast<float>(k) * kPi / 2.0f;
                c.polygon({{32 + 22 * dcos(a), 32 + 22 * dsin(a)}, {32 + 6 * dcos(a + 0.8f), 32 + 6 * dsin(a + 0.8f)},
                           {32 + 6 * dcos(a - 0.8f), 32 + 6 * dsin(a - 0.8f)}},
                          w);
            }
            c.disc(32, 32, 5, hex(0xffd44a));
            break;
    }
    c.outline(hex(0x14161c));
    c.outline(hex(0x14161c, 0.5f));
    return c;
}

}  // namespace

// Builds a sheet of 16 by 48 cells, numbered 0 to 767. The numbers passed to put are how a sprite
// is found, so moving one changes which picture a number stands for.
Atlas draw_actors() {
    Atlas a(kSpriteSize, 16, 48);
    // Each kind owns four cells in a row, and the plant kinds follow each other directly: a fifth
    // red variant would land on 516, the first blue one.
    for (int v = 0; v < 4; ++v) {
        a.put(512 + static_cast<uint64_t>(v), plant_red(v));
        a.put(516 + static_cast<uint64_t>(v), plant_blue(v));
        a.put(520 + static_cast<uint64_t>(v), plant_green(v));
        a.put(524 + static_cast<uint64_t>(v), plant_mushroom(v));
        a.put(540 + static_cast<uint64_t>(v), turret(v));
    }
    // These numbers have to match the cases in item, since a number listed here without a case
    // would store a blank sprite. The last one, 767, is the final cell of the sheet.
    for (const uint64_t i : {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 32, 33, 34, 48, 49, 50, 256, 257, 258, 259, 272, 273, 274,
                             275, 288, 289, 290, 304, 305, 560, 561, 767})
        a.put(i, item(i));
    return a;
}

// Uses the same sheet size as the actors but its own numbering: level marks from 0, ability icons
// from 32 and indicator icons from 64. The gaps between abilities remain unused cells.
Atlas draw_overlays() {
    Atlas a(kSpriteSize, 16, 48);
    for (int level = 0; level < 4; ++level) a.put(static_cast<uint64_t>(level), level_mark(level));
    // Icon cell 32 + the ability's number: the three groups of five start at 32, 42 and 52.
    for (const int ability : {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24})
        a.put(32 + static_cast<uint64_t>(ability), ability_icon(ability));
    for (int k = 0; k < 5; ++k) a.put(64 + static_cast<uint64_t>(k), indicator_icon(k));
    return a;
}

}  // namespace brennic::atlas
