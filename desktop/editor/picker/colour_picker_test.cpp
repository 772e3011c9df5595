// The colour picker's own decisions on the pickers without a window: a
// gesture the control road refuses closes the picker and leaves the other
// gesture alone, a screen sample is put on the control road but refused
// while a gesture is open, and the panel stays inside a small window. Its
// drawing, its drags and image fill as undo steps, and the rows and intents
// that open it are the window's (window_menus_test.cpp).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "domain/document/document.hpp"
#include "editor/picker/colour_picker_session.hpp"
#include "editor/picker/testing/pickers_fixture.hpp"
#include "platform/sampler/x11_colour_sampler.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

namespace role = widgets::colour::role;

constexpr float kRowY = 100.0F;

domain::Paint solid(domain::Rgba colour) { return domain::Paint{domain::Paint::Solid{colour, true}}; }

// The card selected, in a window of 900 × 700 pixels at scale 1.
class ColourPicker : public ::testing::Test {
 protected:
  ColourPicker() { (void)rig_.session.set_selection({card_}); }


  const std::vector<domain::Paint>& fill() const {
    return rig_.session.document().scene(scene_)->node(card_)->data.get_if<domain::Frame>()->fill;
  }
  const widgets::colour::ColourPicker& picker() { return rig_.pickers.colour_picker()->picker; }
  // The pointer at `role`'s region, `dx`, `dy` points into it, handed to
  // the picker as the window's input hands a move on.
  void move_to(std::string_view region, float dx, float dy) {
    const widgets::colour::RegionRect r = picker().region_rect(region);
    const base::Vec2 origin = picker().surface().origin;
    rig_.host.cursor = {origin.x + r.x + dx, origin.y + r.y + dy};
    (void)rig_.pickers.colour_picker_pointer(0);
  }
  void button(bool pressed) { (void)rig_.pickers.colour_picker_pointer(pressed ? 1 : 2); }

  CardPage page_;
  PickersFixture rig_{card_page(page_)};
  const domain::SceneId& scene_ = page_.scene;
  const domain::NodeId& card_ = page_.card;
  Pickers& pickers_ = rig_.pickers;
  PickerHost& host_ = rig_.host;
};

// The control road refuses a second gesture with the session's "a gesture
// is already open" (the session's and the document changes' tests hold
// that): the picker, which asked it for one, closes and abandons nothing.
TEST_F(ColourPicker, ARefusedGestureClosesThePickerAndLeavesTheOtherGestureAlone) {
  renderer::testing::LogCapture log;
  pickers_.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  ASSERT_TRUE(rig_.session.begin_gesture(SessionLocks{}).has_value());  // someone else's drag
  host_.refuse_control = "a gesture is already open";
  move_to(role::saturation_value, 250, 150);
  button(true);
  ASSERT_FALSE(host_.controlled.empty());
  const auto* begun = std::get_if<protocol::Command>(&host_.controlled.front().value);
  ASSERT_NE(begun, nullptr);
  EXPECT_TRUE(std::holds_alternative<protocol::Command::BeginGesture>(begun->value));
  EXPECT_EQ(log.count("colour picker gesture refused reason=a gesture is already open"), 1);
  EXPECT_FALSE(pickers_.colour_picker().has_value());
  EXPECT_TRUE(rig_.session.gesture().has_value());
  EXPECT_EQ(host_.abandoned, 0) << "the other gesture is left alone";
  EXPECT_EQ(fill()[0], solid({1, 1, 1, 1}));
}

// An applied sample is one paint command on the control road, which runs it
// as one undo step as it runs a client's.
TEST_F(ColourPicker, AScreenSampleIsAppliedButRefusedWhileAGestureIsOpen) {
  pickers_.open_colour_picker({0, -1, kRowY});
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  bool posted = false;
  // The sampler's own callback: it fills the cell and posts.
  auto answer = platform::deliver_sample(pickers_.colour_picker()->sample_slot, [&] { posted = true; });
  answer(domain::Rgba{0.0F, 0.0F, 1.0F, 1.0F});
  EXPECT_TRUE(posted);
  pickers_.handle_colour_sampled();
  ASSERT_EQ(host_.controlled.size(), 1U);
  const auto* applied = std::get_if<protocol::Command>(&host_.controlled.front().value);
  ASSERT_NE(applied, nullptr);
  EXPECT_TRUE(std::holds_alternative<protocol::Command::SetProperty>(applied->value));
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  EXPECT_EQ(picker().paint(), solid({0, 0, 1, 1}));

  ASSERT_TRUE(rig_.session.begin_gesture(SessionLocks{}).has_value());
  answer = platform::deliver_sample(pickers_.colour_picker()->sample_slot, [] {});
  answer(domain::Rgba{1.0F, 0.0F, 0.0F, 1.0F});
  pickers_.handle_colour_sampled();
  EXPECT_EQ(host_.controlled.size(), 1U) << "nothing more asked";
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  EXPECT_EQ(picker().error(), "ColourSamplerBusy: another gesture is active");
  EXPECT_EQ(picker().paint(), solid({0, 0, 1, 1}));
  EXPECT_TRUE(rig_.session.gesture().has_value()) << "the other gesture is left alone";
  EXPECT_EQ(host_.abandoned, 0);
  DocumentChange change;
  ASSERT_TRUE(rig_.session.abort_gesture(change).has_value());
  // An empty cell (the event came twice) changes nothing.
  pickers_.handle_colour_sampled();
  EXPECT_EQ(host_.controlled.size(), 1U);
  EXPECT_EQ(picker().paint(), solid({0, 0, 1, 1}));
}

TEST_F(ColourPicker, ThePanelStaysInsideASmallWindow) {
  // 600 × 400 pixels at scale 2: 300 × 200 points, narrower and shorter than the panel.
  host_.window_size = {600, 400};
  rig_.parts.scale = 2.0;
  pickers_.open_colour_picker({0, -1, 150.0F});
  ASSERT_TRUE(pickers_.colour_picker().has_value());
  EXPECT_EQ(picker().surface().origin, (base::Vec2{0.0F, 0.0F}));
  EXPECT_EQ(picker().surface().size, (base::Vec2{300.0F, 200.0F}));
}

TEST(ColourPickerPlacement, BelowTheRowAboveItNearTheBottomAndClampedWhenNeitherFits) {
  struct Case {
    const char* what;
    float full_height, anchor_y, width, height;
    widgets::colour::RegionRect want;
  };
  for (const Case& c : {
           Case{"below, left of the swatch", 384, 100, 1200, 900, {616, 128, 320, 384}},
           Case{"above a row near the bottom", 384, 700, 1200, 900, {616, 316, 320, 384}},
           Case{"neither: the top edge", 384, 300, 1200, 500, {616, 0, 320, 384}},
           Case{"a window narrower than the panel", 384, 100, 250, 900, {0, 128, 250, 384}},
           Case{"an image paint's panel", 364, 100, 1200, 900, {616, 128, 320, 364}},
           Case{"no room at all", 384, 100, 0, 0, {0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(colour_picker_rect(c.full_height, c.anchor_y, c.width, c.height), c.want);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
