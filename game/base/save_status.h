#pragma once
// How the saves at exit went, for the process's exit status.
#include <atomic>

namespace brennic::game {

// Shared by the two resources that save when destroyed; the program entry reads it after the
// application is gone. A save that fails sets `failed` (the failure itself is logged).
struct SaveStatus {
    std::atomic<bool> failed{false};
};

}  // namespace brennic::game
