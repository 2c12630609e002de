/*
 * Assembles the application from its parts. The state order, input maps, physics and interface go
 * in first, then the game plugins, and last the relays, callbacks and systems that link plugins
 * which don't know each other. The shared resources come from a separate call, made after the
 * plugins and before the loop starts, since the start-up system reads CameraProps. Callbacks
 * registered here look up their resources when they are called, so they cope with a resource that
 * is absent.
 */
#include "game/shell/game_app.h"

#include <cstdio>
#include <memory>

#include "core/log.h"
#include "engine/physics/plugin.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/input.h"
#include "engine/ui/plugin.h"
#include "game/actions/actions.h"
#include "game/actions/decal_artist.h"
#include "game/base/camera.h"
#include "game/base/modal.h"
#include "game/base/pause.h"
#include "game/base/player.h"
#include "game/base/player_action.h"
#include "game/base/time.h"
#include "game/base/util.h"
#include "game/camera/camera.h"
#include "game/cast/behaviours.h"
#include "game/cast/cast.h"
#include "game/chat/chat.h"
#include "game/chunk/chunk.h"
#include "game/clue/clue.h"
#include "game/debug/debug.h"
#include "game/hud/hud.h"
#include "game/indicator/indicator_systems.h"
#include "game/overlays/attempt_puzzle.h"
#include "game/overlays/entry.h"
#include "game/overlays/interaction.h"
#include "game/overlays/overlays.h"
#include "game/pause/pause.h"
#include "game/player/character.h"
#include "game/player/health.h"
#include "game/player/observer.h"
#include "game/player/player.h"
#include "game/post_processing/post_processing.h"
#include "game/projectile/projectile.h"
#include "game/sounds/sounds.h"

namespace brennic::game {

void add_game_plugins(ecs::App& app, const GameOptions& options) {
    // Whatever order the plugins register them in, the states transition in this one.
    app.order_states<ModalState, ControlState, PauseState>();

    platform::add_action_map<CameraAction>(app);
    platform::add_action_map<PlayerAction>(app);
    app.add_plugin(physics::PhysicsPlugin{});

    // The options are const, so the shared pointer is copied here and only the local copy is moved
    // on. The images pointer is passed as it is, null included.
    auto shaper = options.shaper ? options.shaper : std::make_shared<ui::MonospaceShaper>();
    app.add_plugin(ui::UiPlugin(std::move(shaper), options.images));
    // The font ids mean something only to the shaper that loaded them, so both must come from the
    // same options.
    app.insert_resource(options.fonts);

    app.add_plugin(DebugPlugin{options.debug_messages})
        .add_plugin(CastPlugin{})
        .add_plugin(ProjectilePlugin{})
        .add_plugin(ChunkPlugin{})
        .add_plugin(CameraPlugin{})
        .add_plugin(PlayerPlugin{})
        .add_plugin(OverlaysPlugin{})
        .add_plugin(HudPlugin{})
        .add_plugin(IndicatorPlugin{})
        .add_plugin(ChatPlugin{})
        .add_plugin(CluePlugin{})
        .add_plugin(TimePlugin{})
        .add_plugin(PausePlugin{})
        .add_plugin(SoundsPlugin{})
        .add_plugin(PostProcessPlugin{});
    app.add_plugin(GeographyPlugin{}).add_plugin(ConfigPlugin{}).add_plugin(ActionPlugin{});
    // What the player, the cast and the clue book tell each other through their events; joined
    // here so that neither side depends on the other.
    sounds::add_relays<JauntEvent, SecretRevealedEvent, ShootEvent>(app);
    health::restore_on<SecretRevealedEvent>(app, 2, 0.5f);
    health::restore_on<RoomNamedEvent>(app, 3, 0.1f);
    clue::add_jaunt_offers<JauntEvent>(app);
    clue::add_room_entered_offers<RoomEnteredEvent>(app);
    clue::add_room_interacted_offers<RoomInteractedEvent>(app);
    clue::add_puzzle_attempted_offers<PuzzleAttemptedEvent>(app);
    // Paging runs only while no modal is open. The book type is a template argument, which keeps
    // the player code free of a dependency on the clue book.
    app.add_system(ecs::Schedule::Update, player::page_clue_book<ClueBook>, "player::page_clue_book")
        .run_if(ecs::in_state(ModalState(ModalState::Kind::None)));
    app.add_system(ecs::Schedule::Update, hud::update_character<Character>, "hud::update_character");
    // Both kinds of impact go through the same template, so a hit by a projectile and a hit by an
    // actor injure by the same route.
    health::injure_on_impact<ProjectileImpactEvent>(app);
    health::injure_on_impact<ActorImpactEvent>(app);
    // The world is passed in at each call and nothing is captured. Before a ChunkWorkrate exists
    // the text is simply empty.
    app.insert_resource(DebugSources{[](const ecs::World& world) {
        const auto* rate = world.try_resource<ChunkWorkrate>();
        return rate ? rate->debug_text() : std::string();
    }});
    // An actor leaves the stage when it strays out of the streamed chunks.
    app.insert_resource(CastExtent{[](const ecs::World& world, glm::vec2 p) {
        const auto* extant = world.try_resource<ChunksExtant>();
        return !extant || extant->includes_point(p.x, p.y);
    }});
    app.add_plugin(DecalArtistPlugin{});

    // Without a window SDL's clipboard answers as an absent one, which the copy key tolerates.
    // The copy key and pasting into a text field (Ctrl+V) share the one system clipboard.
    auto clipboard = std::make_shared<platform::SdlClipboard>();
    // Both resources hold the same shared object, so it lives until the last of them is gone.
    app.insert_resource(ClipboardResource{clipboard});
    app.insert_resource(ui::UiClipboard{clipboard});

    app.add_system(ecs::Schedule::Startup, startup, "startup");
    // Removal is left to this one system: other code only has to put OutOfBounds on an entity.
    app.add_system(ecs::Schedule::Update, despawn<OutOfBounds>, "despawn OutOfBounds");
}

// The configuration and the geography are taken by value and moved into the app, which then owns
// them. They are saved when the app is destroyed, so the caller should keep no copy of its own to
// write.
void insert_game_resources(ecs::App& app, const StartPoint& start, ConfigResource config,
                           GeographyResource geography) {
    app.insert_resource(ClearColour{});
    app.insert_resource(CameraProps::at(start.cell.first, start.cell.second));
    // The indicator gets the target as requested, while the camera starts at the grove's centre;
    // the two can be different places. Without --start-at the target is of kind None.
    app.insert_resource(InitialIndicator{IndicatorKey::initial_target(), start.target});
    app.insert_resource(std::move(config));
    app.insert_resource(std::move(geography));
}

void startup(ecs::Ctx& c) {
    // This needs CameraProps to be in place before the first frame.
    const CameraProps& p = c.res<CameraProps>();
    // The text takes at most 18 characters, two numbers of eight hex digits, a comma and the
    // terminator: 36 bytes.
    char buf[64];
    std::snprintf(buf, sizeof buf, "Entering world at %x,%x", p.origin_x, p.origin_y);
    log::info(buf);
}

}  // namespace brennic::game
