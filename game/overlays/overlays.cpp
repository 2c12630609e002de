#include "game/overlays/overlays.h"

#include "core/log.h"
#include "engine/platform/input.h"
#include "engine/ui/plugin.h"
#include "game/actions/actions.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/base/util.h"
#include "game/overlays/attempt_puzzle.h"
#include "game/overlays/build_menu.h"
#include "game/overlays/entry.h"
#include "game/overlays/interaction.h"
#include "game/overlays/layout.h"
#include "game/overlays/pouch_panel.h"
#include "game/overlays/remembered_addresses.h"
#include "game/overlays/rename_character.h"
#include "game/overlays/replace_template.h"
#include "game/overlays/screenshot.h"
#include "game/overlays/teleport_entry.h"
#include "game/overlays/title.h"
#include "game/overlays/trade_name_entry.h"
#include "world/util/asset.h"

namespace brennic::game {

namespace overlays {

namespace {

using Kind = ModalState::Kind;

// Values whose entry replaces whatever panel is on screen. Title is among them, so that entering
// it again never stacks a second title screen. SelectSpeciality for the Default, Zoologist,
// Portal and SecretHolder professions has no panel: it closes again at once (below).
const ModalState kReplacingValues[] = {
    Kind::Title,
    Kind::Room,
    Kind::Pouch,
    Kind::Knowledge,
    Kind::Bounce,
    Kind::Build,
    Kind::RenameRoom,
    Kind::RenameCharacter,
    Kind::ClaimSettlement,
    Kind::ReplaceTemplate,
    Kind::RememberAddress,
    Kind::JumpToAddress,
    Kind::Teleport,
    Kind::AttemptPuzzle,
    Kind::TakeScreenshot,
    ModalState::select_speciality(Profession::Botanist),
    ModalState::select_speciality(Profession::Storyteller),
    ModalState::select_speciality(Profession::Architect),
    ModalState::select_speciality(Profession::Maker),
};

}  // namespace

void add_listener(ecs::App& app, ModalState value, std::function<void(ecs::Ctx&)> listener, std::string name,
                  Reads reads) {
    auto config = app.add_system(ecs::Schedule::Update, std::move(listener), std::move(name))
                      .run_if(ecs::in_state(value))
                      .in_set(listener_set);
    if (reads == Reads::TypedText) config.after(ui::text_input_set);
}

void setup(ecs::Ctx& c) {
    const auto path = Messages::get_path();
    std::shared_ptr<const Messages> catalogue;
    if (std::optional<Messages> loaded = Messages::try_load(path))
        catalogue = std::make_shared<const Messages>(std::move(*loaded));
    c.commands().insert_resource(MessagesHandle{std::move(catalogue)});
}

void setup_texture_atlas(ecs::Ctx& c) {
    OverlaysTextureAtlasHandle handle;
    handle.layout = kOverlaysAtlasLayout;
    if (const auto* loader = c.try_res<TextureLoader>(); loader && loader->load)
        handle.image = loader->load(get_asset_path(kOverlaysAtlasFile));
    c.commands().insert_resource(handle);
}

void pause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = true; }

void unpause(ecs::Ctx& c) { c.res_mut<PhysicsClock>().paused = false; }

void bounce(ecs::Ctx& c) { c.set_state(ModalState(Kind::Room)); }

void title_without_player(ecs::Ctx& c) {
    // With nothing to control, only the title can be on screen; a panel's own closing request
    // must not leave an empty world behind the player's escape.
    const auto* modal = c.try_res<ecs::State<ModalState>>();
    if (modal && modal->current.kind != Kind::Title) c.set_state(ModalState(Kind::Title));
}

}  // namespace overlays

void OverlaysPlugin::build(ecs::App& app) {
    using namespace overlays;
    app.init_state(ModalState(Kind::Title));
    app.init_resource<PhysicsClock>();
    platform::add_action_map<PlayerAction>(app);

    app.add_system(ecs::Schedule::Startup, setup_texture_atlas, "overlays::setup_texture_atlas");
    app.add_system(ecs::Schedule::Startup, setup, "overlays::setup");

    // The old panel goes in the same step as the new one is built: the despawn finds only the
    // entities that exist when it runs, and the new panel's exist once the step's commands apply.
    for (const ModalState& value : kReplacingValues) app.on_enter(value, despawn<Modal>, "despawn Modal");
    app.on_enter(ModalState(Kind::None), despawn<Modal>, "despawn Modal");
    app.on_enter(ModalState(Kind::None), unpause, "overlays::unpause");
    app.on_exit(ModalState(Kind::None), despawn<Modal>, "despawn Modal");
    app.on_exit(ModalState(Kind::None), pause, "overlays::pause");
    app.on_enter(ModalState(Kind::Bounce), bounce, "overlays::bounce");
    app.on_enter(ControlState::None, title_without_player, "overlays::title_without_player");

    app.on_enter(ModalState(Kind::Title), title::spawn, "title::spawn");
    add_listener(app, Kind::Title, title::listener, "title::listener");

    app.on_enter(ModalState(Kind::RememberAddress), remember_address::spawn, "remember_address::spawn");
    add_listener(app, Kind::RememberAddress, remember_address::listener, "remember_address::listener",
                 Reads::TypedText);
    app.on_enter(ModalState(Kind::Pouch), examine_pouch::spawn, "examine_pouch::spawn");
    add_listener(app, Kind::Pouch, examine_pouch::listener, "examine_pouch::listener");
    // Shown while a botanist picks a speciality; that state's own keys (and the player's escape)
    // close it, not the pouch's.
    app.on_enter(ModalState::select_speciality(Profession::Botanist), examine_pouch::spawn,
                 "examine_pouch::select_unknown_forage");
    app.on_enter(ModalState(Kind::Knowledge), browse_knowledge::spawn, "browse_knowledge::spawn");
    add_listener(app, Kind::Knowledge, browse_knowledge::listener, "browse_knowledge::listener");
    for (Kind naming : {Kind::RenameRoom, Kind::ClaimSettlement}) {
        app.on_enter(ModalState(naming), rename_room::spawn, "rename_room::spawn");
        add_listener(app, naming, rename_room::listener, "rename_room::listener", Reads::TypedText);
    }

    // The room and build menus, and the teleport panel that the room menu leads to.
    app.init_resource<ActionOptions>();
    app.on_enter(ModalState(Kind::Room), interaction::spawn, "interaction::spawn");
    app.on_exit(ModalState(Kind::Room), on_look_action, "overlays::on_look_action");
    add_listener(app, Kind::Room, interaction::listener, "interaction::listener");
    app.on_enter(ModalState(Kind::Build), build::spawn, "build::spawn");
    add_listener(app, Kind::Build, build::listener, "build::listener");
    app.on_enter(ModalState(Kind::Teleport), teleport::spawn, "teleport::spawn");
    add_listener(app, Kind::Teleport, teleport::listener, "teleport::listener", Reads::TypedText);

    // A panel taller than the window is shrunk to fit it.
    layout::add_fitting(app);
    // The answer, birth-name and trade-name panels.
    app.on_enter(ModalState(Kind::AttemptPuzzle), attempt_puzzle::spawn, "attempt_puzzle::spawn");
    add_listener(app, Kind::AttemptPuzzle, attempt_puzzle::listener, "attempt_puzzle::listener", Reads::TypedText);
    app.on_enter(ModalState(Kind::RenameCharacter), rename_character::spawn, "rename_character::spawn");
    add_listener(app, Kind::RenameCharacter, rename_character::listener, "rename_character::listener",
                 Reads::TypedText);
    for (Profession trade : {Profession::Storyteller, Profession::Architect, Profession::Maker}) {
        app.on_enter(ModalState::select_speciality(trade), name_new_speciality::spawn, "name_new_speciality::spawn");
        add_listener(app, ModalState::select_speciality(trade), name_new_speciality::listener,
                     "name_new_speciality::listener", Reads::TypedText);
    }
    // The trades without a panel close again at once, so the game never waits paused for keys
    // that nothing reads.
    for (Profession trade : {Profession::Default, Profession::Zoologist, Profession::Portal, Profession::SecretHolder}) {
        app.on_enter(ModalState::select_speciality(trade), despawn<Modal>, "despawn Modal");
        app.on_enter(ModalState::select_speciality(trade), name_new_speciality::close_without_panel,
                     "name_new_speciality::close_without_panel");
    }

    // The gallery of remembered addresses and the template choice.
    app.on_enter(ModalState(Kind::JumpToAddress), remembered_addresses::spawn, "remembered_addresses::spawn");
    add_listener(app, Kind::JumpToAddress, remembered_addresses::update, "remembered_addresses::update");
    add_listener(app, Kind::JumpToAddress, remembered_addresses::listener, "remembered_addresses::listener");
    app.on_enter(ModalState(Kind::ReplaceTemplate), replace_template::spawn, "replace_template::spawn");
    add_listener(app, Kind::ReplaceTemplate, replace_template::listener, "replace_template::listener",
                 Reads::TypedText);

    // The screenshot state: hides the interface, shows the address line, takes one picture and
    // leaves once the picture's request has been answered.
    screenshot::add_steps(app);
}

}  // namespace brennic::game
