#pragma once
// A small fixed pool of threads for pure, heavy work inside one system (chunk preparation).
// The calling thread takes part, so a pool of 0 threads runs everything on the caller.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brennic::game {

class WorkerPool {
public:
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(threads_.size()); }

    // Runs job(i) for every i below n, on the pool and the caller, and returns when all are
    // done. Jobs must not touch shared state unguarded. When jobs throw, the exception of the
    // lowest index is rethrown here, whatever the threads' timing.
    void run(std::size_t n, const std::function<void(std::size_t)>& job);

private:
    void work();
    void take_jobs();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(std::size_t)>* job_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;       // next index to hand out
    std::size_t finished_ = 0;   // indices completed
    std::size_t generation_ = 0; // moves on with every run
    std::vector<std::exception_ptr> errors_;
    bool stopping_ = false;
};

}  // namespace brennic::game
