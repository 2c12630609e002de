#include "core/allocator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>  // defines __GLIBC__ where the C library is glibc
#include <latch>
#include <string>
#include <thread>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace brennic {
namespace {

#if defined(__GLIBC__)
// The allocator's own report of its heaps (one "<heap nr=" element each).
std::size_t heaps() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) return 0;
    malloc_info(0, out);
    std::fclose(out);
    const std::string report(text, size);
    std::free(text);
    std::size_t n = 0;
    for (std::size_t at = report.find("<heap nr="); at != std::string::npos; at = report.find("<heap nr=", at + 1)) ++n;
    return n;
}
#endif

TEST(Allocator, ThreadsShareOneHeapBesidesTheFirst) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap settings are glibc's";
#else
    tune_allocator();
    // Eight threads allocating while all are alive: by default each would get a heap of its own.
    constexpr int kThreads = 8;
    std::latch allocated(kThreads), done(1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            std::vector<char> block(1000, 'x');
            allocated.count_down();
            done.wait();
        });
    }
    allocated.wait();
    const std::size_t n = heaps();
    done.count_down();
    for (std::thread& t : threads) t.join();
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 2u);
#endif
}

TEST(Allocator, BlocksFrom64KiBHaveMappingsOfTheirOwn) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the heap settings are glibc's";
#elif defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator stands in for the C library's";
#else
    tune_allocator();
    // Below the C library's own threshold (128 KiB at first), so only the setting maps it.
    const std::size_t before = mallinfo2().hblks;
    void* block = std::malloc(100 * 1024);
    ASSERT_NE(block, nullptr);
    const std::size_t during = mallinfo2().hblks;
    std::free(block);
    EXPECT_EQ(during, before + 1);
    EXPECT_EQ(mallinfo2().hblks, before);
#endif
}

}  // namespace
}  // namespace brennic
