/*
 * Turns lists of neighbour patterns into direct 256-entry lookups, one for each of the three
 * evolver passes. Each pass has rows that pair an oriented shape with the patterns that take it.
 * build_table fills an array with the pass's fallback shape, writes the rows over it and refuses a
 * pattern listed twice. The first call to table builds all three arrays, and later calls share
 * them. Rows only point at their pattern arrays, which are constants that last as long as the
 * program.
 */
#include "world/cave/evolver_rows.h"

#include "core/fatal.h"

namespace brennic::evolvers {
namespace {

using S = Shape;
constexpr Oriented O(S s, bool h = false, bool v = false) { return {s, h, v}; }

// Rock pass: rock around open space becomes floors, roofs, walls and corners.
constexpr uint8_t kR255[] = {255};
// Bit 6 is clear and bits 4 to 0 are set, so only the two upper diagonals may vary: 31 is
// 00011111, and adding 32, 128 or both gives 63, 159 and 191.
constexpr uint8_t kRFloor[] = {31, 63, 159, 191};
constexpr uint8_t kRRoof[] = {248, 249, 252, 253};
constexpr uint8_t kRWallL[] = {107, 111, 235, 239};
constexpr uint8_t kRWallR[] = {214, 215, 246, 247};
// 22 is left, below left and below. The diagonals at bits 0 and 7 are free, which gives 23, 150
// and 151, but above, above right and right must be clear.
constexpr uint8_t kROut00[] = {22, 23, 150, 151};
constexpr uint8_t kROut10[] = {11, 15, 43, 47};
constexpr uint8_t kROut01[] = {208, 212, 240, 244};
constexpr uint8_t kROut11[] = {104, 105, 232, 233};
// One clear diagonal makes an inner corner: 251 is 255 without bit 2, below left. The h flag moves
// the gap to below right (254), v to above left (127), and both to above right (223).
constexpr uint8_t kRIn00[] = {251};
constexpr uint8_t kRIn10[] = {254};
constexpr uint8_t kRIn01[] = {127};
constexpr uint8_t kRIn11[] = {223};
// The rows list 37 patterns, so the other 219 take the fallback shape.
constexpr Row kRock[] = {
    {O(S::Keep), kR255},
    {O(S::RkFloor), kRFloor},
    {O(S::RkRoof), kRRoof},
    {O(S::RkWall, false), kRWallL},
    {O(S::RkWall, true), kRWallR},
    {O(S::RkOut, false, false), kROut00},
    {O(S::RkOut, true, false), kROut10},
    {O(S::RkOut, false, true), kROut01},
    {O(S::RkOut, true, true), kROut11},
    {O(S::RkIn, false, false), kRIn00},
    {O(S::RkIn, true, false), kRIn10},
    {O(S::RkIn, false, true), kRIn01},
    {O(S::RkIn, true, true), kRIn11},
};

// Build pass: built walls take their edge and corner tiles.
constexpr uint8_t kBKeep[] = {0, 255};
// The three upper bits are set here (128 + 64 + 32 = 224), whereas a rock floor needs bit 6 clear.
// The lists of the two passes are therefore not interchangeable.
constexpr uint8_t kBFloor[] = {224};
constexpr uint8_t kBRoof[] = {7};
constexpr uint8_t kBWallL[] = {148};
constexpr uint8_t kBWallR[] = {41};
// The same four patterns as kROut11: build corners carry both flags the other way round from rock
// corners.
constexpr uint8_t kBOut00[] = {104, 105, 232, 233};
constexpr uint8_t kBOut10[] = {208, 212, 240, 244};
constexpr uint8_t kBOut01[] = {11, 15, 43, 47};
constexpr uint8_t kBOut11[] = {22, 23, 150, 151};
// One diagonal, alone or with one straight neighbour next to it: 4 is below left, 6 adds below and
// 20 adds left.
constexpr uint8_t kBIn00[] = {4, 6, 20};
constexpr uint8_t kBIn10[] = {1, 3, 9};
constexpr uint8_t kBIn01[] = {128, 144, 192};
constexpr uint8_t kBIn11[] = {32, 40, 96};
constexpr Row kBuild[] = {
    {O(S::Keep), kBKeep},
    {O(S::WlFloor), kBFloor},
    {O(S::WlRoof), kBRoof},
    {O(S::WlWall, false), kBWallL},
    {O(S::WlWall, true), kBWallR},
    {O(S::WlOut, false, false), kBOut00},
    {O(S::WlOut, true, false), kBOut10},
    {O(S::WlOut, false, true), kBOut01},
    {O(S::WlOut, true, true), kBOut11},
    {O(S::WlIn, false, false), kBIn00},
    {O(S::WlIn, true, false), kBIn10},
    {O(S::WlIn, false, true), kBIn01},
    {O(S::WlIn, true, true), kBIn11},
};

// First growth pass: loose growth becomes floors, walls, flowers, stalks, stems and trees.
constexpr uint8_t kG255[] = {255};
constexpr uint8_t kGFloor[] = {31, 63, 159, 191};
constexpr uint8_t kGRoof[] = {248, 249, 252, 253};
// Beyond the rock wall's patterns this takes 123, where left is set but both left diagonals are
// clear. Its mirror image, 222, is in the next list.
constexpr uint8_t kGWallL[] = {107, 111, 123, 235, 239};
constexpr uint8_t kGWallR[] = {214, 215, 222, 246, 247};
// The first four are kROut10's patterns, so growth corners carry the opposite h from rock corners.
// The inner corners below follow the same rule.
constexpr uint8_t kGFl00[] = {11, 15, 43, 47, 155};
constexpr uint8_t kGFl10[] = {22, 23, 62, 150, 151};
constexpr uint8_t kGFl01[] = {104, 105, 124, 232, 233};
constexpr uint8_t kGFl11[] = {208, 212, 217, 240, 244};
constexpr uint8_t kGIn00[] = {254};
constexpr uint8_t kGIn10[] = {251};
constexpr uint8_t kGIn01[] = {223};
constexpr uint8_t kGIn11[] = {127};
constexpr uint8_t kGOut00[] = {27, 59, 139, 143, 171, 175, 187};
constexpr uint8_t kGOut10[] = {30, 54, 55, 158, 182, 183, 190};
constexpr uint8_t kGOut01[] = {108, 109, 120, 121, 125, 236, 237};
constexpr uint8_t kGOut11[] = {209, 213, 216, 220, 221, 241, 245};
constexpr uint8_t kGSt00[] = {75, 79, 83, 91, 97, 203, 207};
constexpr uint8_t kGSt10[] = {78, 86, 87, 94, 118, 119, 196};
constexpr uint8_t kGSt01[] = {106, 110, 114, 122, 234, 238};
constexpr uint8_t kGSt11[] = {134, 202, 210, 211, 218, 242, 243};
constexpr uint8_t kGDiagL[] = {219};
constexpr uint8_t kGDiagR[] = {126};
// This pair differs from top to bottom: 95 lacks both upper diagonals and 250 both lower ones,
// though the rows tell them apart by h.
constexpr uint8_t kGRootL[] = {95};
constexpr uint8_t kGRootR[] = {250};
constexpr uint8_t kGSeed[] = {24, 48, 136};
// Every pattern here has bit 1 (below) set and bit 6 (above) clear.
constexpr uint8_t kGTree[] = {2,   3,   6,   7,   10,  14,  18,  19,  34,  35,  38,  39,  42,  46,
                              51,  58,  130, 131, 135, 146, 147, 154, 163, 166, 167, 170, 178, 186};
// Apart from 26, 142 and 162, these all have bit 6 (above) set.
constexpr uint8_t kGStem[] = {26,  64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  76,  77,
                              80,  81,  82,  84,  85,  88,  89,  90,  92,  93,  96,  98,  99,  100,
                              102, 103, 112, 113, 115, 116, 142, 162, 192, 193, 194, 195, 198, 199,
                              200, 201, 204, 206, 224, 225, 226, 227, 228, 229, 230, 231};
constexpr uint8_t kGBack[] = {0,   1,   4,   5,   8,   9,   12,  13,  16,  17,  20,  21,  25,  28,
                              29,  32,  33,  36,  37,  40,  41,  44,  45,  49,  50,  52,  53,  56,
                              57,  60,  61,  101, 117, 128, 129, 132, 133, 137, 138, 140, 141, 144,
                              145, 148, 149, 152, 153, 156, 157, 160, 161, 164, 165, 168, 169, 172,
                              173, 174, 176, 177, 179, 180, 181, 184, 185, 188, 189, 197, 205};
// A pattern moved to another row must be deleted from its old one, or build_table throws; one
// dropped altogether silently becomes Keep.
constexpr Row kGrowth[] = {
    {O(S::Keep), kG255},
    {O(S::GrFloor), kGFloor},
    {O(S::GrRoof), kGRoof},
    {O(S::GrWall, false), kGWallL},
    {O(S::GrWall, true), kGWallR},
    {O(S::GrFlower, false, false), kGFl00},
    {O(S::GrFlower, true, false), kGFl10},
    {O(S::GrFlower, false, true), kGFl01},
    {O(S::GrFlower, true, true), kGFl11},
    {O(S::GrIn, false, false), kGIn00},
    {O(S::GrIn, true, false), kGIn10},
    {O(S::GrIn, false, true), kGIn01},
    {O(S::GrIn, true, true), kGIn11},
    {O(S::GrOut, false, false), kGOut00},
    {O(S::GrOut, true, false), kGOut10},
    {O(S::GrOut, false, true), kGOut01},
    {O(S::GrOut, true, true), kGOut11},
    {O(S::GrStalk, false, false), kGSt00},
    {O(S::GrStalk, true, false), kGSt10},
    {O(S::GrStalk, false, true), kGSt01},
    {O(S::GrStalk, true, true), kGSt11},
    {O(S::GrDiagonal, false), kGDiagL},
    {O(S::GrDiagonal, true), kGDiagR},
    {O(S::GrRoot, false), kGRootL},
    {O(S::GrRoot, true), kGRootR},
    {O(S::GrSeed), kGSeed},
    {O(S::GrTree), kGTree},
    {O(S::GrStem), kGStem},
    {O(S::Background), kGBack},
};

std::array<Oriented, 256> build_table(Table t) {
    std::array<Oriented, 256> out;
    std::array<bool, 256> seen{};
    // Filling first means that a pattern in no row still has a defined shape.
    out.fill(fallback(t));
    for (const Row& r : rows(t)) {
        for (const uint8_t p : r.patterns) {
            // Without this check a later row would silently override an earlier one. With it, the
            // order of the rows cannot affect the table.
            if (seen[p]) throw Fatal("evolver table lists pattern " + std::to_string(p) + " twice");
            seen[p] = true;
            out[p] = r.to;
        }
    }
    return out;
}

}  // namespace

std::span<const Row> rows(Table t) {
    switch (t) {
        case Table::Rock: return kRock;
        case Table::Build: return kBuild;
        case Table::GrowthPass1: return kGrowth;
    }
    // Reached only by a value outside the enumerators; build_table would then yield nothing but
    // fallback shapes.
    return {};
}

Oriented fallback(Table t) {
    switch (t) {
        case Table::Rock: return O(S::RkBrennic);
        case Table::Build: return O(S::WlBrennic);
        case Table::GrowthPass1: return O(S::Keep);
    }
    return O(S::Keep);
}

const std::array<Oriented, 256>& table(Table t) {
    // If a build throws, its static stays uninitialised and the next call tries again.
    static const std::array<Oriented, 256> rock = build_table(Table::Rock);
    static const std::array<Oriented, 256> build = build_table(Table::Build);
    static const std::array<Oriented, 256> growth = build_table(Table::GrowthPass1);
    switch (t) {
        case Table::Rock: return rock;
        case Table::Build: return build;
        case Table::GrowthPass1: return growth;
    }
    return rock;
}

}  // namespace brennic::evolvers
