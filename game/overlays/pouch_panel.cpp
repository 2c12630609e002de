/*
 * Builds two read-only panels, one for what the player carries and one for what has been learnt.
 * In both, a lines function turns plain data into markup without touching the app, spawn puts the
 * result into a Layout, and the listener waits for a key that closes the panel. Item names in both
 * come from LineageKnowledge, so the same object can read differently depending on the lineage
 * that is asked.
 */
#include "game/overlays/pouch_panel.h"

#include <algorithm>
#include <string>

#include "core/fatal.h"
#include "game/base/character.h"
#include "game/base/config.h"
#include "game/base/geography.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/overlays/entry_player.h"
#include "game/overlays/input.h"
#include "game/overlays/layout.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "world/geography/lineage_knowledge.h"

namespace brennic::game {

namespace {

// Starts with a no-break space, so a line break never parts the number from its unit.
constexpr std::string_view kOunces = "\u00a0oz";

using overlays::catalogue_or_stop;

// Apps built without a world store (some tests) see one that holds nothing.
const Geography& geography_of(ecs::Ctx& c) {
    static const Geography kEmpty;
    const auto* geography = c.try_res<GeographyResource>();
    return geography ? geography->get() : kEmpty;
}

// Only requests None; the panel itself is removed by the step registered for entering that state.
void close_on_keys(ecs::Ctx& c) {
    const overlays::PlayerInput* input = overlays::player_input(c);
    if (!input) return;
    using K = PlayerAction::Kind;
    if (overlays::pressed(*input, K::Activate) || overlays::pressed(*input, K::Escape) ||
        overlays::pressed(*input, K::Examine))
        c.set_state(ModalState(ModalState::Kind::None));
}

}  // namespace

namespace examine_pouch {

// The two lists must stay equally long and in the same order, because Layout pairs them row by
// row: each pouch entry adds one item and one weight, and the total adds one more to both. Entries
// are walked backwards, so the last one in the pouch is shown first.
std::pair<std::vector<Markup>, std::vector<Markup>> lines(const Pouch& pouch, const std::optional<Lineage>& lineage,
                                                          const Geography& geography) {
    std::vector<Markup> items;
    std::vector<Markup> weights;
    const Voice character = Voice::of(Voice::Kind::Character);
    const auto& entries = pouch.contents();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        std::optional<Speciality> known;
        // Without a lineage nothing is looked up, and every entry reads "unknown item". An object
        // that is known but has no name reads "unnamed item" instead and can still show its lore.
        if (lineage) known = LineageKnowledge::object_knowledge(*lineage, it->expertise, geography);
        std::string text = std::to_string(it->count) + " × ";
        std::optional<std::string> lore;
        if (!known) {
            text += "unknown item\n";
        } else {
            text += known->name().value_or("unnamed item") + "\n";
            lore = known->lore();
        }
        // Names and lore are stored texts, so they go in as plain markup and any markup signs in
        // them are shown as they stand.
        Markup item = Markup::plain(std::move(text)).with_voice(character);
        if (lore) item += Markup::plain(*lore).with_voice(Voice::of(Voice::Kind::Prompt));
        items.push_back(std::move(item));
        // The row shows the weight of the whole stack: 3 pieces of weight 4 give "12 oz".
        const uint32_t weight = it->weight * static_cast<uint32_t>(it->count);  // wraps, as the total does
        weights.push_back(Markup::plain(std::to_string(weight) + std::string(kOunces) + "\n").with_voice(character));
    }
    const Voice interested = Voice::of(Voice::Kind::CharacterInterested);
    items.push_back(Markup::plain("Total").with_voice(interested));
    weights.push_back(Markup::plain(std::to_string(pouch.weight()) + std::string(kOunces)).with_voice(interested));
    return {std::move(items), std::move(weights)};
}

void spawn(ecs::Ctx& c) {
    const Messages& catalogue = catalogue_or_stop(c);
    auto player = c.single<const HasPouch&, const Named&, ecs::With<PlayerControlled>>();
    if (!player) return;  // the panel's keys or the player's escape still close the state
    auto [items, weights] =
        lines(std::get<0>(*player).pouch, std::get<1>(*player).lineage, geography_of(c));
    Layout layout;
    // Layout takes the title as a bare string and gives it the Title voice itself.
    layout.title = catalogue.get_fixed("title:ExaminePouch").to_string();
    layout.first_column = std::move(items);
    layout.second_column = std::move(weights);
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) { close_on_keys(c); }

}  // namespace examine_pouch

namespace browse_knowledge {

// Gives one flat column: a heading for each profession, followed by a line for each expertise
// known in it.
std::vector<Markup> lines(const Messages& catalogue, const KnowledgeRegister& knowledge, const Geography& geography) {
    std::vector<Markup> out;
    // Counting through the enum keeps the headings in a fixed order and also reaches professions
    // the register lacks, which are asked for with a count of 0.
    for (int p = 0; p < kProfessionCount; ++p) {
        const auto profession = static_cast<Profession>(p);
        const auto found = knowledge.professions.find(profession);
        const size_t count = found == knowledge.professions.end() ? 0 : found->second.size();
        std::optional<Markup> level = catalogue.get_profession_level(profession, count);
        // A profession without a level text is dropped whole, its expertise lines included.
        if (!level) continue;
        // The count is of expertises, not of their sources: two expertises, one of them learnt
        // from three lineages, give "2".
        out.push_back(level->with_values({{"XP", std::to_string(count)}}));
        if (found == knowledge.professions.end()) continue;
        for (const auto& [expertise, sources] : found->second) {
            std::vector<std::pair<std::string, std::string>> pairs;
            for (const auto& [lineage, address] : sources) {
                std::optional<Speciality> known = LineageKnowledge::object_knowledge(lineage, expertise, geography);
                // Sources whose object is unknown or nameless are passed over, so they do not
                // count when the form of the line is chosen below.
                if (!known) continue;
                std::optional<std::string> name = known->name();
                if (!name) continue;
                pairs.emplace_back(*name, LineageKnowledge::get_name(lineage, geography));
            }
            std::string line;
            // A single name stands alone, while several are each followed by their lineage, as in
            // "A (X) / B (Y)". The lineage is given even when the names are equal.
            if (pairs.size() == 1) {
                line = pairs[0].first;
            } else {
                // Lineages come unordered from the register; sorted, the line reads the same each time.
                std::sort(pairs.begin(), pairs.end());
                for (size_t i = 0; i < pairs.size(); ++i) {
                    if (i) line += " / ";
                    line += pairs[i].first + " (" + pairs[i].second + ")";
                }
            }
            out.push_back(Markup::plain(std::move(line)));
        }
    }
    return out;
}

// Needs no player, unlike the pouch panel. Without a configuration it works from an empty
// register, so the panel still opens, with headings only.
void spawn(ecs::Ctx& c) {
    const Messages& catalogue = catalogue_or_stop(c);
    Layout layout;
    layout.title = catalogue.get_fixed("title:BrowseKnowledge").to_string();
    static const KnowledgeRegister kNothingKnown;
    const auto* config = c.try_res<ConfigResource>();
    layout.first_column = lines(catalogue, config ? config->config.knowledge : kNothingKnown, geography_of(c));
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) { close_on_keys(c); }

}  // namespace browse_knowledge

}  // namespace brennic::game
