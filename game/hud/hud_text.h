#pragma once
// What the heads-up display writes, as plain functions of the values it reads: the health
// numbers and the mood messages, the name, pouch and room lines, the ability cells and the mask
// line. The systems in hud.h only find the values and put these results on screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/player.h"
#include "world/base/ability.h"
#include "world/base/address.h"
#include "world/cave/room.h"

namespace brennic::game::hud {

// A health value as the display shows it: v × 49.5 + 49.5 in single precision, rounded to the
// nearest whole number (ties to even), at least two digits ("00" for -1, "50" for 0, "99" for 1).
std::string health_text(float v);

// The mood message of health value `index` when the value falls below -0.8 in this update: only
// when `previous` was not below -0.8, so each fall speaks once. Indices 0 to 2 have a message
// ("character:Starving", "character:Injured", "character:Miserable"); others never speak.
std::optional<std::string_view> mood_message(size_t index, float v, float previous);

// The name line: the name, or the name, " of " and the lineage's settlement name.
std::string name_line(std::string_view name, const std::optional<std::string>& lineage_settlement);

// The pouch line: "0/<capacity> oz" when empty, else "<weight>/<capacity> oz (<item>)" with "?"
// for an item the player's lineage does not know.
std::string pouch_line(bool empty, uint32_t weight, uint32_t capacity, const std::optional<std::string>& item_name);

// The room information bar's line for a room of `kind` with the store's names of the room and of
// its settlement, and the room's district word in English.
std::string room_line(const RoomStyle& kind, const std::optional<std::string>& room_name,
                      const std::optional<std::string>& settlement_name, std::string_view district_word);

// The hint for standing in a monument room whose settlement nobody has claimed, by who stands
// there; none on the title screen.
std::optional<std::string_view> cenotaph_hint(ControlState control);

// The hint on entering a settlement: the key and its values.
struct Hint {
    std::string_view key;
    std::vector<std::string> values;
    friend bool operator==(const Hint&, const Hint&) = default;
};
// `lineage_address` is the settlement place's lineage, if any; `lineage_name` the store's name for
// it (read only when the lineage is another settlement's).
Hint settlement_hint(std::string_view settlement_name, const Address& settlement,
                     const std::optional<Address>& lineage_address, std::string_view lineage_name);

// One ability slot: the icon cell (32 + the ability's number) and the level mark's cell (0 to 3)
// in the overlays atlas.
struct AbilityCell {
    Ability ability;
    uint32_t icon = 0;
    uint32_t mark = 0;
    friend bool operator==(const AbilityCell&, const AbilityCell&) = default;
};
// The level mark of a level: 3 from 3 up, 2 from 2, 1 from 1, else 0 (also for NaN).
uint32_t level_mark_cell(float level);
// The slots of a set of abilities, in ascending ability number.
std::vector<AbilityCell> ability_cells(const brennic::Abilities& abilities);

// Two 30-bit masks side by side, bit 0 first, in six groups of five letters each followed by a
// space: "B" in both, "C" in the first only, "L" in the second only, "_" in neither.
std::string mask_text(uint32_t first, uint32_t second);

}  // namespace brennic::game::hud
