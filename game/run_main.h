#pragma once
// The frame of main(): whatever stops the program reaches the player the same way.
#include <cstdio>
#include <exception>
#include <new>

#include "core/fatal.h"

namespace brennic {

// Runs `body` and returns its exit status. An exception leaving it - brennic::Fatal, running out
// of memory, any other - is reported on `err` as one line, and the status is 1. Everything
// `body` built (the application, which saves at its destruction) is destroyed before the line
// is written, as at a normal exit.
template <class Body>
int run_main(Body&& body, std::FILE* err = stderr) noexcept {
    try {
        return body();
    } catch (const Fatal& e) {
        std::fprintf(err, "%s\n", e.what());
    } catch (const std::bad_alloc& e) {
        // No allocation here: the message is written straight from what() and a literal.
        std::fprintf(err, "Out of memory: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(err, "%s\n", e.what());
    } catch (...) {
        std::fprintf(err, "Stopped by an unknown error\n");
    }
    std::fflush(err);
    return 1;
}

}  // namespace brennic
