/*
 * Advances a timer by a delta, clamping a one-shot timer at its duration and folding a repeating
 * one back into its period.
 */
#include "engine/ecs/time.h"

#include <cmath>

namespace brennic::ecs {

void Timer::tick(double delta) {
    times_this_tick_ = 0;
    if (mode_ == Mode::Once) {
        if (finished_) return;
        elapsed_ += delta;
        if (elapsed_ >= duration_) {
            elapsed_ = duration_;
            finished_ = true;
            times_this_tick_ = 1;
        }
        return;
    }
    elapsed_ += delta;
    if (duration_ <= 0) {
        elapsed_ = 0;
        times_this_tick_ = 1;
    } else if (elapsed_ >= duration_) {
        // With duration 0.5 and elapsed 1.75, periods is 3 and 0.25 carries over.
        double periods = std::floor(elapsed_ / duration_);
        elapsed_ -= periods * duration_;
        times_this_tick_ = std::uint32_t(periods);
    }
    finished_ = times_this_tick_ > 0;
}

}  // namespace brennic::ecs
