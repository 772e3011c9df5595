/*
 * Checks the context row through its built scene: which chip nodes exist, how wide they are, and
 * which intents a press and release on a clear button give. Most cases go through `Row`, which
 * sets geometry, rebuilds and lays out in one step, while the update test drives a bare
 * `ContextRow` to see when it turns dirty. Expected widths are derived from `measure_chip_text`,
 * so they hold whatever the font's real advances are.
 */
#include "ui/bands/omnibar/context_row.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/text/measure.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::omnibar {
namespace FLORN_UNIT {

using renderer::layout::Shaper;

// Item `i` gets the key "node-i". The second item asks for an icon that the test set lacks, so
// each list of two or more also covers a chip without a kind glyph.
std::vector<OmnibarContextItem> items(const std::vector<std::string>& labels) {
  std::vector<OmnibarContextItem> out;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    out.push_back({labels[i], i == 1 ? "no-such-icon" : "square", role_id(fmt::format("node-{}", i))});
  }
  return out;
}

std::optional<Rect> box(const ContextRow& row, const std::string& role) { return row.surface.bounds_of(role_id(role)); }

// Geometry is set before `layout` because the build reads the width, and bounds can be asked for
// only once the surface is laid out.
struct Row {
  Row(const std::vector<std::string>& labels, float width, std::optional<std::string> skill = std::nullopt) {
    row.set_geometry(width, true);
    row.rebuild_nodes(items(labels), skill, false, icons);
    row.layout(shaper);
  }
  ContextRow row;
  testing::SquareIcons icons;
  Shaper shaper;
};

TEST(ContextRow, FiveItemsGiveFourChipsAndACount) {
  Row four({"a", "b", "c", "d"}, 800);
  EXPECT_TRUE(box(four.row, "omnibar/context/chip/3"));
  EXPECT_FALSE(box(four.row, "omnibar/context/more"));

  Row five({"Frame", "Text", "Rect", "Star", "Line"}, 800);
  EXPECT_FALSE(box(five.row, "omnibar/context/chip/4"));
  EXPECT_EQ(payload_of<domain::Text>(five.row.surface.scene, role_id("omnibar/context/more/name"))->content(), "+1");
  Shaper shaper;
  const Rect chip = box(five.row, "omnibar/context/chip/0").value();
  // At 800 there is room for all four labels, so nothing shrinks and the width is the measured
  // text plus the fixed 42.
  EXPECT_EQ(chip, (Rect{44, 12, measure_chip_text("Frame", shaper) + 42.0F, 24}));
  const Rect next = box(five.row, "omnibar/context/chip/1").value();
  EXPECT_FLOAT_EQ(next.x, chip.x + chip.width + 4.0F);
  // An icon the set lacks leaves the chip without its kind glyph.
  EXPECT_NE(five.row.surface.scene.node(role_id("omnibar/context/chip/0/kind")), nullptr);
  EXPECT_EQ(five.row.surface.scene.node(role_id("omnibar/context/chip/1/kind")), nullptr);
  EXPECT_NE(five.row.surface.scene.node(role_id("omnibar/context/chip/0/x")), nullptr);
  EXPECT_EQ(five.row.surface.roles.get(role_id("omnibar/context/chip/2/clear"))->name, "Remove Rect from context");
  // Only the first four items' icons are fetched, plus "x".
  EXPECT_EQ(five.icons.asks, 5U);
}

TEST(ContextRow, LongLabelsShrinkAlikeAndCapAt120) {
  const std::string long_label(80, 'W');
  Shaper shaper;
  // Guards the test itself: a label narrower than the cap would not show that the cap works.
  ASSERT_GT(measure_chip_text(long_label, shaper), 120.0F);
  Row wide({long_label}, 800);
  EXPECT_EQ(box(wide.row, "omnibar/context/chip/0")->width, 120.0F + 42.0F);

  // Two chips take 60 for the ends, 4 for the gap and 2 * 42 = 84 around the labels. What is left
  // of `row_width` is half the labels' sum, so the shrink factor is 0.5 for both.
  const float ab = measure_chip_text("abcd", shaper);
  const float w = measure_chip_text("wxyzwxyz", shaper);
  // Room for exactly half of the labels' sum.
  const float row_width = 60.0F + 4.0F + 84.0F + (ab + w) / 2.0F;
  Row narrow({"abcd", "wxyzwxyz"}, row_width);
  EXPECT_NEAR(box(narrow.row, "omnibar/context/chip/0")->width - 42.0F, ab / 2.0F, 0.01F);
  EXPECT_NEAR(box(narrow.row, "omnibar/context/chip/1")->width - 42.0F, w / 2.0F, 0.01F);
  // 40 - 60 - 4 - 84 is negative and is clamped to 0, so labels shrink to nothing but the chips
  // keep their 42.
  Row none({"abcd", "wxyzwxyz"}, 40);
  EXPECT_EQ(box(none.row, "omnibar/context/chip/1")->width, 42.0F);
}

TEST(ContextRow, ClearButtonsYieldTheirIntents) {
  Row row({"Frame"}, 600, "review");
  EXPECT_EQ(payload_of<domain::Text>(row.row.surface.scene, role_id("omnibar/context/skill/name"))->content(),
            "/review");
  const Rect clear = box(row.row, "omnibar/context/chip/0/clear").value();
  // The press alone yields no checked result; the intent is expected from the release at the same
  // point.
  row.row.pointer(PointerEvent::press(clear.x + 2, clear.y + 2));
  EXPECT_EQ(row.row.pointer(PointerEvent::release(clear.x + 2, clear.y + 2)),
            std::vector<Intent>{Intent::RemoveContextItem{role_id("node-0")}});
  const Rect skill = box(row.row, "omnibar/context/skill/clear").value();
  EXPECT_EQ(skill.x, box(row.row, "omnibar/context/skill")->x + 136.0F);
  row.row.pointer(PointerEvent::press(skill.x + 2, skill.y + 2));
  EXPECT_EQ(row.row.pointer(PointerEvent::release(skill.x + 2, skill.y + 2)), std::vector<Intent>{Intent::ClearSkill{}});
}

TEST(ContextRow, UpdatesOnlyOnChangeAndStaysEmptyWhenHidden) {
  ContextRow row;
  testing::SquareIcons icons;
  testing::FixedAdvanceMeasure measure;
  row.rebuild_nodes({}, std::nullopt, false, icons);
  row.layout(measure);
  EXPECT_EQ(row.surface.scene.node(role_id("omnibar/context")), nullptr);
  // Equal data counts as unchanged only after `layout` has cleared `dirty`, which is why a layout
  // stands before both false answers.
  EXPECT_FALSE(row.update({}, std::nullopt, false));
  EXPECT_TRUE(row.update({}, std::nullopt, true));
  row.layout(measure);
  // The row is still hidden and empty here, so this shows that the theme is applied even when no
  // chips are built.
  EXPECT_EQ(row.surface.palette, Palette::dark());
  // `update` fetches no icons, so the layout that follows builds a chip while `item_icons` is
  // empty.
  EXPECT_TRUE(row.update(items({"a"}), std::nullopt, true));
  row.layout(measure);
  EXPECT_FALSE(row.update(items({"a"}), std::nullopt, true));
}

TEST(ContextRow, ContextNamesAndModelWord) {
  EXPECT_EQ(context_names({}), "");
  EXPECT_EQ(context_names({"a"}), "a");
  EXPECT_EQ(context_names({"a", "b"}), "a, b");
  EXPECT_EQ(context_names({"a", "b", "c"}), "a, b +1");
  EXPECT_EQ(model_word("Sonnet", "anthropic"), "Sonnet");
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::omnibar
