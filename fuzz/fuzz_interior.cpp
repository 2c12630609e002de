// Room layouts come from the user's hand-editable world tree: whatever designs and blueprints it
// holds, laying out an interior and writing it into a cave must neither crash nor hang, and must
// leave no unresolved clone behind.
//
// The first byte picks the input's form: with its top bit set the rest is RON text read as a list
// of blueprints (as a world file would hold); otherwise the bytes drive a generator of rooms,
// blueprints and design rows.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"
#include "ron/codec.h"
#include "ron/error.h"
#include "world/cave/maze.h"
#include "world/generator/build_maze.h"
#include "world/generator/interior.h"
#include "world/geography/geography.h"
#include "world/geography/secret_register.h"

using namespace brennic;

namespace {

// Real rooms of a settlement, for links that the item and inhabitant keys follow.
const std::vector<RoomInfo>& sample_rooms() {
    // Built once and kept for the whole process, so inputs share the same rooms and references to
    // the list stay valid.
    static const std::vector<RoomInfo> rooms =
        Maze::list_rooms(Rectangle{0xe7521508, 0x47f42e78, 0x400, 0x200}, Division::Room);
    return rooms;
}

const InteriorPalette kPalette = {CellColour::Custom(0, 0.25f),  CellColour::Custom(30, 0.5f),
                                  CellColour::Custom(60, 0.75f), CellColour::Custom(90, 0.25f),
                                  CellColour::Custom(120, 0.5f), CellColour::Custom(150, 0.75f)};

uint32_t some_u32(FuzzedDataProvider& in) {
    // Mostly small values, now and then anything.
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 200) : in.ConsumeIntegral<uint32_t>();
}

int32_t some_i32(FuzzedDataProvider& in) {
    // The small range reaches below zero so that negative offsets come up often.
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-50, 200) : in.ConsumeIntegral<int32_t>();
}

BuildAlign some_align(FuzzedDataProvider& in) {
    // The kind is cast from a plain number, so this range has to be kept in step with
    // BuildAlign::Kind.
    return BuildAlign{static_cast<BuildAlign::Kind>(in.ConsumeIntegralInRange<int>(0, 4)), some_i32(in)};
}

char32_t some_char(FuzzedDataProvider& in) {
    static constexpr char32_t kChars[] = {U' ', U'_', U'!', U'*', U'i', U'n', U's', U'+', U'-', U':', U'(', U')',
                                          U'?', U'B', U'C', U'S', U'#', U'=', U'0', U'1', U'9', U'a', U'z', U'A',
                                          U'Z', U'%', U'.', U'|', U'x', U'O', U'\u00d8', U'\u2190'};
    // One draw in sixteen can be any value up to 0x10ffff, surrogates included; the others come
    // from the short list, so they more often form keys with a meaning.
    if (in.ConsumeIntegralInRange<int>(0, 15) == 0) return in.ConsumeIntegralInRange<char32_t>(0, 0x10ffff);
    return kChars[in.ConsumeIntegralInRange<size_t>(0, std::size(kChars) - 1)];
}

BuildKey some_key(FuzzedDataProvider& in) {
    static constexpr char32_t kColours[] = {U',', U'.', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h',
                                            U'i', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I'};
    const char32_t a = some_char(in), b = some_char(in);
    return BuildKey::make(a, b, kColours[in.ConsumeIntegralInRange<size_t>(0, std::size(kColours) - 1)]);
}

Blueprint some_blueprint(FuzzedDataProvider& in) {
    using K = Blueprint::Kind;
    // Fills in the fields that the sized blueprints share, size and both alignments, whatever the
    // concrete type, and wraps the result.
    auto shape = [&](auto s) {
        s.size = {some_u32(in), some_u32(in)};
        s.x = some_align(in);
        s.y = some_align(in);
        return Blueprint(s);
    };
    // The range 0 to 18 covers the nineteen cases below; a new kind needs both a case and a larger
    // upper bound to be generated.
    switch (static_cast<K>(in.ConsumeIntegralInRange<int>(0, 18))) {
        case K::Rock: return Blueprint::Rock{};
        case K::Empty: return Blueprint::Empty{};
        case K::PartEnclosed: return shape(Blueprint::PartEnclosed{});
        case K::Domed: return Blueprint::Domed{{some_u32(in), some_u32(in)}};
        case K::Doors: return Blueprint::Doors{};
        case K::Passages: return Blueprint::Passages{};
        case K::FullWidthPassages: return Blueprint::FullWidthPassages{};
        case K::Floored: return shape(Blueprint::Floored{});
        case K::Roofed: return shape(Blueprint::Roofed{});
        case K::Walled: return shape(Blueprint::Walled{});
        case K::Enclosed: return shape(Blueprint::Enclosed{});
        case K::Grove: return Blueprint::Grove{};
        case K::Template: return Blueprint::Template{in.ConsumeRandomLengthString(8), some_align(in), some_align(in)};
        case K::Clone: return Blueprint::Clone{Address::root(), some_align(in), some_align(in)};
        case K::Design: {
            Blueprint::Design d;
            // Each row draws its own length, so designs come out ragged, with empty rows, or with
            // no rows at all.
            const int rows = in.ConsumeIntegralInRange<int>(0, 12);
            for (int i = 0; i < rows; ++i) {
                Row row;
                const int keys = in.ConsumeIntegralInRange<int>(0, 24);
                for (int j = 0; j < keys; ++j) row.keys.push_back(some_key(in));
                d.tiles.push_back(std::move(row));
            }
            d.x = some_align(in);
            d.y = some_align(in);
            return d;
        }
        case K::SvgBackground: return Blueprint::SvgBackground{"M0 0", some_align(in), some_align(in)};
        case K::Values: return Blueprint::Values{};
        case K::Script: return Blueprint::Description{"script"};
        case K::Description: return Blueprint::Description{"text"};
    }
    return Blueprint::Rock{};
}

RoomInfo some_room(FuzzedDataProvider& in) {
    // Rooms as the maze makes them have room for a passage to every door: at least 8 high.
    const uint32_t w = in.ConsumeIntegralInRange<uint32_t>(1, 160);
    const uint32_t h = in.ConsumeIntegralInRange<uint32_t>(8, 160);
    // The origin lies far from both ends of the 32-bit range, so adding a width or height of up to
    // 160 cannot wrap.
    const Rectangle r{0x40000000 + in.ConsumeIntegralInRange<uint32_t>(0, 64), 0x40000100, w, h};
    RoomShape::Doors doors{};
    const unsigned bits = in.ConsumeIntegralInRange<unsigned>(0, 15);
    // Below 8 the subtraction in the next range would wrap around. With w = 10 the offset is 0 to
    // 2, so a 7 wide door ends at 9 at the latest, inside the wall. Top and bottom share hx and so
    // face each other.
    if (w >= 8) {
        const uint32_t hx = r.x + in.ConsumeIntegralInRange<uint32_t>(0, w - 8);
        if (bits & 8) doors[RoomShape::Top] = Rectangle{hx, r.y + h, 7, 0};
        if (bits & 2) doors[RoomShape::Bottom] = Rectangle{hx, r.y, 7, 0};
    }
    // Side doors span heights 2 to 6 above the room's base, which fits even the lowest room of 8.
    if (bits & 4) doors[RoomShape::Right] = Rectangle{r.x + w, r.y + 2, 0, 4};
    if (bits & 1) doors[RoomShape::Left] = Rectangle{r.x, r.y + 2, 0, 4};
    // try_make can refuse a combination of doors; the room returned below then has the same
    // rectangle and no doors.
    const std::optional<RoomShape> shape = RoomShape::try_make(r, doors);
    RoomStyle style = static_cast<RoomStyle::Kind>(in.ConsumeIntegralInRange<int>(5, 13));
    // Relic and Item are built again through their own functions because they carry a number that
    // the bare kind does not supply.
    if (style.kind == RoomStyle::Kind::Relic) style = RoomStyle::relic(in.ConsumeIntegralInRange<uint64_t>(0, 1));
    if (style.kind == RoomStyle::Kind::Item) style = RoomStyle::item(in.ConsumeIntegralInRange<uint64_t>(0, 1));
    const std::vector<RoomInfo>& rooms = sample_rooms();
    // The rectangle is invented but the address is that of a real room.
    const Address address = rooms[in.ConsumeIntegralInRange<size_t>(0, rooms.size() - 1)].address;
    return RoomInfo{style, shape ? *shape : RoomShape{{}, r}, address, in.ConsumeIntegral<uint32_t>()};
}

// Checks what must hold after a layout: the grid covers exactly the room, no clone cell is left,
// and an inhabitant, if there is one, stands inside. Aborting is what makes the fuzzer record the
// input as a failure.
void check(const Interior& interior, const RoomInfo& room) {
    if (interior.grid.rect() != room.shape.rect) std::abort();
    for (const Cell& c : interior.grid)
        if (c.is(Cell::Kind::Clone) || c.is(Cell::Kind::CloneOpposite)) std::abort();
    if (interior.npc && !room.shape.rect.contains(interior.npc->first, interior.npc->second)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The pools, templates and materials are read from the source tree's assets.
    setenv("BRENNIC_ASSET_ROOT", BRENNIC_SOURCE_DIR, 0);
    log::init(log::Level::Off, "off");
    (void)sample_rooms();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider in(data + 1, size - 1);
    std::vector<Blueprint> blueprints;
    if (data[0] & 0x80) {
        // Text that does not parse is an ordinary outcome and ends the run; an exception of
        // another type still escapes and counts as a crash.
        try {
            blueprints = ron::from_str<std::vector<Blueprint>>(in.ConsumeRemainingBytesAsString());
        } catch (const ron::Error&) {
            return 0;
        }
        // The rest of the room comes from the text's own bytes.
        FuzzedDataProvider again(data, size);
        // The parser has used up the first provider, so a second one reads the same bytes again,
        // this time including the form byte.
        const RoomInfo room = some_room(again);
        const Interior interior =
            Interior::make(again.ConsumeIntegral<uint32_t>(), room, blueprints, kPalette, std::nullopt, std::nullopt, {});
        check(interior, room);
        return 0;
    }

    const RoomInfo room = some_room(in);
    // The order of the draws from here on is part of the input format: moving one changes what
    // every saved input stands for.
    const uint32_t seed = in.ConsumeIntegral<uint32_t>();
    std::optional<Speciality> speciality;
    // Zero falls to the default and leaves the room without a speciality.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 1: speciality = Speciality::Botanist{{}, {}, Species{in.ConsumeIntegral<uint32_t>()}, {}}; break;
        case 2: speciality = Speciality::Zoologist{{}, {}, Species{in.ConsumeIntegral<uint32_t>()}}; break;
        case 3: speciality = Speciality::Trader{}; break;
        default: break;
    }
    Links links;
    const std::vector<RoomInfo>& rooms = sample_rooms();
    if (in.ConsumeBool()) links[Link::NpcMoved] = rooms[in.ConsumeIntegralInRange<size_t>(0, rooms.size() - 1)].address;
    if (in.ConsumeBool()) links[Link::ItemMoved] = rooms[in.ConsumeIntegralInRange<size_t>(0, rooms.size() - 1)].address;
    std::optional<Lineage> lineage;
    if (in.ConsumeBool()) lineage = Lineage{rooms.front().address};
    const int count = in.ConsumeIntegralInRange<int>(0, 12);
    // An exhausted provider keeps returning the lowest value of each range, so stopping early
    // avoids padding the list with identical blueprints.
    for (int i = 0; i < count && in.remaining_bytes() > 0; ++i) blueprints.push_back(some_blueprint(in));

    // One bit chooses between two routes to the same blueprints: through the stored place into a
    // cave grid, or straight into an interior.
    if (in.ConsumeBool()) {
        // Through the world store and into a working grid that overlaps part of the room.
        Geography places;
        places.set(room.address, [&](Place& p) {
            p.interior = blueprints;
            p.speciality = speciality;
            p.links = links;
        });
        const Rectangle& r = room.shape.rect;
        // The 44 by 44 window starts somewhere between the room's left and right edges, so the
        // room is usually cut: one 100 wide with an offset of 30 shows only its columns 30 to 73.
        // Building must cope with cells that fall outside the grid.
        const Rectangle work{r.x + in.ConsumeIntegralInRange<uint32_t>(0, r.w), r.y, 44, 44};
        CellGrid grid(Grid<Cell>::make(work, [](uint32_t, uint32_t) { return Cell::Cavern(); }));
        const SecretRegister secrets;
        maze_cells::build_room(grid, seed, room, places, secrets);
        // Here Retain cells must be gone as well, since the grid began as solid Cavern and the
        // room has been written over it.
        for (const Cell& c : grid)
            if (c.is(Cell::Kind::Retain) || c.is(Cell::Kind::Clone) || c.is(Cell::Kind::CloneOpposite)) std::abort();
        return 0;
    }
    // The direct route is the one that passes the lineage. The blueprints can be moved because
    // nothing reads them afterwards.
    check(Interior::make(seed, room, std::move(blueprints), kPalette, lineage, speciality, links), room);
    return 0;
}
