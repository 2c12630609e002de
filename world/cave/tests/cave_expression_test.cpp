#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "world/cave/cell_grid.h"
#include "world/base/species.h"

namespace brennic {
namespace {

using cellgrid::express_at;
using cellgrid::finalise_cell;
using cellgrid::position_key;
using O = Occasion<Actor>;

// A synthetic rock field over the 3 × 3 cells around (x, y), minus the cells `skip` rejects.
Grid<Geology> field(uint32_t x, uint32_t y, const std::function<Geology(int dx, int dy)>& f,
                    const std::function<bool(int dx, int dy)>& skip = nullptr) {
    const Rectangle r = Rectangle::make(x - 1, y - 1, 3, 3);
    if (!skip) return Grid<Geology>::make(r, [&](uint32_t cx, uint32_t cy) { return f(int(cx - x), int(cy - y)); });
    // Uncovered cells: a grid over the covered rows only (the skips used here are whole rows).
    std::vector<int> rows;
    for (int dy = -1; dy <= 1; ++dy)
        if (!skip(0, dy)) rows.push_back(dy);
    const Rectangle rr = Rectangle::make(x - 1, y + rows.front(), 3, static_cast<uint32_t>(rows.size()));
    return Grid<Geology>::make(rr, [&](uint32_t cx, uint32_t cy) { return f(int(cx - x), int(cy - y)); });
}

Geology flat(int, int) { return {1.0f, 2.0f, 3.0f, 1.0f}; }

const Cell kPlant = Cell::Material(CellColour::Dark(), Material::Background(1),
                                   O::Always(Actor::Plant{PlantKind::Mushroom, 1}));

TEST(Expression, NumenBesideHotSpotCentres) {
    struct Case {
        uint32_t x, y, seed;
        int32_t spin;
    };
    const Case cases[] = {
        {2304, 2303, 0, 1},
        {2304, 2305, 0, 1},
        {2303, 2304, 0, -1},
        {2305, 2304, 0, -1},
        {4608 + 2304, 2305, 1, 2},
        {32 * 4608 + 2304, 2303, 32, -1},           // bit 5 of the tile number flips the spin
        {3 * 4608 + 2305, 4608 + 2304, 4608 + 3, -4},  // V = 1 · 4608 + 3
    };
    for (const Case& c : cases) {
        const Grid<Geology> g = field(c.x, c.y, flat);
        const Cell out = express_at(Cell::Empty(), c.x, c.y, &g);
        EXPECT_EQ(out, Cell::Material(CellColour::Plain(), Material::Nest(),
                                      O::Always(Actor::Numen{Species(c.seed), c.spin})))
            << c.x << "," << c.y << ": " << out.to_string();
    }
    // Not beside a centre: the flat field gives the background plant instead.
    const Grid<Geology> g = field(2304, 2304, flat);
    EXPECT_EQ(express_at(Cell::Empty(), 2304, 2304, &g), kPlant);
    // Outside the rock field nothing is expressed.
    EXPECT_EQ(express_at(Cell::Empty(), 2304, 2303, nullptr), Cell::Empty());
}

TEST(Expression, Caverns) {
    const uint32_t x = 0x30000010, y = 0x30000020;
    const Grid<Geology> level = field(x, y, flat);
    EXPECT_EQ(express_at(Cell::Cavern(), x, y, &level), kPlant);

    // A field whose g1 rises to the right: wind with the y-number 65536 · (3 − (−3)).
    const Grid<Geology> right = field(x, y, [](int dx, int) { return Geology{0, static_cast<float>(dx), 0, 0}; });
    EXPECT_EQ(express_at(Cell::Cavern(), x, y, &right),
              Cell::Material(CellColour::Dark(), Material::Empty(), O::Always(Actor::Wind{0, 393216, true})));
    const Grid<Geology> up = field(x, y, [](int, int dy) { return Geology{0, 0.5f * dy, 0, 0}; });
    EXPECT_EQ(express_at(Cell::Cavern(), x, y, &up),
              Cell::Material(CellColour::Dark(), Material::Empty(), O::Always(Actor::Wind{196608, 0, true})));
    // A steep field saturates the number.
    const Grid<Geology> steep = field(x, y, [](int dx, int) { return Geology{0, 1e6f * dx, 0, 0}; });
    EXPECT_EQ(express_at(Cell::Cavern(), x, y, &steep).occasion.value, (Actor::Wind{0, 2147483647, true}));

    // On the edge of the field (the row below uncovered): open space, no wind, no plant.
    const Grid<Geology> edge = field(x, y, flat, [](int, int dy) { return dy == -1; });
    EXPECT_EQ(express_at(Cell::Cavern(), x, y, &edge), Cell::Empty());
    EXPECT_EQ(express_at(Cell::Empty(), x, y, &edge), Cell::Empty());
}

TEST(Expression, MaterialsByKind) {
    const uint32_t x = 0x30000010, y = 0x30000020;
    const Grid<Geology> low = field(x, y, [](int, int) { return Geology{1.0f, 2.0f, 3.0f, 1.0f}; });
    const Grid<Geology> high = field(x, y, [](int, int) { return Geology{1.0f, 2.0f, 3.0f, 2.3f}; });
    const Cell full = Cell::Material(CellColour::Rock(), Material::RkFull(7, 0));
    EXPECT_EQ(express_at(full, x, y, &low), Cell::Material(CellColour::Rock(), Material::RkFull(0, 0)));
    EXPECT_EQ(express_at(full, x, y, &high), full);

    for (const Cell& keep : {Cell::Material(CellColour::Growth(), Material::GrStem(0)),
                             Cell::Material(CellColour::Growth(), Material::GrTree(0)),
                             Cell::Material(CellColour::Rock(), Material::RkFloor(), O::Always(Actor::Light{3})),
                             Cell::Retain(), Cell::Clone(1, 2, CellColour::Plain())})
        EXPECT_EQ(express_at(keep, x, y, &low), keep) << keep.to_string();

    // Any other material gets forage with its forage odds and a species from the growth colour.
    const Cell flower = Cell::Material(CellColour::Growth(), Material::GrFlower(true, false, 0));
    const Elements el = low.get(x, y)->elements();
    Rng f(position_key(x, y) + 1);
    const Species s = Species::choose_from_elements(el.e3, el.e4, el.e5, f, 4.0f);
    Cell want = flower;
    want.occasion = O::Sparse(30.0f, Actor::Forage{Captivity::Wild, s});
    EXPECT_EQ(express_at(flower, x, y, &low), want);
}

TEST(Expression, GroundFloorsGetInhabitantsOrFloors) {
    // Over many places the floors get every kind of outcome, each one of the allowed forms.
    int plants = 0, floors = 0, unchanged = 0;
    const Cell floor = Cell::Material(CellColour::Growth(), Material::GrFloor(0));
    for (uint32_t i = 0; i < 3000; ++i) {
        const uint32_t x = 0x30000000 + i * 3, y = 0x30000000 + i % 17;
        const Grid<Geology> g = field(x, y, [i](int, int) {
            return Geology{0.5f * static_cast<float>(i % 29), 0.7f * static_cast<float>(i % 31), 0.3f * static_cast<float>(i % 37), 5.0f};
        });
        const Cell out = express_at(floor, x, y, &g);
        ASSERT_TRUE(out.is_material());
        if (out.material == Material::GrFloor(0)) {
            if (out.occasion.is_never()) {
                ++unchanged;
            } else {
                ++plants;
                const Actor& a = out.occasion.value;
                EXPECT_TRUE(a.kind() == Actor::Kind::Plant || a.kind() == Actor::Kind::Turret) << out.to_string();
            }
        } else {
            ++floors;
            EXPECT_TRUE(out.material == Material::GrStickFloor(0) || out.material == Material::GrGlobeFloor(0) ||
                        out.material == Material::GrMushFloor(0))
                << out.to_string();
        }
    }
    EXPECT_GT(plants, 0);
    EXPECT_GT(floors, 0);
    EXPECT_GT(unchanged, 0);
}

TEST(GroundInhabitant, DrawOrder) {
    Elements el;
    el.dominant = 6;
    // Find a state whose first two draws fail the giant and turret tests: none after two draws.
    for (uint64_t s = 0;; ++s) {
        Rng probe(s);
        const float r1 = probe.next_f32(), r2 = probe.next_f32();
        if (r1 * 50.0f < 1.0f || r2 * 100.0f < 1.0f) continue;
        Rng g(s);
        EXPECT_TRUE(cellgrid::ground_inhabitant(g, el).is_never());
        EXPECT_EQ(g.state(), s + 2 * Rng::kIncrement);
        // With a dominant channel of strength 1: odds(2) is a third draw, and the fourth the seed.
        Elements green = el;
        green.dominant = 1, green.strength = 1.0f;
        Rng h(s);
        const O o = cellgrid::ground_inhabitant(h, green);
        Rng d(s);
        d.next_u64(), d.next_u64();
        if (2.0f * d.next_f32() < 1.0f) {
            EXPECT_EQ(o.kind, O::Kind::Seasonal);
            EXPECT_EQ(o.season, 1u);
            EXPECT_EQ(o.value, (Actor::Plant{PlantKind::Green, static_cast<uint32_t>(d.next_u64())}));
            EXPECT_EQ(h.state(), s + 4 * Rng::kIncrement);
            break;
        }
        EXPECT_TRUE(o.is_never());
    }
    // A giant: the first draw passes; the season from the second, the seed from the third.
    for (uint64_t s = 0;; ++s) {
        Rng probe(s);
        if (!(probe.next_f32() * 50.0f < 1.0f)) continue;
        Rng g(s);
        const O o = cellgrid::ground_inhabitant(g, el);
        Rng d(s);
        d.next_u64();
        const uint32_t season = d.below(3);
        EXPECT_EQ(o.kind, O::Kind::Seasonal);
        EXPECT_EQ(o.season, season);
        EXPECT_EQ(o.value, (Actor::Plant{PlantKind::Giant, static_cast<uint32_t>(d.next_u64())}));
        EXPECT_EQ(g, d);
        break;
    }
}

TEST(FinalPass, OddsOccasionsAndVariants) {
    const uint32_t x = 0x40000005, y = 0x40000007;
    const uint64_t key = position_key(x, y) + 177;
    const Actor forage = Actor::Forage{Captivity::Wild, Species(5)};
    const Cell bg = Cell::Material(CellColour::Growth(), Material::Background(0));
    auto with = [&](O o) {
        Cell c = bg;
        c.occasion = o;
        return c;
    };
    auto variant_from = [&](Rng h) { return bg.material.get_variant_with_neighbours(static_cast<uint32_t>(h.next_u64()), x, y, std::nullopt, std::nullopt); };

    EXPECT_EQ(finalise_cell(Cell::Cavern(), x, y), Cell::Cavern());
    EXPECT_EQ(finalise_cell(bg, x, y, std::numeric_limits<float>::infinity()), Cell::Empty());

    // Odds 1 and a sparse actor with odds in [0, 1]: no draws before the variant.
    Rng h(key);
    const Cell always = finalise_cell(with(O::Sparse(0.5f, forage)), x, y, 1.0f);
    EXPECT_EQ(always, Cell::Material(CellColour::Growth(), variant_from(h), O::Always(forage)));
    EXPECT_EQ(finalise_cell(with(O::Sparse(std::numeric_limits<float>::infinity(), forage)), x, y, 1.0f),
              Cell::Material(CellColour::Growth(), variant_from(h), O::Never()));
    const Cell seasonal = with(O::Seasonal(2, forage));
    EXPECT_EQ(finalise_cell(seasonal, x, y, 1.0f), Cell::Material(CellColour::Growth(), variant_from(h), O::Seasonal(2, forage)));

    // Material odds 3: one draw decides whether the cell stays.
    Rng d(key);
    const float r = d.next_f32();
    const Cell three = finalise_cell(bg, x, y, 3.0f);
    if (3.0f * r >= 1.0f) {
        EXPECT_EQ(three, Cell::Empty());
    } else {
        EXPECT_EQ(three, Cell::Material(CellColour::Growth(), variant_from(d), O::Never()));
    }
}

TEST(FinalPass, SparseOrEmptyWithOdds5SurvivesOneTimeInFive) {
    const Actor fauna = Actor::Fauna{Captivity::Wild, Species(3), 2};
    int survived = 0;
    const int n = 5000;
    for (int i = 0; i < n; ++i) {
        const uint32_t x = 0x40000000 + static_cast<uint32_t>(i), y = 0x50000000;
        Cell c = Cell::Material(CellColour::Growth(), Material::Nest(), O::SparseOrEmpty(5.0f, fauna));
        const Cell out = finalise_cell(c, x, y, 1.0f);
        Rng h(position_key(x, y) + 177);
        const bool present = 5.0f * h.next_f32() < 1.0f;
        if (present) {
            ++survived;
            EXPECT_EQ(out, Cell::Material(CellColour::Growth(), Material::Nest(), O::Always(fauna)));
        } else {
            EXPECT_EQ(out, Cell::Empty());
        }
    }
    EXPECT_NEAR(survived, n / 5, n / 25);
}

}  // namespace
}  // namespace brennic
