#pragma once
// Truchet patterns: small tables of tile variant numbers that repeat over the world.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ron/codec.h"
#include "world/util/rng.h"

namespace brennic {

// The truchet table: tranches of patterns of rows of cell values (0 to 7 have drawings).
using TruchetRow = std::vector<uint64_t>;
using TruchetTile = std::vector<TruchetRow>;
using TruchetTranche = std::vector<TruchetTile>;
using TruchetTable = std::vector<TruchetTranche>;

// Room enough for any sane table; materials pack a tranche number into 16 bits.
inline constexpr uint64_t kMaxTruchetTranches = 0xffff;

// One pattern of the truchet table: (tranche, pattern).
struct TruchetPattern {
    uint64_t tranche = 0;
    uint64_t pattern = 0;

    // A random pattern of the tranche; always takes exactly one draw of the generator.
    static TruchetPattern from_tranche(Rng& rng, uint64_t tranche);
    // The pattern's value at world cell (x, y); patterns tile the world from cell (0, 0).
    // A pattern that is not in the table reads as 0.
    uint64_t at(uint32_t x, uint32_t y) const;
    // Whether the shared table holds this pattern.
    bool exists() const;

    std::string to_string() const;  // "TruchetPattern(0, 2)"
    friend bool operator==(const TruchetPattern&, const TruchetPattern&) = default;
};

// The shared truchet table, read from "truchet.ron" on first use.
const TruchetTable& TRUCHET_PATTERNS();

// Reads a truchet table from text; `path` names the file in the messages. Stops the program with
// "Could not read " and the quoted path when the text does not parse or breaks the table's limits
// (no tranche, pattern or row may be empty; at most kMaxTruchetTranches tranches).
TruchetTable truchet_table_from_str(std::string_view text, const std::filesystem::path& path);
// Checks the limits of a table read from `path`, with the message above.
void check_truchet_table(const TruchetTable& table, const std::filesystem::path& path);

namespace ron {
// (0, 2) or TruchetPattern(0, 2).
template <>
struct Codec<TruchetPattern> {
    static TruchetPattern decode(const Value& v, const Ctx& ctx);
    static Value encode(const TruchetPattern& p);
};
}  // namespace ron

}  // namespace brennic
