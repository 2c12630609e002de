#pragma once
// Items that room interiors place, grouped in numbered tranches; each drawn by one sprite.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ron/codec.h"

namespace brennic {

// An item, identified by the index of its sprite.
struct Item {
    uint64_t sprite_index = 0;

    // The item at position n mod (tranche length) of the tranche. A tranche beyond the table
    // gives Item(0).
    static Item from_tranche(uint64_t tranche, uint32_t n);

    std::string to_string() const;  // "Item(12)"
    friend bool operator==(const Item&, const Item&) = default;
    friend auto operator<=>(const Item&, const Item&) = default;
};

struct ItemHash {
    size_t operator()(const Item& i) const noexcept { return std::hash<uint64_t>{}(i.sprite_index); }
};

// One row of "items.ron".
struct ItemData {
    std::string name;
    uint64_t sprite_index = 0;
};

// The item table: per tranche its items in file order, and for each item its tranche and sprite
// (the last occurrence in file order wins).
struct ItemRegister {
    std::vector<std::vector<Item>> tranches;
    std::unordered_map<Item, std::pair<uint64_t, uint64_t>, ItemHash> lookup;

    static ItemRegister from_data(const std::vector<std::vector<ItemData>>& data);
};

// The shared item table, read from "items.ron" on first use.
const ItemRegister& ITEMS();

// Reads an item table from text; `path` names the file in the messages. Stops the program with
// "Could not read " and the quoted path when the text does not parse or a tranche is empty.
ItemRegister items_from_str(std::string_view text, const std::filesystem::path& path);

namespace ron {
template <>
struct Codec<ItemData> {
    static ItemData decode(const Value& v, const Ctx& ctx);
    static Value encode(const ItemData& d);
};
}  // namespace ron

}  // namespace brennic
