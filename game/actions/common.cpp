/*
 * Shared helpers with which action handlers format cells, report debug lines and ask whether the
 * store may be edited.
 */
#include "game/actions/common.h"

#include <cstdio>

#include "core/log.h"
#include "game/base/debug_info.h"
#include "game/chat/chat.h"
#include "world/geography/edit_check.h"

namespace brennic::game::actions {

std::string hex_cell(uint32_t x, uint32_t y) {
    // Two values of up to eight digits, the comma and the terminator need 18 bytes at most.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%x,%x", x, y);
    return buf;
}

void debug_line(ecs::Ctx& c, std::string line) {
    if (DebugInfo* d = c.try_res_mut<DebugInfo>()) d->add_message(std::move(line));
    else log::debug(line);
}

// Stops at the first refusal, so several locked places give one message; an empty list is allowed.
bool edit_allowed(ecs::Ctx& c, const Geography& geography, std::initializer_list<Address> places) {
    for (const Address& a : places) {
        const std::optional<std::string> refusal = edit_refusal(geography, a);
        if (!refusal) continue;
        // The reason is shown as plain text in the chat, never read as markup.
        if (Chat* chat = c.try_res_mut<Chat>()) {
            Chat& ch = *chat;
            ch.messages.push_back(ChatMessage{true, "~1", {*refusal}, Voice::of(Voice::Kind::Narrator), ch.clock()});
            // Each call adds one message, so dropping one from the front restores the limit.
            if (ch.messages.size() > ch.capacity) ch.messages.pop_front();
        }
        debug_line(c, "Edit refused: " + *refusal);
        return false;
    }
    return true;
}

}  // namespace brennic::game::actions
