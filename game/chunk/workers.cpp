/*
 * Hands out indices from a shared counter to the pool's threads and the caller alike, all under
 * one mutex. The counters serve a single run, so run() must not be entered from two threads at
 * once or from inside a job.
 */
#include "game/chunk/workers.h"

namespace brennic::game {

WorkerPool::WorkerPool(unsigned threads) {
    threads_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::run(std::size_t n, const std::function<void(std::size_t)>& job) {
    if (n == 0) return;
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = n;
        next_ = 0;
        finished_ = 0;
        errors_.assign(n, nullptr);
        ++generation_;
    }
    wake_.notify_all();
    take_jobs();
    std::unique_lock lock(mutex_);
    // Waiting for completion, not just for the last index to be handed out, keeps `job` alive
    // while workers still use it.
    done_.wait(lock, [&] { return finished_ == count_; });
    // A worker that wakes late finds no job and goes back to waiting.
    job_ = nullptr;
    for (std::exception_ptr& e : errors_)
        if (e) std::rethrow_exception(e);
}

// Takes indices until none are left; the lock is held only to hand them out.
void WorkerPool::take_jobs() {
    std::unique_lock lock(mutex_);
    while (job_ && next_ < count_) {
        const std::size_t i = next_++;
        const auto* job = job_;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)(i);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        errors_[i] = error;
        if (++finished_ == count_) done_.notify_all();
    }
}

void WorkerPool::work() {
    std::size_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations catches a run announced while this thread was busy, and
            // ignores spurious wake-ups.
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        take_jobs();
    }
}

}  // namespace brennic::game
