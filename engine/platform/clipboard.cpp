/*
 * Reaches the system clipboard through SDL once its video subsystem is up. A failed write is
 * logged and returns false; a failed read gives nothing and logs nothing.
 */
#include "engine/platform/clipboard.h"

#include <SDL.h>

#include "core/log.h"

namespace brennic::platform {

bool SdlClipboard::set_text(const std::string& text) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        log::warn("No clipboard: there is no window");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        log::warn(std::string("Could not set the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

std::optional<std::string> SdlClipboard::text() {
    if (!SDL_WasInit(SDL_INIT_VIDEO) || !SDL_HasClipboardText()) return std::nullopt;
    char* raw = SDL_GetClipboardText();
    if (!raw) return std::nullopt;
    std::string text(raw);
    // SDL allocated the buffer, so SDL must free it, after the copy.
    SDL_free(raw);
    return text;
}

}  // namespace brennic::platform
