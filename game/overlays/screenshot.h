#pragma once
// The screenshot state: while ModalState is TakeScreenshot the interface hides (chat, clue book,
// heads-up display, the player's body, the indicators) and the address line shows, and one
// picture of the window is saved as "<Latin address of the player's room>.png" in the
// "brennic-0" folder of the local data directory. The state leaves (requests None) once the
// request has been answered, saved or failed; it also leaves at once, with a chat line, when no
// picture can be asked for (no player, no room, no data folder, an unusable name).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/app.h"
#include "engine/ecs/system.h"
#include "engine/render/screenshot.h"

namespace brennic::game::screenshot {

// Updates of a visit before its picture is asked for. The look lets the last frames linger
// (each frame keeps part of the one before), so the player's body and light, just hidden, would
// still show as a ghost in the first frames; after these few they have faded to nothing.
inline constexpr int kSettleUpdates = 10;

// The current visit of TakeScreenshot: its updates so far, the picture's path once the visit
// has found it, and whether the visit is done asking (its one request made, or given up).
struct ScreenshotVisit {
    int updates = 0;
    std::optional<std::filesystem::path> path;
    bool requested = false;
};

// Marks the requests this state makes, so a visit cut short can take its own back.
struct PlaceScreenshot {};

// Chat lines (literal, in the hint's voice) for a visit that cannot take its picture.
inline constexpr std::string_view kNoRoomLine = "There is no room here to take a picture of.";
inline constexpr std::string_view kNoFolderLine = "There is no folder to keep pictures in.";
inline constexpr std::string_view kBadNameLine = "This place's address cannot name a picture file: ~1";
inline constexpr std::string_view kFailedLine = "The picture could not be saved: ~1";

// True when `stem` can name a file inside the pictures folder by itself: not empty, not
// starting with "-" and only ASCII letters, digits and "-" (so no "/", "." or "..").
bool safe_file_stem(std::string_view stem);

// Entering TakeScreenshot: a fresh visit.
void begin_visit(ecs::Ctx& c);
// Every update in the state: the visit's one request for the player's room, made once the look
// has settled (kSettleUpdates); in its first update, without a player in a room, a data folder
// or a usable name, a chat line, a logged line and a request of None instead.
void take_screenshot(ecs::Ctx& c);
// Every update in the state: None once a screenshot request has been removed in this update or
// the previous one.
void after_taking_screenshot(ecs::Ctx& c);
// Leaving TakeScreenshot: a request of this state still waiting (the window drew nothing) is
// withdrawn, so no picture is taken with the interface back on screen.
void withdraw_requests(ecs::Ctx& c);
// Every answered request of this state: a failure is logged and said in the chat.
void on_saved(ecs::Ctx& c, const render::ScreenshotSaved& saved, ecs::Entity target);

// The engine's screenshot facility, the visit, the enter and exit steps (hide and show) and the
// two listeners of TakeScreenshot.
void add_steps(ecs::App& app);

}  // namespace brennic::game::screenshot
