#include "engine/ecs/commands.h"

#include <algorithm>

namespace brennic::ecs {

namespace {
constexpr std::size_t kBlockSize = 16 * 1024;
constexpr std::size_t kMaxBlockSize = 1024 * 1024;
constexpr std::size_t kKeptBytes = 64 * 1024;
}

void* CommandQueue::allocate(std::size_t object_size) {
    const std::size_t need = kHeader + (object_size + kAlign - 1) / kAlign * kAlign;
    while (current_ < blocks_.size() && blocks_[current_].capacity - blocks_[current_].used < need) ++current_;
    if (current_ == blocks_.size()) {
        // Each new block twice the last, up to 1 MiB: a burst takes few blocks, and the large ones
        // go back to the system whole once it is over.
        const std::size_t grown = blocks_.empty() ? kBlockSize : std::min(kMaxBlockSize, 2 * blocks_.back().capacity);
        std::size_t cap = std::max(grown, need);
        blocks_.push_back(Block{std::make_unique<std::byte[]>(cap), cap, 0});
    }
    Block& b = blocks_[current_];
    void* p = b.mem.get() + b.used;
    b.used += need;
    new (p) Header{nullptr, nullptr, need};
    ++count_;
    return p;
}

void CommandQueue::mark_owner() {
    // A record of its own, so the warnings of the commands after it name their author.
    marked_ = owner_;
    push([name = owner_](World& w) { w.set_running(name); });
}

void CommandQueue::apply(World& world) {
    marked_ = nullptr;
    if (count_ == 0) return;
    for (std::size_t bi = 0; bi < blocks_.size() && bi <= current_; ++bi) {
        // Commands never push into the queue being applied (observers get queues of their own).
        Block& b = blocks_[bi];
        for (std::size_t off = 0; off < b.used;) {
            auto* h = reinterpret_cast<Header*>(b.mem.get() + off);
            void* obj = b.mem.get() + off + kHeader;
            if (h->apply) {
                auto apply = h->apply;
                auto destroy = h->destroy;
                h->apply = nullptr;
                h->destroy = nullptr;
                try {
                    apply(obj, world);
                } catch (...) {
                    destroy(obj);
                    throw;
                }
                destroy(obj);
            }
            off += h->size;
        }
    }
    std::size_t used = 0;
    for (auto& b : blocks_) {
        used += b.used;
        b.used = 0;
    }
    // Blocks beyond twice what this batch filled (and 64 KiB) go back: a burst of commands must
    // not keep its blocks for the rest of the run, while a steady load keeps reusing its own.
    const std::size_t keep = std::max(kKeptBytes, 2 * used);
    std::size_t kept = 0, n = 0;
    while (n < blocks_.size() && kept + blocks_[n].capacity <= keep) kept += blocks_[n++].capacity;
    blocks_.resize(std::max<std::size_t>(n, 1));
    current_ = 0;
    count_ = 0;
    world.set_running(nullptr);
}

void CommandQueue::clear() {
    marked_ = nullptr;
    for (auto& b : blocks_) {
        for (std::size_t off = 0; off < b.used;) {
            auto* h = reinterpret_cast<Header*>(b.mem.get() + off);
            if (h->destroy) h->destroy(b.mem.get() + off + kHeader);
            off += h->size;
        }
        b.used = 0;
    }
    current_ = 0;
    count_ = 0;
}

}  // namespace brennic::ecs
