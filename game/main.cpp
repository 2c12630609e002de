#include <cstdio>

#include "game/run_main.h"
#include "game/version.h"

int main() {
    // The application lives inside the body, so it is torn down (and saves) before any error
    // line is written.
    return brennic::run_main([] {
        std::printf("brennic-game %s\n", brennic::game_version());
        return 0;
    });
}
