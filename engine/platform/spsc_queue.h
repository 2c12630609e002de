/*
 * Hands values from one thread to another. push() fills a slot and then publishes it through
 * head_; pop() copies it out and then gives the slot back through tail_.
 */
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <optional>

namespace brennic::platform {

// A fixed-capacity single-producer single-consumer ring: one thread pushes, one other pops.
// Neither side allocates, locks or waits.
template <class T, size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

public:
    bool push(const T& value) {
        size_t head = head_.load(std::memory_order_relaxed);
        // The counters run on and are masked only to index. With Capacity 4, head 6 and tail 3
        // mean three values, in slots 3, 0 and 1.
        if (head - tail_.load(std::memory_order_acquire) == Capacity) return false;
        slots_[head & (Capacity - 1)] = value;
        // Release after the write, so pop() never sees the count before the value.
        head_.store(head + 1, std::memory_order_release);
        return true;
    }
    std::optional<T> pop() {
        size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire)) return std::nullopt;
        T value = slots_[tail & (Capacity - 1)];
        tail_.store(tail + 1, std::memory_order_release);
        return value;
    }

private:
    std::array<T, Capacity> slots_{};
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace brennic::platform
