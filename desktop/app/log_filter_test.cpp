#include "app/log_filter.hpp"

#include <string>

#include <gtest/gtest.h>

#include "app/editor_entry.hpp"

namespace FLORN_UNIT {
namespace {

using florn::app::LogFilter;
namespace level = spdlog::level;

TEST(LogFilter, TheLevelEventsOfFlornPassAt) {
  struct Case {
    std::string setting;
    level::level_enum expected;
  };
  const Case cases[] = {
      {"info", level::info},
      {"debug", level::debug},
      {"WARN", level::warn},
      {"error", level::err},
      {"off", level::off},
      {"5", level::trace},
      {"florn=debug", level::debug},
      {"warn,florn=trace", level::trace},
      {"flo=error,florn=debug", level::debug},  // the longest matching target wins
      {"florn_renderer=debug", level::off},     // a target that does not start "florn" matches nothing
      {"info,,", level::info},                  // empty pieces are skipped
      {"", level::off},                         // no directive lets nothing through
      {"florn", level::trace},                  // a bare target means everything of it
      {"info,x=bogus", level::info},            // a bad directive: the whole setting becomes "info"
      {"warn,x=bogus", level::info},
      {"=debug", level::info},
      {"debug,florn=", level::info},
      {"trace,a b=debug", level::info},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(LogFilter::from_setting(c.setting).level_for("florn"), c.expected);
  }
}

TEST(LogFilter, ParseRefusesWhatFromSettingReplaces) {
  EXPECT_FALSE(LogFilter::parse("info,x=bogus").has_value());
  ASSERT_TRUE(LogFilter::parse("info,x=debug").has_value());
  EXPECT_EQ(LogFilter::parse("info,x=debug")->directives.size(), 2U);
}

TEST(LogColour, OnUnlessNoColorHoldsText) {
  EXPECT_TRUE(florn::app::colour_wanted(nullptr));
  EXPECT_TRUE(florn::app::colour_wanted(""));
  EXPECT_FALSE(florn::app::colour_wanted("1"));
  EXPECT_TRUE(florn::app::colour_wanted("\xff")) << "a value that is not UTF-8 leaves colours on";
}

TEST(FrameBudget, IsTheTargetFpsDividedIntoASecondWithZeroCountedAsOne) {
  EXPECT_EQ(florn::app::frame_budget_us(60), 16666U);
  EXPECT_EQ(florn::app::frame_budget_us(0), 1000000U);
  EXPECT_EQ(florn::app::frame_budget_us(1), 1000000U);
}

}  // namespace
}  // namespace FLORN_UNIT
