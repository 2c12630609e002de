#include "game/chat/chat.h"

#include "core/log.h"
#include "world/util/asset.h"

namespace brennic {

std::string ChatMessage::to_string() const {
    const auto since_epoch = timestamp.time_since_epoch();
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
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
    if (messages.size() > capacity) messages.pop_front();
}

size_t Chat::expire() {
    size_t dropped = 0;
    while (!messages.empty()) {
        const auto age = clock() - messages.front().timestamp;
        // A negative age (clock set back) truncates to zero whole seconds and keeps the message.
        const auto whole = std::chrono::duration_cast<std::chrono::seconds>(age).count();
        if (whole <= 0 || static_cast<uint64_t>(whole) <= lifetime_secs) break;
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
