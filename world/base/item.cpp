/*
 * Loads the table of items by tranche and picks items from it. Text is parsed into rows, checked
 * for empty tranches and then turned into a register, whether it comes from the shared asset or
 * from a caller's string. Item::from_tranche reads the shared register, so its first use may load
 * the asset and fail with Fatal.
 */
#include "world/base/item.h"

#include "core/fatal.h"
#include "world/util/asset.h"

namespace brennic {

namespace {
void check_tranches(const std::vector<std::vector<ItemData>>& data, const std::filesystem::path& path) {
    for (size_t t = 0; t < data.size(); ++t)
        if (data[t].empty())
            throw Fatal("Could not read " + debug_quote(path.string()) + ": tranche " + std::to_string(t) +
                        " has no item");
}
}  // namespace

std::string Item::to_string() const { return "Item(" + std::to_string(sprite_index) + ")"; }

ItemRegister ItemRegister::from_data(const std::vector<std::vector<ItemData>>& data) {
    ItemRegister reg;
    for (size_t t = 0; t < data.size(); ++t) {
        std::vector<Item> items;
        items.reserve(data[t].size());
        for (const ItemData& row : data[t]) {
            const Item item{row.sprite_index};
            // Assignment overwrites: an item in tranches 0 and 2 is looked up as 2, yet stays
            // listed in both.
            reg.lookup[item] = {t, row.sprite_index};
            items.push_back(item);
        }
        reg.tranches.push_back(std::move(items));
    }
    return reg;
}

ItemRegister items_from_str(std::string_view text, const std::filesystem::path& path) {
    std::vector<std::vector<ItemData>> data;
    try {
        data = ron::from_str<std::vector<std::vector<ItemData>>>(text);
    } catch (const ron::Error& e) {
        // Parse errors are rethrown as Fatal so that both kinds of failure name the source.
        throw Fatal("Could not read " + debug_quote(path.string()) + ": " + e.what());
    }
    check_tranches(data, path);
    return ItemRegister::from_data(data);
}

const ItemRegister& ITEMS() {
    // Initialised once, even with several threads calling; if loading throws, the next call tries
    // again. The register is never changed afterwards, so references to it stay valid.
    static const ItemRegister reg = [] {
        const auto data = load_ron_asset<std::vector<std::vector<ItemData>>>("items.ron");
        check_tranches(data, get_asset_path("items.ron"));
        return ItemRegister::from_data(data);
    }();
    return reg;
}

Item Item::from_tranche(uint64_t tranche, uint32_t n) {
    const ItemRegister& reg = ITEMS();
    if (tranche >= reg.tranches.size()) return Item{};
    const std::vector<Item>& items = reg.tranches[tranche];
    const uint32_t len = static_cast<uint32_t>(items.size());
    if (len == 0) return Item{};
    // Any n is accepted: with 5 items, 12 picks index 2. The length test above keeps the remainder
    // from dividing by zero.
    return items[n % len];
}

namespace ron {

ItemData Codec<ItemData>::decode(const Value& v, const Ctx& ctx) {
    RecordReader r(v, ctx, "ItemData");
    ItemData d;
    d.name = r.required<std::string>("name");
    d.sprite_index = r.required<uint64_t>("sprite_index");
    return d;
}

Value Codec<ItemData>::encode(const ItemData& d) {
    // The field names must match those decode asks for, or written rows cannot be read back.
    return RecordWriter().field("name", d.name).field("sprite_index", d.sprite_index).finish();
}

}  // namespace ron
}  // namespace brennic
