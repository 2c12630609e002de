/*
 * Checks that run_main passes a normal return value through as the status and turns an exception
 * into status 1 plus one line of text. The callable and run_main write to the same temporary
 * stream, so the order of the text in it shows the order of events.
 */
#include "game/run_main.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace brennic {
namespace {

// Stands in for the application: its destruction is where the world and config are saved.
struct App {
    std::FILE* out;
    ~App() { std::fputs("app destroyed\n", out); }
};

// Reading right after writing on one C stream needs a flush or a reposition in between; the rewind
// also makes the result start at the first byte written.
std::string contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char buf[256];
    while (size_t n = std::fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    return out;
}

TEST(RunMain, AnyExceptionIsReportedAfterTheAppIsDestroyedWithStatusOne) {
    struct Case {
        const char* name;
        void (*raise)();
        const char* line;
    };
    const Case cases[] = {
        {"Fatal", [] { throw Fatal("Couldn't load config from \"/x/config.ron\": broken"); },
         "Couldn't load config from \"/x/config.ron\": broken\n"},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory: std::bad_alloc\n"},
        {"any std::exception", [] { throw std::runtime_error("disk on fire"); }, "disk on fire\n"},
        {"anything else", [] { throw 7; }, "Stopped by an unknown error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
        ASSERT_TRUE(err);
        const int status = run_main(
            [&] {
                // App is a local of the callable, so its line is written during unwinding. A
                // report printed before the unwinding would put the two lines in the reverse
                // order.
                App app{err.get()};
                c.raise();
                return 0;
            },
            err.get());
        EXPECT_EQ(status, 1);
        EXPECT_EQ(contents(err.get()), std::string("app destroyed\n") + c.line);
    }
}

TEST(RunMain, ANormalRunKeepsItsStatusAndWritesNothing) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(err);
    EXPECT_EQ(run_main([] { return 0; }, err.get()), 0);
    EXPECT_EQ(run_main([] { return 3; }, err.get()), 3);
    // Both runs share this file, so one check at the end covers them both.
    EXPECT_EQ(contents(err.get()), "");
}

}  // namespace
}  // namespace brennic
