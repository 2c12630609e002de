/*
 * Carries one picture of the player's room from entering the state to leaving it. begin_visit
 * resets the shared ScreenshotVisit, take_screenshot finds the path in its first update and spawns
 * the request some updates later, and after_taking_screenshot ends the state when that request is
 * gone. Visits without a usable path end through give_up instead. The exit steps bring the
 * interface back and drop a request still waiting.
 */
#include "game/overlays/screenshot.h"

#include <cctype>
#include <filesystem>
#include <vector>

#include "core/log.h"
#include "game/base/location.h"
#include "game/base/modal.h"
#include "game/base/player.h"
#include "game/chat/chat.h"
#include "game/clue/clue.h"
#include "game/hud/hud.h"
#include "game/indicator/indicator.h"
#include "game/overlays/overlays.h"
#include "game/util/util.h"
#include "world/geography/config.h"

namespace brennic::game::screenshot {

namespace {

using Kind = ModalState::Kind;

// A line of our own words in the chat; `vars` go in as plain text, so a path or an OS message
// never reads as markup.
void say(ecs::Ctx& c, std::string_view text, std::vector<std::string> vars = {}) {
    // Without a Chat resource the line is dropped and the caller carries on.
    auto* chat = c.try_res_mut<Chat>();
    if (!chat) return;
    chat->messages.push_back(ChatMessage{true, std::string(text), std::move(vars), Voice::of(Voice::Kind::Hint),
                                         chat->clock()});
    while (chat->messages.size() > chat->capacity) chat->messages.pop_front();
}

// Ends a visit that cannot take its picture: nothing would ever be removed, so the state would
// hold with the interface hidden and the physics clock paused.
void give_up(ecs::Ctx& c, std::string_view line, const std::string& why, std::vector<std::string> vars = {}) {
    // The log gets the exact reason and the chat the broader line: a missing player and a missing
    // room both show kNoRoomLine.
    log::info("No screenshot taken: " + why);
    say(c, line, std::move(vars));
    c.set_state(ModalState(Kind::None));
}

}  // namespace

bool safe_file_stem(std::string_view stem) {
    if (stem.empty() || stem.front() == '-') return false;
    for (const char ch : stem) {
        const auto u = static_cast<unsigned char>(ch);
        // The range test comes first, so isalnum is asked about ASCII only and the locale cannot
        // let other bytes in. "ab-2" passes, "a.b" fails at the dot, and a UTF-8 "é" fails at its
        // first byte, 0xC3.
        if (u >= 0x80 || !(std::isalnum(u) || ch == '-')) return false;
    }
    return true;
}

// Without the reset, `requested` left true by an earlier visit would make take_screenshot return
// at once, and the new visit would never ask for its picture.
void begin_visit(ecs::Ctx& c) { c.res_mut<ScreenshotVisit>() = ScreenshotVisit{}; }

void take_screenshot(ecs::Ctx& c) {
    ScreenshotVisit& visit = c.res_mut<ScreenshotVisit>();
    if (visit.requested) return;  // one picture per visit
    // True in the first update only, which takes the count from 0 to 1. With kSettleUpdates at 10,
    // updates one to nine stop at the check further down and the tenth makes the request.
    if (visit.updates++ == 0) {
        auto player = c.single<const InRoom&, ecs::With<PlayerControlled>>();
        const std::optional<RoomInfo> room = player ? std::get<0>(*player).room : std::nullopt;
        const std::string stem = room ? room->address.to_latin() : std::string();
        std::optional<std::filesystem::path> path;
        if (room && safe_file_stem(stem)) path = Config::get_screenshot_path(room->address);
        if (!path) {
            // Marks the visit as done, so a further update in this state cannot count on towards a
            // request that has no path. The tests below follow the order of the lookup, which
            // leaves the folder as the reason only when player, room and name were all fine.
            visit.requested = true;
            if (!player) return give_up(c, kNoRoomLine, "there is not exactly one player");
            if (!room) return give_up(c, kNoRoomLine, "the player is in no room");
            if (!safe_file_stem(stem)) return give_up(c, kBadNameLine, "unusable file name " + stem, {stem});
            return give_up(c, kNoFolderLine, "there is no local data folder");
        }
        visit.path = std::move(path);
        log::debug("Taking screenshot of " + stem);
    }
    if (visit.updates < kSettleUpdates) return;
    visit.requested = true;
    // The path is set by now: a first update that found none marked the visit as requested, and
    // later ones return at the top.
    c.commands().spawn(render::Screenshot{*visit.path}, PlaceScreenshot{}).observe<render::ScreenshotSaved>(
        on_saved, "screenshot::on_saved");
}

void after_taking_screenshot(ecs::Ctx& c) {
    if (!c.removed<render::Screenshot>().empty()) c.set_state(ModalState(Kind::None));
}

void withdraw_requests(ecs::Ctx& c) {
    // The PlaceScreenshot filter spares screenshot requests made elsewhere.
    c.query<ecs::Entity, ecs::With<render::Screenshot>, ecs::With<PlaceScreenshot>>().each([&](ecs::Entity e) {
        log::debug("Screenshot request withdrawn: the state was left before a frame was drawn");
        c.commands().entity(e).despawn();
    });
}

void on_saved(ecs::Ctx& c, const render::ScreenshotSaved& saved, ecs::Entity) {
    // Neither outcome touches the state here; after_taking_screenshot ends it once the request is
    // removed.
    if (saved.ok()) return;
    log::warn("Could not save screenshot " + saved.path.string() + ": " + saved.error);
    say(c, kFailedLine, {saved.error});
}

void add_steps(ecs::App& app) {
    app.add_plugin(render::ScreenshotPlugin{});
    app.init_resource<ScreenshotVisit>();
    const ModalState shot(Kind::TakeScreenshot);
    // The old panel's removal on entering is registered with every other panel's.
    app.on_enter(shot, hide<ChatTracking>, "hide ChatTracking");
    app.on_enter(shot, hide<ClueRoot>, "hide ClueRoot");
    app.on_enter(shot, hide<Hud>, "hide Hud");
    app.on_enter(shot, hide<PlayerControlled>, "hide PlayerControlled");
    app.on_enter(shot, hide<Indicator>, "hide Indicator");
    app.on_enter(shot, show<AddressTracking>, "show AddressTracking");
    app.on_enter(shot, begin_visit, "screenshot::begin_visit");
    overlays::add_listener(app, shot, take_screenshot, "take_screenshot");
    overlays::add_listener(app, shot, after_taking_screenshot, "after_taking_screenshot");
    // These mirror the enter steps: a part hidden there without its show here would stay out of
    // sight after the visit. AddressTracking goes the other way, shown for the picture and hidden
    // again afterwards.
    app.on_exit(shot, show<ChatTracking>, "show ChatTracking");
    app.on_exit(shot, show<ClueRoot>, "show ClueRoot");
    app.on_exit(shot, show<Hud>, "show Hud");
    app.on_exit(shot, show<PlayerControlled>, "show PlayerControlled");
    app.on_exit(shot, show<Indicator>, "show Indicator");
    app.on_exit(shot, hide<AddressTracking>, "hide AddressTracking");
    app.on_exit(shot, withdraw_requests, "screenshot::withdraw_requests");
}

}  // namespace brennic::game::screenshot
