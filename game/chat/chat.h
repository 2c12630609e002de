#pragma once
// The chat: the newest few player-facing messages, each a catalogue key with the values to put
// into it and the voice that says it, dropped once it is more than a few whole seconds old.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/app.h"
#include "game/messages/markup.h"
#include "game/messages/messages.h"
#include "world/base/voice.h"

namespace brennic {

// Chat time is wall-clock time, not the frame clock.
using WallClock = std::function<std::chrono::system_clock::time_point()>;

struct ChatMessage {
    bool is_literal = false;  // false: `key` is a fixed catalogue key; true: `key` is the text
    std::string key;
    std::vector<std::string> vars;  // put into "~1".."~9" as plain text
    Voice voice;
    std::chrono::system_clock::time_point timestamp;

    // Every field by name.
    std::string to_string() const;
};

// The queue as a debug text: "[ChatMessage { ... }, ...]".
std::string to_string(const std::deque<ChatMessage>& messages);

struct Chat {
    std::deque<ChatMessage> messages;  // oldest at the front
    uint64_t lifetime_secs = 10;
    size_t capacity = 6;
    // Read once per added message and once per message tested for its age.
    WallClock clock = [] { return std::chrono::system_clock::now(); };

    // Appends a catalogue message stamped with the clock; beyond `capacity` the oldest goes.
    void add_message(std::string_view key, std::vector<std::string> vars, Voice voice);

    // Drops messages from the front while their age in whole seconds is greater than
    // `lifetime_secs`, logging "Chat expired: " and the remaining queue for each. Only the front
    // is tested, so a message never leaves before an older one. A message stamped later than
    // the clock reads (the clock was set back) counts as new and stays. Gives the number dropped.
    size_t expire();
    // Whether expire() would drop the front message now.
    bool front_expired() const;

    // The markup of each message, oldest first: a catalogue message is its text with the values
    // filled in (its voice is not added: the text carries its own); a literal message is its key
    // with the values filled in, in its voice. Stops the program on a key the catalogue lacks
    // or markup it cannot fill.
    std::vector<Markup> markups(const Messages& catalogue) const;
};

}  // namespace brennic

namespace brennic::game {

// Marks the one text node that shows the chat (the heads-up display makes it).
struct ChatTracking {};

namespace chat {

// Redraws the chat node whenever the queue changed since this system last ran: hidden while the
// queue is empty, else one group of voiced spans per message, oldest first, each after the first
// on a new line. Does nothing for that change while the catalogue is not loaded or there is not
// exactly one chat node; the messages then wait for the next change.
void update_chat(ecs::Ctx& c);
// Drops the messages that have grown too old; marks Chat changed only when one went.
void expire_chat(ecs::Ctx& c);

}  // namespace chat

// Inserts the empty queue and runs update_chat and expire_chat in every frame and every state.
struct ChatPlugin {
    void build(ecs::App& app);
};

}  // namespace brennic::game
