#include <iostream>

#include "game/shell/run.h"

int main(int argc, char** argv) { return brennic::game::run_game(argc, argv, std::cout, std::cerr); }
