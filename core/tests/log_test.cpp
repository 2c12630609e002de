/*
 * Checks how level_for() combines prefix matches, the bare level and the base-level floor.
 */
#include <gtest/gtest.h>

#include "core/log.h"

namespace brennic::log {
namespace {

TEST(Log, FilterGivesOurLoggersTheBaseLevelAndOthersWarn) {
    EXPECT_EQ(level_for("brennic::ecs", kDefaultFilter, Level::Info), Level::Info);
    EXPECT_EQ(level_for("brennic::ecs", kDefaultFilter, Level::Debug), Level::Debug);
    EXPECT_EQ(level_for("brennic", kDefaultFilter, Level::Debug), Level::Debug);
    EXPECT_EQ(level_for("wgpu", kDefaultFilter, Level::Debug), Level::Warn);
    EXPECT_EQ(level_for("brennicx", kDefaultFilter, Level::Debug), Level::Warn);
    // The longer prefix a::b wins with Trace, which the floor lifts to Debug; a=info would have
    // given Info.
    EXPECT_EQ(level_for("a::b", "error,a=info,a::b=trace", Level::Debug), Level::Debug);
}

}  // namespace
}  // namespace brennic::log
