#pragma once
// Clocks and timers.
#include <cstdint>

namespace brennic::ecs {

// The clock of the schedule running now: the frame clock, or during the
// fixed-step schedules the fixed clock (delta = one step).
struct Time {
    double delta_seconds = 0;
    double elapsed_seconds = 0;
    std::uint64_t frame = 0;  // frames begun so far, this one included

    float delta() const { return float(delta_seconds); }
    double elapsed() const { return elapsed_seconds; }
};

// The fixed-step loop: 64 steps per second from an accumulator.
struct FixedTime {
    static constexpr std::int64_t kStepNanos = 15'625'000;  // 1/64 s, exact
    std::int64_t overstep_nanos = 0;  // accumulated time not yet stepped
    std::uint32_t steps_this_frame = 0;
    std::uint64_t steps_total = 0;

    static constexpr double step_seconds() { return double(kStepNanos) * 1e-9; }
};

class Timer {
public:
    enum class Mode { Once, Repeating };

    Timer() = default;
    Timer(double seconds, Mode mode) : duration_(seconds), mode_(mode) {}

    // Advances by delta seconds. A one-shot timer stops at its duration and
    // stays finished; a repeating one wraps and counts the periods completed.
    void tick(double delta);
    void reset() {
        elapsed_ = 0;
        finished_ = false;
        times_this_tick_ = 0;
    }

    bool finished() const { return finished_; }
    bool just_finished() const { return times_this_tick_ > 0; }
    std::uint32_t times_finished_this_tick() const { return times_this_tick_; }
    double elapsed() const { return elapsed_; }
    double duration() const { return duration_; }
    double remaining() const { return duration_ - elapsed_; }
    double fraction() const { return duration_ > 0 ? elapsed_ / duration_ : 1.0; }
    Mode mode() const { return mode_; }

private:
    double duration_ = 0;
    double elapsed_ = 0;
    Mode mode_ = Mode::Once;
    bool finished_ = false;
    std::uint32_t times_this_tick_ = 0;
};

}  // namespace brennic::ecs
