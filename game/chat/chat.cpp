/*
 * Keeps a bounded queue of messages and draws it into one text node. Adding a message stamps it
 * with the queue's clock and may push out the oldest; a system run every frame drops those that
 * have outlived their time. Both mark the queue as changed, and only such a change makes the
 * drawing system turn the whole queue into markup, then into spans that replace the node's
 * children. The debug texts built here serve the log lines written on drawing and on expiry.
 */
#include "game/chat/chat.h"

#include "core/log.h"
#include "engine/ui/plugin.h"
#include "game/base/font.h"
#include "game/overlays/overlays.h"
#include "game/overlays/text.h"
#include "world/util/asset.h"

namespace brennic {

std::string ChatMessage::to_string() const {
    const auto since_epoch = timestamp.time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    // Only the part beyond the whole seconds is left: 1.5 s after the epoch gives secs 1 and nanos
    // 500000000.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - secs);
    std::string out = "ChatMessage { is_literal: ";
    out += is_literal ? "true" : "false";
    out += ", key: " + debug_quote(key) + ", vars: [";
    for (size_t i = 0; i < vars.size(); ++i) {
        if (i > 0) out += ", ";
        out += debug_quote(vars[i]);
    }
    out += "], voice: " + voice.to_string();
    out += ", timestamp: SystemTime { secs: " + std::to_string(secs.count()) +
           ", nanos: " + std::to_string(nanos.count()) + " } }";
    return out;
}

std::string to_string(const std::deque<ChatMessage>& messages) {
    std::string out = "[";
    for (size_t i = 0; i < messages.size(); ++i) {
        if (i > 0) out += ", ";
        out += messages[i].to_string();
    }
    return out + "]";
}

void Chat::add_message(std::string_view key, std::vector<std::string> vars, Voice voice) {
    messages.push_back(ChatMessage{false, std::string(key), std::move(vars), voice, clock()});
    // At most one message goes per call, so lowering `capacity` below the present length does not
    // shrink the queue: each add then leaves the length as it was.
    if (messages.size() > capacity) messages.pop_front();
}

bool Chat::front_expired() const {
    if (messages.empty()) return false;
    const auto age = clock() - messages.front().timestamp;
    // A negative age (clock set back) truncates to zero whole seconds and keeps the message.
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(age).count();
    // The sign is tested before the cast, because -5 as an unsigned number would be huge and
    // expire the message. With a lifetime of 10, an age of 10.9 s counts as 10 and stays; 11 s
    // goes.
    return whole > 0 && static_cast<uint64_t>(whole) > lifetime_secs;
}

size_t Chat::expire() {
    size_t dropped = 0;
    while (front_expired()) {
        messages.pop_front();
        ++dropped;
        log::write(log::Level::Debug, "Chat expired: " + brennic::to_string(messages), "brennic::chat");
    }
    return dropped;
}

std::vector<Markup> Chat::markups(const Messages& catalogue) const {
    std::vector<Markup> out;
    out.reserve(messages.size());
    for (const ChatMessage& m : messages) {
        if (m.is_literal) out.push_back(Markup(m.key).with_vars(m.vars).with_voice(m.voice));
        else out.push_back(catalogue.get_fixed(m.key).with_vars(m.vars));
    }
    return out;
}

}  // namespace brennic

namespace brennic::game {

namespace chat {

void update_chat(ecs::Ctx& c) {
    if (!c.res_changed<Chat>()) return;
    const auto* handle = c.try_res<overlays::MessagesHandle>();
    const Messages* catalogue = handle ? handle->get() : nullptr;
    if (!catalogue) return;
    auto node = c.query<ecs::Entity, ui::Node&, ecs::With<ChatTracking>>().single();
    if (!node) return;
    auto& [entity, style] = *node;
    const Chat& queue = c.res<Chat>();
    if (queue.messages.empty()) {
        // Returns before the children are touched, so the old lines stay under the hidden node
        // until the next drawn message replaces them.
        style.display = ui::Display::None;
        return;
    }
    style.display = ui::Display::Flex;
    log::write(log::Level::Debug, "Chat: " + brennic::to_string(queue.messages), "brennic::chat");
    // Every text is read before the old lines go, so broken markup stops the program cleanly.
    const UiFonts fonts = overlays::ui_fonts(c);
    std::vector<ui::TextSpan> spans;
    bool first = true;
    for (const Markup& m : queue.markups(*catalogue)) {
        // Each message on a line of its own: the texts carry no separator.
        const Markup line = first ? m : Markup::plain("\n") + m;
        first = false;
        std::vector<ui::TextSpan> more = overlays::text_spans(line, fonts);
        spans.insert(spans.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    // The removal must be queued ahead of the spawning, or it would take the new spans away with
    // the old.
    c.commands().entity(entity).despawn_children();
    overlays::spawn_spans(c.commands(), entity, std::move(spans));
}

void expire_chat(ecs::Ctx& c) {
    // Read-only first, so that a frame in which nothing expires leaves Chat unchanged.
    if (c.res<Chat>().front_expired()) c.res_mut<Chat>().expire();
}

}  // namespace chat

// No order between the two systems is declared. If a message expires after the drawing has run,
// the node shows it until the next frame.
void ChatPlugin::build(ecs::App& app) {
    app.insert_resource(Chat{});
    app.add_system(ecs::Schedule::Update, chat::update_chat, "chat::update_chat");
    app.add_system(ecs::Schedule::Update, chat::expire_chat, "chat::expire_chat");
}

}  // namespace brennic::game
