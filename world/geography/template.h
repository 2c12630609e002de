#pragma once
// Templates and the expansion of a place's blueprints: a Template element names an architect's
// design, a Clone element copies another place's interior, and a secret interior counts while
// the place's puzzle A is unlocked. Also the searches for one kind of element and the palettes.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "world/base/address.h"
#include "world/cave/palette.h"
#include "world/geography/blueprint.h"
#include "world/geography/script.h"

namespace brennic {

class Geography;
struct SecretRegister;

// The base template table, read from "templates.ron" on first use: name -> architect's place.
const std::unordered_map<std::string, Address>& base_templates();
// The place whose interior stands in for a template that leads to no architect.
const Address& no_source_template();

// The most elements one expansion or search handles: each element of a list it walks, and each it
// copies again from an earlier expansion of the same place. The shipped pools and templates expand
// to fewer than ten; this only stops hand-edited templates or clones that fan out (places each
// cloning the next twice double at every step), so that such a file cannot freeze the game.
inline constexpr size_t kMaxExpandedBlueprints = 10000;

// The expanded blueprints of the place: its secret interior first when unlocked, then its
// interior. Templates and clones are expanded; Script and Description elements are dropped.
// Expansion that would reach a place or design already being expanded stops there (logged), and
// one that reaches kMaxExpandedBlueprints elements stops with what it has (logged).
std::vector<Blueprint> collect_blueprints(const Geography& geography, const Address& address,
                                          const SecretRegister& secrets);
// The same expansion of a given list; `address` is the place whose lineage resolves templates.
std::vector<Blueprint> collect_these_blueprints(const Geography& geography, std::vector<Blueprint> blueprints,
                                                const Address& address, const SecretRegister& secrets);

// The design of the template `name` as seen from the place at `address`: the architect that the
// place's lineage knows for it, else the base table's, else the fallback place's interior.
std::vector<Blueprint> resolve_template(const Geography& geography, const std::string& name, const Address& address);

// Which elements a search takes.
using BlueprintQuery = std::function<bool(const Blueprint&)>;

// The element that the query takes, searching the place's blueprints from the last back
// (secret interior first when unlocked), following templates and clones. Cycles and the budget
// stop a search as they stop a collection.
std::optional<Blueprint> search_blueprints(const Geography& geography, const Address& address,
                                           const SecretRegister& secrets, const BlueprintQuery& query);
std::optional<Blueprint> search_these_blueprints(const Geography& geography, std::vector<Blueprint> blueprints,
                                                 const Address& address, const SecretRegister& secrets,
                                                 const BlueprintQuery& query);

// The queries of the game.
std::optional<ScriptState> get_script_state(const Geography& geography, const Address& address,
                                            const SecretRegister& secrets, const ScriptKey& key);
std::optional<std::unordered_map<std::string, std::string>> search_values(const Geography& geography,
                                                                          const Address& address,
                                                                          const SecretRegister& secrets);
std::optional<std::string> search_description(const Geography& geography, const Address& address,
                                              const SecretRegister& secrets);
// The path data of the room's background.
std::optional<std::string> search_background(const Geography& geography, const Address& address,
                                             const SecretRegister& secrets);
std::optional<std::string> search_template_name(const Geography& geography, const Address& address,
                                                const SecretRegister& secrets);

// The settlement's palette with its colours in an order chosen by the address, and the
// lineage's palette (all hues 0, tones 1 without a lineage).
std::pair<RoomPalette, RoomPalette> get_colours_for(const Geography& geography, const Address& address);

}  // namespace brennic
