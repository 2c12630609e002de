// Lists rooms that the maze really generates, to place hand-made world data at real addresses.
// Usage: find_rooms latin-address...   the room each address names, or "no room"
//        find_rooms --area [x y half-size]   (hexadecimal) every room of that square
// Build: g++ -std=c++20 -I. tools/find_rooms.cpp build-<dir>/libbrennic_world.a build-<dir>/libbrennic_ron.a
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "world/base/address.h"
#include "world/cave/maze.h"

using namespace brennic;

static void show(const RoomInfo& r) {
    int doors = 0;
    for (size_t i = 0; i < 4; ++i)
        if (r.shape.doors[i]) doors |= 8 >> i;
    std::cout << RoomStyle(r.style).to_string() << " seed=" << r.seed << " doors=" << doors << " "
              << r.shape.to_string() << " " << r.address.to_latin() << " ("
              << division_to_string(r.address.division) << ")\n";
}

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) != "--area") {
        for (int i = 1; i < argc; ++i) {
            const auto a = Address::from_latin(argv[i]);
            if (!a) {
                std::cout << argv[i] << ": not an address\n";
                continue;
            }
            const auto r = Maze::locate_path(room_path(*a), a->division);
            if (!r) std::cout << argv[i] << ": no room\n";
            else show(*r);
        }
        return 0;
    }
    const uint32_t cx = argc > 2 ? std::strtoul(argv[2], nullptr, 16) : 0x80000000u;
    const uint32_t cy = argc > 3 ? std::strtoul(argv[3], nullptr, 16) : 0x80000000u;
    const uint32_t half = argc > 4 ? std::strtoul(argv[4], nullptr, 16) : 0x800;
    const Rectangle rect{cx - half, cy - half, 2 * half, 2 * half};
    for (const RoomInfo& r : Maze::list_rooms(rect, Division::Room)) show(r);
    return 0;
}
