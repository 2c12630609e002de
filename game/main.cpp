#include <cstdio>
#include <exception>

#include "game/version.h"
#include "core/fatal.h"

int main() {
    try {
        std::printf("brennic-game %s\n", brennic::game_version());
        return 0;
    } catch (const brennic::Fatal& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
