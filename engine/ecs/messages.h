#pragma once
// Buffered messages: written by systems, read by systems in this frame and the
// next one. Each reading system keeps its own cursor, so it sees every message once.
#include <cstdint>
#include <span>
#include <vector>

namespace brennic::ecs {

template <class T>
class Messages {
public:
    void write(T message) {
        current_.push_back(std::move(message));
        ++total_;
    }
    // Called once per frame: messages older than the previous frame are dropped.
    void update() {
        previous_.swap(current_);
        current_.clear();
        previous_start_ = current_start_;
        current_start_ = total_;
    }
    std::uint64_t total() const { return total_; }

    // The unread part of each buffer for a reader at `cursor`.
    std::span<const T> older(std::uint64_t cursor) const { return tail(previous_, previous_start_, cursor); }
    std::span<const T> newer(std::uint64_t cursor) const { return tail(current_, current_start_, cursor); }

private:
    static std::span<const T> tail(const std::vector<T>& v, std::uint64_t start, std::uint64_t cursor) {
        std::uint64_t skip = cursor > start ? cursor - start : 0;
        if (skip >= v.size()) return {};
        return std::span<const T>(v).subspan(skip);
    }
    std::vector<T> previous_, current_;
    std::uint64_t previous_start_ = 0, current_start_ = 0, total_ = 0;
};

// The messages a system has not read yet, oldest first.
template <class T>
class MessageRange {
public:
    MessageRange(std::span<const T> a, std::span<const T> b) : a_(a), b_(b) {}
    class iterator {
    public:
        iterator(const MessageRange* r, std::size_t i) : r_(r), i_(i) {}
        const T& operator*() const { return i_ < r_->a_.size() ? r_->a_[i_] : r_->b_[i_ - r_->a_.size()]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const MessageRange* r_;
        std::size_t i_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }
    std::size_t size() const { return a_.size() + b_.size(); }
    bool empty() const { return size() == 0; }

private:
    std::span<const T> a_, b_;
};

}  // namespace brennic::ecs
