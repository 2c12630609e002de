#pragma once
// The clue book: a panel at the lower right with the clue of one of the player's current puzzles
// ("n of m" when there are several), and the turning of the player's doings into offers of a
// solution, which the secret register in the configuration may accept.
#include "engine/ecs/app.h"
#include "engine/ecs/system.h"
#include "game/clue/clue_book.h"

namespace brennic::game {

// Markers of the panel: its full-screen root, the clue text and the "n of m" text.
struct ClueRoot {};
struct ClueTracking {};
struct ClueIndexTracking {};

namespace clue {

// Start-up: the panel with empty texts; marks the configuration changed so the book fills.
void spawn_clue_book(ecs::Ctx& c);
// When the configuration changed: the clues from the secret register's current puzzles.
void update_clue_book(ecs::Ctx& c);
// When the book changed: the panel shows while the index names a clue.
void update_clue_visibility(ecs::Ctx& c);
// When the book changed: the "n of m" line, shown with more than one clue.
void update_clue_index(ecs::Ctx& c);
// When the book changed: the clue shown.
void update_clue_message(ecs::Ctx& c);

// Hands an offer to the secret register; announces each puzzle it unlocks and logs each one it
// found wrongly recorded.
void on_solution_event(ecs::Ctx& c, const SolutionEvent& e);
// A revealed secret rebuilds the world, so newly unlocked interiors appear.
void on_secret_revealed(ecs::Ctx& c, const SecretRevealedEvent& e);

// The offers of the player's doings, each queued as a SolutionEvent. The event types belong to
// the modules that trigger them: RoomEnteredEvent and RoomInteractedEvent carry the room in
// `room`; PuzzleAttemptedEvent the room in `room` and the typed answer in `text`.
template <class JauntEvent>
void add_jaunt_offers(ecs::App& app) {
    app.add_observer<JauntEvent>([](ecs::Ctx& c, const JauntEvent&) { c.commands().trigger(jaunt_offer()); },
                                 "clue::offer_jaunt");
}
template <class RoomEnteredEvent>
void add_room_entered_offers(ecs::App& app) {
    app.add_observer<RoomEnteredEvent>(
        [](ecs::Ctx& c, const RoomEnteredEvent& e) { c.commands().trigger(room_entered_offer(e.room)); },
        "clue::offer_room_entered");
}
template <class RoomInteractedEvent>
void add_room_interacted_offers(ecs::App& app) {
    app.add_observer<RoomInteractedEvent>(
        [](ecs::Ctx& c, const RoomInteractedEvent& e) { c.commands().trigger(room_interacted_offer(e.room)); },
        "clue::offer_room_interacted");
}
template <class PuzzleAttemptedEvent>
void add_puzzle_attempted_offers(ecs::App& app) {
    app.add_observer<PuzzleAttemptedEvent>(
        [](ecs::Ctx& c, const PuzzleAttemptedEvent& e) {
            c.commands().trigger(puzzle_attempted_offer(e.room, e.text));
        },
        "clue::offer_puzzle_attempted");
}

}  // namespace clue

// Inserts the empty book, observes revealed secrets and offers, and runs the panel's systems.
struct CluePlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
