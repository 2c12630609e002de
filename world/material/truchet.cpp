/*
 * Loads the Truchet table, checks it and answers lookups of pattern cells. Both ways in, from text
 * and from the asset, pass through check_truchet_table before the table is handed out. The lookups
 * rely on that check: they take remainders by row counts and row lengths, which must not be zero.
 * A pattern number outside the table is allowed and handled at lookup.
 */
#include "world/material/truchet.h"

#include "core/fatal.h"
#include "world/util/asset.h"

namespace brennic {

namespace {

// Checks the limits; returns the reason the table breaks them, or empty.
std::string table_fault(const TruchetTable& table) {
    if (table.size() > kMaxTruchetTranches)
        return "more than " + std::to_string(kMaxTruchetTranches) + " tranches";
    // Stops at the first fault found. A table with no tranches at all passes, and each lookup in
    // it then reads as 0.
    for (size_t t = 0; t < table.size(); ++t) {
        const std::string where = "tranche " + std::to_string(t);
        if (table[t].empty()) return where + " has no pattern";
        for (size_t p = 0; p < table[t].size(); ++p) {
            const std::string pw = where + ", pattern " + std::to_string(p);
            if (table[t][p].empty()) return pw + " has no row";
            for (size_t r = 0; r < table[t][p].size(); ++r)
                if (table[t][p][r].empty()) return pw + ", row " + std::to_string(r) + " is empty";
        }
    }
    return {};
}

}  // namespace

void check_truchet_table(const TruchetTable& table, const std::filesystem::path& path) {
    const std::string fault = table_fault(table);
    if (!fault.empty()) throw Fatal("Could not read " + debug_quote(path.string()) + ": " + fault);
}

TruchetTable truchet_table_from_str(std::string_view text, const std::filesystem::path& path) {
    TruchetTable table;
    try {
        table = ron::from_str<TruchetTable>(text);
    } catch (const ron::Error& e) {
        // Turns the parser's error into Fatal, so that syntax faults and broken limits reach the
        // caller in one form.
        throw Fatal("Could not read " + debug_quote(path.string()) + ": " + e.what());
    }
    check_truchet_table(table, path);
    return table;
}

const TruchetTable& TRUCHET_PATTERNS() {
    // Initialised once, on the first call, even with several threads. If loading throws, the table
    // stays uninitialised and the next call tries again.
    static const TruchetTable table = [] {
        TruchetTable t = load_ron_asset<TruchetTable>("truchet.ron");
        check_truchet_table(t, get_asset_path("truchet.ron"));
        return t;
    }();
    return table;
}

TruchetPattern TruchetPattern::from_tranche(Rng& rng, uint64_t tranche) {
    const TruchetTable& table = TRUCHET_PATTERNS();
    // An unknown tranche counts as zero patterns instead of returning early, so the draw below
    // still happens and the generator stays in step.
    const uint64_t patterns = tranche < table.size() ? table[tranche].size() : 0;
    const uint32_t pattern = rng.below(static_cast<uint32_t>(patterns));
    return TruchetPattern{tranche, pattern};
}

bool TruchetPattern::exists() const {
    const TruchetTable& table = TRUCHET_PATTERNS();
    return tranche < table.size() && pattern < table[tranche].size();
}

uint64_t TruchetPattern::at(uint32_t x, uint32_t y) const {
    const TruchetTable& table = TRUCHET_PATTERNS();
    // Must come before the indexing below, because decoded patterns are not checked against the
    // table.
    if (tranche >= table.size() || pattern >= table[tranche].size()) return 0;
    const TruchetTile& tile = table[tranche][pattern];
    // With three rows, y = 5 reads row 2. Rows may differ in length, so x wraps by the length of
    // the chosen row.
    const TruchetRow& row = tile[y % tile.size()];
    return row[x % row.size()];
}

std::string TruchetPattern::to_string() const {
    return "TruchetPattern(" + std::to_string(tranche) + ", " + std::to_string(pattern) + ")";
}

namespace ron {

TruchetPattern Codec<TruchetPattern>::decode(const Value& v, const Ctx& ctx) {
    if (v.kind() != Value::Kind::Tuple || !(v.text().empty() || v.text() == "TruchetPattern"))
        throw invalid_type(v, "tuple struct TruchetPattern");
    const auto& e = v.elements();
    // Too few and too many elements give different errors; the second points at the first surplus
    // element.
    if (e.size() < 2) throw invalid_length(v, e.size(), "tuple struct TruchetPattern with 2 elements");
    if (e.size() > 2) throw Error(ErrorKind::Syntax, e[2].pos(), "expected `)` after the second element of TruchetPattern");
    return TruchetPattern{ron::decode<uint64_t>(e[0], ctx), ron::decode<uint64_t>(e[1], ctx)};
}

Value Codec<TruchetPattern>::encode(const TruchetPattern& p) {
    return Value::tuple({ron::encode(p.tranche), ron::encode(p.pattern)}, "TruchetPattern");
}

}  // namespace ron
}  // namespace brennic
