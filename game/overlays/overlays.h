#pragma once
// The modal overlays: one application state, ModalState, names the panel on screen. Entering a
// value removes the old panel (every entity marked Modal, with its children) and builds the
// value's own; while the value holds, its listener reads the player's keys. Leaving None pauses
// the physics clock and entering None resumes it.
//
// A panel module plugs in with two registrations (the removal of the old panel is already
// registered for every value that has a panel):
//
//   app.on_enter(ModalState(ModalState::Kind::Teleport), teleport::spawn, "teleport::spawn");
//   overlays::add_listener(app, ModalState::Kind::Teleport, teleport::listener, "teleport::listener",
//                          overlays::Reads::TypedText);
//
// The spawn step builds its panel (usually a Layout, overlays/layout.h) with the root marked
// Modal; the listener reads keys through overlays/input.h and requests the next value with
// c.set_state(...), never writing the state itself. A request made in frame N applies at frame
// N+1's transition, the last request of a frame winning; requesting the current value runs its
// exit and enter steps again (the panel is rebuilt).
//
// A spawn step reads the catalogue and the fonts like this:
//
//   const Messages* catalogue = c.res<overlays::MessagesHandle>().get();
//   if (!catalogue) { c.set_state(ModalState(ModalState::Kind::None)); return; }  // or stop
//   layout.spawn(c.commands(), *catalogue, overlays::ui_fonts(c));
//
// The catalogue is null until it has loaded (and for good when it could not be read); a panel
// either closes itself then or stops the program with "Messages not found".
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/ecs/app.h"
#include "engine/render/renderer.h"
#include "game/base/modal.h"
#include "game/messages/messages.h"

namespace brennic::game {

namespace overlays {

// Marks the root entity of every overlay panel, the title screen's included.
struct Modal {};

// The catalogue, once loaded. A catalogue that could not be loaded never becomes available, and
// its users act as while it loads.
struct MessagesHandle {
    std::shared_ptr<const Messages> catalogue;
    const Messages* get() const { return catalogue.get(); }
};

// Loads a picture of the asset folder into the renderer. The shell provides it; headless runs
// have none and draw pictures as plain white.
struct TextureLoader {
    std::function<render::TextureId(const std::filesystem::path&)> load;
};

// The overlays' picture atlas "overlays.png": 64 by 64 px cells, 16 columns, 48 rows, numbered
// row by row from the top left.
struct OverlaysTextureAtlasHandle {
    render::TextureId image = render::white_texture;
    render::AtlasLayout layout;
};
inline constexpr std::string_view kOverlaysAtlasFile = "overlays.png";
inline const render::AtlasLayout kOverlaysAtlasLayout{{64, 64}, 16, 48};

// Listeners of every overlay run in this set of the Update schedule. A system that must have the
// last word on ModalState in a frame (the player's escape) runs after it.
inline constexpr std::string_view listener_set = "overlays::listeners";

enum class Reads : uint8_t {
    Keys,       // only the player's keys
    TypedText,  // the text fields' submissions: runs after the text-input widget of the frame, so
                // `for (const auto& m : c.read<ui::TextInputSubmit>())` sees this frame's Enter
};

// Runs `listener` in Update while ModalState is `value`.
void add_listener(ecs::App& app, ModalState value, std::function<void(ecs::Ctx&)> listener, std::string name,
                  Reads reads = Reads::Keys);

// ---- the state machine's own steps
// Start-up: loads the catalogue "en_GB.messages.ron" and inserts MessagesHandle (a file that
// cannot be read is logged and leaves the handle empty).
void setup(ecs::Ctx& c);
// Start-up: loads "overlays.png" through the TextureLoader and inserts OverlaysTextureAtlasHandle.
void setup_texture_atlas(ecs::Ctx& c);
// Leaving None: pauses the physics clock. Entering None: resumes it.
void pause(ecs::Ctx& c);
void unpause(ecs::Ctx& c);
// Entering Bounce: asks for the room menu again, so Bounce lasts one frame.
void bounce(ecs::Ctx& c);
// Entering ControlState None: the title comes back when nothing else is on screen.
void title_without_player(ecs::Ctx& c);

}  // namespace overlays

// Registers ModalState (starting with the title), the removal of the old panel on entering every
// value that has one, the physics clock's pause and resume, Bounce, the title screen and the
// start-up steps.
struct OverlaysPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
