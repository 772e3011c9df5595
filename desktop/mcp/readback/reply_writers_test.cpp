// Read-back replies written as tool results: interactions, styles, scroll
// settings, the device's background and a capture report.

#include "mcp/readback/reply_writers.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::readback {
namespace FLORN_UNIT {

using testing::text_of;

// The parse result is dereferenced unchecked, so callers pass only well-formed identifier text
// such as the two constants below.
Uuid uuid_of(std::string_view text) { return *Uuid::parse(text); }

// Both constants spell one identifier. Tests parse the upper-case form and expect the lower-case
// one, which shows that the case of the input does not survive into the reply.
constexpr std::string_view kUpper = "0C1D2E3F-4A5B-4C6D-8E7F-8091A2B3C4D5";
constexpr std::string_view kLower = "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5";

// The three rows separate the cases of the transition rule: both members left out, both written,
// and a row built almost entirely from defaults.
TEST(ReplyWriters, Interactions) {
  using Kind = interaction::AddInteractionTransitionKind;
  using Direction = interaction::AddInteractionTransitionDirection;
  // Dissolve with left is the one pair that is left out, so the expected transition holds only the
  // duration of 300 and the easing, which comes from the row's default.
  InteractionRow dissolve_left{.trigger = ReadTrigger::AfterDelay, .delay_ms = 500, .duration_ms = 300,
                               .kind = Kind::Dissolve, .direction = Direction::Left,
                               .action = ReadAction::NavigateBack};
  // The copy keeps the dissolve kind, the 300 ms duration and the 500 ms delay. The delay must not
  // show up in the output, because a hover trigger writes its phase instead.
  InteractionRow dissolve_right = dissolve_left;
  dissolve_right.direction = Direction::Right;
  dissolve_right.trigger = ReadTrigger::Hover;
  dissolve_right.phase_end = true;
  dissolve_right.action = ReadAction::NavigateScene;
  dissolve_right.target = uuid_of(kUpper);
  InteractionRow click{.trigger = ReadTrigger::Click, .action = ReadAction::CloseOverlay};
  const InteractionRow rows[] = {dissolve_left, dissolve_right, click};
  const json::Value written = write_interactions(rows);
  ASSERT_EQ(written.as_array().size(), 3u);
  EXPECT_EQ(text_of(written.as_array()[0]),
            R"({"action":{"to":{"type":"back"},"type":"navigate"},"transition":{"durationMs":300,"easing":"linear"},)"
            R"("trigger":{"ms":500,"type":"afterDelay"}})");
  // The kind is still dissolve, yet it is written along with the direction: the omission depends
  // on the pair, not on each member alone.
  EXPECT_EQ(text_of(written.as_array()[1]),
            R"({"action":{"to":{"scene":")" + std::string(kLower) + R"(","type":"scene"},"type":"navigate"},)"
            R"("transition":{"direction":"right","durationMs":300,"easing":"linear","kind":"dissolve"},)"
            R"("trigger":{"phase":"end","type":"hover"}})");
  EXPECT_EQ(text_of(*written.as_array()[2].find("trigger")), R"({"type":"click"})");
  EXPECT_EQ(text_of(*written.as_array()[2].find("action")), R"({"type":"closeOverlay"})");
  EXPECT_EQ(text_of(write_interactions({})), "[]");
}

TEST(ReplyWriters, Styles) {
  StyleRow text{.style = uuid_of(kUpper), .kind = ReadStyleKind::Text, .name = "Body", .uses = 3};
  text.text.family = "Inter";
  text.text.size = 12.5f;
  // A NaN must come out as null with its key still present, so the style object keeps its shape.
  text.text.letter_spacing = std::numeric_limits<float>::quiet_NaN();
  // Paints and uses stay at their defaults, so the value checked below has an empty paints array
  // rather than a missing one.
  StyleRow colour{.style = uuid_of(kLower), .kind = ReadStyleKind::Color, .name = "Red"};
  const StyleRow rows[] = {text, colour};
  const json::Value written = write_styles(rows);
  EXPECT_EQ(text_of(written.as_array()[0]),
            R"({"kind":"text","name":"Body","style":")" + std::string(kLower) + R"(","uses":3,"value":{"kind":"text",)"
            R"("text":{"color":{"alpha":1.0,"blue":0.0,"green":0.0,"red":0.0},"family":"Inter","letterSpacing":null,)"
            R"("size":12.5,"style":"normal","weight":"regular"}}})");
  EXPECT_EQ(text_of(*written.as_array()[1].find("value")), R"({"kind":"color","paints":[]})");
  EXPECT_EQ(text_of(write_styles({})), "[]");
}

TEST(ReplyWriters, ScrollingDeviceAndCapture) {
  EXPECT_EQ(text_of(write_scroll_behaviour(std::nullopt)), "null");
  EXPECT_EQ(text_of(write_scroll_behaviour(ScrollBehaviourRow{.bounce = true, .start_layer = uuid_of(kUpper)})),
            R"({"bounce":true,"scrollbars":"whileScrolling","snap":"off","start":{"node":")" + std::string(kLower) +
                R"(","type":"layer"}})");
  // Having no start layer is written as an object of type top, not as null; null stands for a
  // frame with no behaviour at all.
  EXPECT_EQ(text_of(*write_scroll_behaviour(ScrollBehaviourRow{}).find("start")), R"({"type":"top"})");
  EXPECT_EQ(text_of(write_scroll_position({.kind = ReadScrollPosition::Fixed})), R"({"type":"fixed"})");
  // Infinity takes the same path as NaN: the offset becomes null while the other sticky members
  // are unaffected.
  EXPECT_EQ(text_of(write_scroll_position({.kind = ReadScrollPosition::Sticky,
                                           .edge = prototype::StickyEdge::Bottom,
                                           .offset = std::numeric_limits<float>::infinity(),
                                           .until = prototype::StickyUntil::FrameEnds})),
            R"({"edge":"bottom","offset":null,"type":"sticky","until":"frameEnds"})");

  EXPECT_EQ(text_of(write_device_background(std::nullopt)), "null");
  // The braces fill red, green, blue, alpha in that order, while the output is ordered by key, so
  // the 0.5 given first is printed last.
  EXPECT_EQ(text_of(write_device_background(
                DeviceBackgroundRow{.kind = ReadDeviceBackground::Color, .color = {0.5f, 0.25f, 1, 1}})),
            R"({"color":{"alpha":1.0,"blue":1.0,"green":0.25,"red":0.5},"type":"color"})");
  EXPECT_EQ(text_of(write_device_background(DeviceBackgroundRow{.kind = ReadDeviceBackground::Hdri})),
            R"({"type":"hdri"})");
  EXPECT_EQ(text_of(write_status_bar(prototype::DeviceStatusBar::Hidden)), R"("hidden")");

  // The NaN sits in the last slot to show that a rectangle keeps four elements, with null in place
  // of the bad one.
  CaptureReport report{.surfaces = {{Surface::ColourPicker, {1, 2, 3, std::numeric_limits<float>::quiet_NaN()}}},
                       .warning = "w"};
  EXPECT_EQ(text_of(write_capture_report(report)),
            R"({"surfaces":[{"kind":"colour-picker","rect":[1.0,2.0,3.0,null]}],"warning":"w"})");
  EXPECT_EQ(text_of(write_capture_report({})), R"({"surfaces":[],"warning":""})");
  EXPECT_EQ(text_of(id_value(uuid_of(kUpper))), "\"" + std::string(kLower) + "\"");
  // 0.1f has no exact binary form, so its expected text is built through from_f32 instead of being
  // spelled out; -2 keeps its fraction as -2.0.
  EXPECT_EQ(text_of(f32_pair({0.1f, -2})), "[" + text_of(json::Value::from_f32(0.1f)) + ",-2.0]");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::readback
