// The game's programs must allocate through jemalloc: a linker that drops the library (it is
// never called by name) would silently bring back the C library's allocator and its creeping heap.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(GameAllocator, MallocIsJemallocs) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#else
    void* found = dlsym(RTLD_DEFAULT, "malloc");
    Dl_info info{};
    ASSERT_NE(found, nullptr);
    ASSERT_NE(dladdr(found, &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    EXPECT_NE(std::string(info.dli_fname).find("jemalloc"), std::string::npos) << "malloc comes from " << info.dli_fname;
    // And blocks really come from it: jemalloc knows the size class of its own blocks.
    using Usable = std::size_t (*)(void*);
    auto usable = reinterpret_cast<Usable>(dlsym(RTLD_DEFAULT, "malloc_usable_size"));
    ASSERT_NE(usable, nullptr);
    void* p = std::malloc(100);
    EXPECT_EQ(usable(p), 112u);  // jemalloc's size class above 100; the C library's gives 104
    std::free(p);
#endif
}

TEST(GameAllocator, GivesBackUnusedPagesFromAThreadOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer brings its own allocator";
#else
    using Ctl = int (*)(const char*, void*, std::size_t*, void*, std::size_t);
    auto ctl = reinterpret_cast<Ctl>(dlsym(RTLD_DEFAULT, "mallctl"));
    ASSERT_NE(ctl, nullptr);
    bool background = false;
    std::size_t size = sizeof background;
    ASSERT_EQ(ctl("opt.background_thread", &background, &size, nullptr, 0), 0);
    EXPECT_TRUE(background);
    long decay_ms = 0;
    size = sizeof decay_ms;
    ASSERT_EQ(ctl("opt.dirty_decay_ms", &decay_ms, &size, nullptr, 0), 0);
    EXPECT_EQ(decay_ms, 2000);
#endif
}

}  // namespace
