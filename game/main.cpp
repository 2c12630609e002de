#include <iostream>

#include "game/run_main.h"
#include "game/shell/run.h"

int main(int argc, char** argv) {
    // run_game reports what stops the game itself; run_main catches whatever would still escape.
    return brennic::run_main([&] { return brennic::game::run_game(argc, argv, std::cout, std::cerr); });
}
