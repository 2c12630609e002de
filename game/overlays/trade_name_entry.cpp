/*
 * Lets a character take up a trade by naming it: spawn shows the name panel, listener acts on the
 * submitted text, and new_speciality turns profession and name into the value to store. The
 * listener keeps a strict order: build the speciality, ask leave for the places it may write, save
 * their links, move the home's link, then set the speciality. The saved links undo the move when
 * that last write is refused.
 */
#include "game/overlays/trade_name_entry.h"

#include <array>

#include "core/log.h"
#include "engine/ui/plugin.h"
#include "game/actions/common.h"
#include "game/base/character.h"
#include "game/base/geography.h"
#include "game/chat/chat.h"
#include "game/overlays/entry_player.h"
#include "game/overlays/layout.h"
#include "game/overlays/text.h"
#include "world/geography/lineage_knowledge.h"
#include "world/util/enum_text.h"

namespace brennic::game::name_new_speciality {

namespace {

using Kind = ModalState::Kind;

// The NpcMoved links of the places a link change can touch, to be put back exactly when the
// store refuses the speciality afterwards (one-sided links of hand-written files included).
struct SavedLinks {
    std::vector<std::pair<Address, decltype(Place::links)>> places;

    // Must run before the link changes, as it copies the links as they are now. An address given
    // twice is harmless: both copies are equal.
    SavedLinks(const Geography& geography, std::initializer_list<Address> addresses) {
        for (const Address& a : addresses) places.emplace_back(a, geography.get(a).links);
    }
    void restore(Geography& geography) const {
        for (const auto& [address, links] : places) {
            // Places whose links already match are skipped, so restoring writes only what really
            // changed.
            if (geography.get(address).links == links) continue;
            geography.set(address, [&](Place& p) { p.links = links; });
        }
    }
};

}  // namespace

std::optional<Speciality> new_speciality(Profession profession, const std::string& name, const RoomInfo& room,
                                         const Geography& geography) {
    switch (profession) {
        case Profession::Storyteller: {
            const std::optional<Lineage> lineage = geography.get_lineage(room.address);
            if (!lineage) return std::nullopt;
            Speciality::Storyteller story;
            story.cycle = name;
            // The index depends on both the lineage and the cycle's name, which is why a room
            // without a lineage cannot produce a story.
            story.index = LineageKnowledge::new_story_index(*lineage, geography, name);
            return Speciality(std::move(story));
        }
        case Profession::Architect: {
            Speciality::Architect plan;
            plan.name = name;
            return Speciality(std::move(plan));
        }
        case Profession::Maker: {
            Speciality::Maker craft;
            craft.origin = room.address;
            craft.name = name;
            craft.weight = 0;
            return Speciality(std::move(craft));
        }
        default: return std::nullopt;
    }
}

void spawn(ecs::Ctx& c) {
    const Messages& catalogue = overlays::catalogue_or_stop(c);
    // A trade is taken up in a room, so without one the state closes before any panel is built.
    if (!overlays::player_room(c)) {
        c.set_state(ModalState(Kind::None));
        return;
    }
    Layout layout;
    layout.title = catalogue.get_fixed("title:NameSpeciality").to_string();
    layout.prompt_line = catalogue.get_fixed("prompt:NameSpeciality").with_voice(Voice::of(Voice::Kind::Prompt));
    layout.text_input = "";
    layout.spawn(c.commands(), catalogue, overlays::ui_fonts(c));
}

void listener(ecs::Ctx& c) {
    // Read ahead of the loop, since the profession is carried by the very modal state that each
    // submission asks to replace.
    const Profession profession = c.state<ModalState>().profession;
    for (const auto& submit : c.read<ui::TextInputSubmit>()) {
        // Requested first, so every early exit below still closes the panel.
        c.set_state(ModalState(Kind::None));
        auto player = c.single<const InRoom&, const Character&, ecs::With<PlayerControlled>>();
        if (!player) continue;
        const auto& [in_room, character] = *player;
        if (!in_room.room) continue;
        // Room and home are copied out of the query, so the store writes below do not rely on
        // references into components.
        const RoomInfo room = *in_room.room;
        const Address home = character.home;
        Geography& geography = c.res_mut<GeographyResource>().get();

        // Made before any write, so a name that yields no speciality leaves the links untouched.
        std::optional<Speciality> speciality = new_speciality(profession, submit.value, room, geography);
        if (!speciality) {
            log::warn("Input " + records::quoted(submit.value));
            continue;
        }

        // Every place the change may write is asked first: the home and the room for the link,
        // the home's earlier destination for its link back, and the lineage's home for what it
        // learns. A locked one refuses before anything is written.
        const std::optional<Address> previous = geography.get_link(home, Link::NpcMoved);
        if (!actions::edit_allowed(c, geography, {home, room.address})) continue;
        if (previous && !actions::edit_allowed(c, geography, {*previous})) continue;
        // The lineage's home is asked only when the room has a lineage and the speciality carries
        // expertise; otherwise there is nothing for the lineage to learn.
        if (const std::optional<Lineage> lineage = geography.get_lineage(room.address);
            lineage && speciality->expertise() && !actions::edit_allowed(c, geography, {lineage->address}))
            continue;

        // If home was linked to A and now moves to B, the links of home, B and A can all change,
        // so all three are saved. With no earlier destination, two suffice.
        const SavedLinks saved = previous ? SavedLinks(geography, {home, room.address, *previous})
                                          : SavedLinks(geography, {home, room.address});
        if (!geography.replace_link(home, Link::NpcMoved, room.address).accepted) continue;

        // The speciality is moved away here and must not be used afterwards. The view and the
        // control state change only once the store has accepted it.
        if (geography.set_speciality(room.address, std::move(*speciality))) {
            overlays::centre_view_on(c, room);
            c.set_state(ControlState::Observer);
        } else {
            log::info("Failed to set a new speciality for " + room.to_string());
            saved.restore(geography);
        }
    }
}

void close_without_panel(ecs::Ctx& c) {
    c.set_state(ModalState(Kind::None));
    if (Chat* chat = c.try_res_mut<Chat>()) {
        // A fixed text, shown as it stands.
        chat->messages.push_back(ChatMessage{true, "Nobody here can learn that trade from you.", {},
                                             Voice::of(Voice::Kind::Hint), chat->clock()});
        // The message went straight into the list, so the limit is kept by hand. One was added, so
        // dropping the oldest one is enough: at capacity 3, a fourth message pushes out the first.
        if (chat->messages.size() > chat->capacity) chat->messages.pop_front();
    }
}

}  // namespace brennic::game::name_new_speciality
