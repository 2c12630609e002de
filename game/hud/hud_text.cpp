/*
 * Turns plain values into the strings, chat keys and atlas cells of the display. The functions
 * keep no state and do not touch the world, so the same input gives the same result; the caller
 * supplies what must be remembered, such as the previous health value.
 */
#include "game/hud/hud_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brennic::game::hud {

std::string health_text(float v) {
    // Maps -1 to 0 and 1 to 99. Values outside that range are not clamped: -1.1 gives "-5".
    const float shown = v * 49.5f + 49.5f;
    // Spelled out here because printf's own spelling of NaN and infinity differs between
    // platforms.
    if (std::isnan(shown)) return "NaN";
    if (std::isinf(shown)) return shown > 0 ? "inf" : "-inf";
    // printf rounds an exact half to the even neighbour, as the display wants.
    char buf[64];
    // The longest finite float has 39 digits, which fits the buffer with its sign. For -0.9 the
    // sum is 4.95, shown as "05".
    std::snprintf(buf, sizeof buf, "%02.0f", double(shown));
    return buf;
}

std::optional<std::string_view> mood_message(size_t index, float v, float previous) {
    // A NaN makes both comparisons false: no message.
    if (!(v < -0.8f) || previous < -0.8f || std::isnan(previous)) return std::nullopt;
    // Reached only on a fresh fall; exactly -0.8 does not count as below.
    switch (index) {
        case 0: return "character:Starving";
        case 1: return "character:Injured";
        case 2: return "character:Miserable";
        default: return std::nullopt;
    }
}

std::string name_line(std::string_view name, const std::optional<std::string>& lineage_settlement) {
    std::string line(name);
    if (lineage_settlement) line += " of " + *lineage_settlement;
    return line;
}

std::string pouch_line(bool empty, uint32_t weight, uint32_t capacity, const std::optional<std::string>& item_name) {
    if (empty) return "0/" + std::to_string(capacity) + " oz";
    return std::to_string(weight) + "/" + std::to_string(capacity) + " oz (" + item_name.value_or("?") + ")";
}

std::string room_line(const RoomStyle& kind, const std::optional<std::string>& room_name,
                      const std::optional<std::string>& settlement_name, std::string_view district_word) {
    // Built first because four of the six results end in it.
    const std::string district = std::string(district_word) + " District";
    // Grove and monument are settled before the names are looked at: a grove ignores both names, a
    // monument uses the room's alone.
    if (kind.kind == RoomStyle::Kind::Grove) return "Sacred Grove, " + district;
    if (kind.kind == RoomStyle::Kind::Monument)
        return (room_name ? *room_name + " Cenotaph, " : std::string("Unknown Cenotaph, ")) + district;
    if (room_name && settlement_name) return *room_name + ", " + *settlement_name;
    if (room_name) return *room_name + ", " + district;
    if (settlement_name) return *settlement_name + ", " + district;
    // An ordinary room with neither name gives an empty line, which clears the one shown before.
    return {};
}

std::optional<std::string_view> cenotaph_hint(ControlState control) {
    switch (control) {
        case ControlState::Observer: return "hint:ObserverAtUnknownCenotaph";
        case ControlState::Character: return "hint:CharacterAtUnknownCenotaph";
        case ControlState::None: return std::nullopt;
    }
    return std::nullopt;
}

Hint settlement_hint(std::string_view settlement_name, const Address& settlement,
                     const std::optional<Address>& lineage_address, std::string_view lineage_name) {
    const std::string name(settlement_name);
    // Must precede the comparison, which dereferences the address.
    if (!lineage_address) return {"hint:EnteredUnknownSettlement", {name}};
    if (*lineage_address == settlement) return {"hint:EnteredLineageSettlement", {name}};
    return {"hint:EnteredClaimedSettlement", {name, std::string(lineage_name)}};
}

uint32_t level_mark_cell(float level) {
    // Tested from the top down, so 2.5 stops at 2.
    if (level >= 3.0f) return 3;
    if (level >= 2.0f) return 2;
    if (level >= 1.0f) return 1;
    return 0;
}

std::vector<AbilityCell> ability_cells(const brennic::Abilities& abilities) {
    std::vector<AbilityCell> cells;
    cells.reserve(abilities.size());
    for (const auto& [ability, level] : abilities)
        cells.push_back({ability, 32u + static_cast<uint32_t>(ability), level_mark_cell(level)});
    // Makes the slot order independent of the order in which the container yields its abilities.
    std::sort(cells.begin(), cells.end(), [](const AbilityCell& a, const AbilityCell& b) {
        return static_cast<uint32_t>(a.ability) < static_cast<uint32_t>(b.ability);
    });
    return cells;
}

std::string mask_text(uint32_t first, uint32_t second) {
    std::string text;
    // 30 letters and 6 spaces.
    text.reserve(36);
    for (uint32_t i = 0; i < 30; ++i) {
        // Bits 30 and 31 are ignored.
        const bool a = (first >> i) & 1u, b = (second >> i) & 1u;
        text += a && b ? 'B' : a ? 'C' : b ? 'L' : '_';
        // True for i = 4, 9, up to 29, so the text also ends in a space.
        if (i % 5 == 4) text += ' ';
    }
    return text;
}

}  // namespace brennic::game::hud
