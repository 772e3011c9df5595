/*
 * Checks the bar's hit rectangles, the bar's scene, and the device menu's scene with its row
 * picking, all without a window. The scene tests find nodes by name among the root's children and
 * compare their translations, so renaming or moving a node in a scene builder shows up here. Most
 * expected positions are worked out by hand from a fixed window width, except where a measured
 * text width enters.
 */
#include "editor/present/bar_scene.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/prototype/device_catalogue.hpp"
#include "editor/present/bar_layout.hpp"
#include "editor/present/picker_scene.hpp"

namespace florn::renderer::window::present {
namespace FLORN_UNIT {

// The root's children by name, in order.
std::vector<const domain::Node*> named(const domain::Scene& scene, const std::string& name) {
  // The pointers lead into `scene`, which must outlive them; a name that is not found gives an
  // empty vector.
  std::vector<const domain::Node*> out;
  for (const domain::NodeId& id : scene.node(scene.root())->children) {
    const domain::Node* node = scene.node(id);
    if (node->name == name) out.push_back(node);
  }
  return out;
}

base::Vec2 place(const domain::Node* node) {
  return {node->transform.translation.x, node->transform.translation.y};
}

TEST(BarLayout, HitAnswersTheControlUnderThePoint) {
  constexpr float kWidth = 1200.0F;
  const BarLayout layout = BarLayout::for_width(kWidth);
  struct Case {
    base::Vec2 point;
    BarControl expected;
  };
  // At x distances measured from the right edge, the cases touch both corners of the chooser and
  // the gaps between controls. The rectangles span y 8 to 40, so 40 still hits and 41 does not.
  const std::vector<Case> cases = {
      {{kWidth - 24, 24}, BarControl::Close},
      {{kWidth - 200, 30}, BarControl::DeviceChooser},
      {{10, 10}, BarControl::None},
      {{kWidth - 272, 8}, BarControl::DeviceChooser},  // edges count
      {{kWidth - 152, 40}, BarControl::DeviceChooser},
      {{kWidth - 150, 24}, BarControl::None},  // the gap between chooser and rotate
      {{kWidth - 148, 24}, BarControl::Rotate},
      {{kWidth - 100, 24}, BarControl::Restart},
      {{kWidth - 60, 24}, BarControl::Fit},
      {{kWidth - 24, 41}, BarControl::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y);
    EXPECT_EQ(layout.hit(c.point), c.expected);
  }
}

TEST(BarScene, PlacesTextsIconsAndButtons) {
  const ui::Palette palette = ui::Palette::light();
  const domain::Scene scene = bar_scene("Onboarding", "2 of 5 · Sign in", "iPhone 16", 1200.0F, palette);
  EXPECT_EQ(scene.name(), "Present bar");
  ASSERT_EQ(named(scene, "present/bar").size(), 1U);
  const domain::Frame* bar = named(scene, "present/bar")[0]->data.get_if<domain::Frame>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->fill, domain::Paint::one(palette.rgba(ui::Token::Background)));
  const domain::Frame* hairline = named(scene, "present/hairline")[0]->data.get_if<domain::Frame>();
  EXPECT_EQ(hairline->fill, domain::Paint::one(palette.blend(ui::Token::Border, ui::Token::Background).rgba()));
  EXPECT_EQ(place(named(scene, "present/hairline")[0]), (base::Vec2{0, 47}));

  const domain::Text* flow = named(scene, "present/flow")[0]->data.get_if<domain::Text>();
  ASSERT_NE(flow, nullptr);
  // The flow's width comes from measuring text, so it is only bounded here, and the progress
  // text's expected place is derived from whatever it turned out to be.
  EXPECT_GT(flow->size.x, 0.0F);
  EXPECT_LE(flow->size.x, 0.44F * (1200.0F - 376.0F));
  const domain::Node* progress = named(scene, "present/progress")[0];
  EXPECT_EQ(place(progress), (base::Vec2{88.0F + flow->size.x + 12.0F, 15.0F}));
  EXPECT_FLOAT_EQ(progress->data.get_if<domain::Text>()->size.x, 1200.0F - 288.0F - flow->size.x - 12.0F);

  EXPECT_EQ(place(named(scene, "present/device-name")[0]), (base::Vec2{954, 15}));
  // Button icons sit 9 points inside their rectangles: rotate starts at 1200 - 148 = 1052, so its
  // icon is at 1061. The chooser's icon and chevron are at 1200 - 266 and 1200 - 186.
  for (const auto& [icon, x] : std::vector<std::pair<std::string, float>>{
           {"present/rotate-cw-square", 1061}, {"present/rotate-ccw", 1097}, {"present/maximize-2", 1133},
           {"present/x", 1169}, {"present/device-icon", 934}, {"present/device-chevron", 1014}}) {
    SCOPED_TRACE(icon);
    ASSERT_EQ(named(scene, icon).size(), 1U);
    EXPECT_EQ(place(named(scene, icon)[0]).x, x);
  }
}

TEST(BarScene, FlowWidthNeverExceedsItsShareOfANarrowWindow) {
  // At width 300 both texts shrink to nothing: 300 - 376 is negative, so the flow's share is zero,
  // and the progress text is left with 300 - 288 - 0 - 12 = 0.
  const domain::Scene scene = bar_scene("A rather long flow name", "1 of 1 · Home", "Screen only", 300.0F,
                                        ui::Palette::dark());
  EXPECT_EQ(named(scene, "present/flow")[0]->data.get_if<domain::Text>()->size.x, 0.0F);
  EXPECT_EQ(named(scene, "present/progress")[0]->data.get_if<domain::Text>()->size.x, 0.0F);
}

TEST(PickerScene, SpansTheRightOfTheWindowAndChecksOnlyTheChosenPreset) {
  const ui::Palette palette = ui::Palette::light();
  const PickerScene picker = picker_scene(1000.0F, std::string_view("iphone-16-pro"), palette);
  EXPECT_EQ(picker.scene.name(), "Present device menu");
  // The menu is expected 320 points wide, ending 8 points before the right edge and starting at
  // the bar's bottom. Its height of 596 holds 21 rows of 28 points with 4 points above and below.
  EXPECT_EQ(picker.rect, (domain::Bounds{672, 48, 992, 644}));
  EXPECT_EQ(named(picker.scene, "present/model-icon").size(), 20U);
  const std::vector<const domain::Node*> checks = named(picker.scene, "present/model-check");
  ASSERT_EQ(checks.size(), 1U);
  // The chosen preset is the third row, index 2, whose top is at 52 + 56 = 108; the check sits 7
  // points below that.
  EXPECT_EQ(place(checks[0]), (base::Vec2{672 + 290, 52 + 28 * 2 + 7}));
  const domain::Node* row = named(picker.scene, "present/model/iphone-16-pro").at(0);
  EXPECT_EQ(row->data.get_if<domain::Text>()->content(), "iPhone 16 Pro");
  EXPECT_EQ(place(named(picker.scene, "present/screen-only")[0]), (base::Vec2{704, 617}));

  EXPECT_TRUE(named(picker_scene(1000.0F, std::nullopt, palette).scene, "present/model-check").empty());
  // Compared byte for byte.
  EXPECT_TRUE(named(picker_scene(1000.0F, std::string_view("iPhone-16-pro"), palette).scene, "present/model-check")
                  .empty());
}

TEST(PickerScene, RowsPickPresetsThenScreenOnly) {
  const PickerScene picker = picker_scene(1000.0F, std::nullopt, ui::Palette::light());
  const auto presets = domain::device_models();
  // The row numbers below rest on this count: 0 to 19 are presets and 20 is screen only.
  ASSERT_EQ(presets.size(), 20U);
  struct Case {
    float y;
    std::optional<std::size_t> row;
  };
  // At y 644 the expected row is 21, since (644 - 52) / 28 is just over 21. That is one past the
  // screen-only row, so a row being present does not mean it names an entry.
  const std::vector<Case> cases = {
      {48, 0},             // above the first row's top counts as the first row
      {52 + 5, 0},         // the first row
      {52 + 28 * 19 + 27, 19},
      {52 + 28 * 20 + 1, 20},  // the 21st row: screen only
      {630, 20},
      {644, 21},           // the bottom edge is inside
      {645, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    EXPECT_EQ(picker_row(picker, {700, c.y}), c.row);
  }
  // The left edge is at 672, so 671 misses, while the right edge at 992 still counts; (300 - 52) /
  // 28 = 8.86 gives row 8.
  EXPECT_EQ(picker_row(picker, {671, 300}), std::nullopt);
  EXPECT_EQ(picker_row(picker, {992, 300}), 8U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window::present
