/*
 * Checks the builder by inserting into a test surface and reading back the scene nodes and role
 * entries, which are found again through the id that `role_id` derives from a role path. The death
 * tests cover the inserts that stop the program and match the message printed on the way out. The
 * field tests go through a `FieldPartCache` first, since `input_field` takes its six ids from
 * there.
 */
#include "ui/widgets/builder.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/chrome_scene.hpp"
#include "ui/testing/chrome_surface.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using Surface = testing::ChromeSurface;

// Throws with the role path when the node is missing, so a failed lookup names the role instead of
// dereferencing null.
const domain::Node& node_of(const domain::Scene& scene, std::string_view role) {
  const domain::Node* node = scene.node(role_id(role));
  if (node == nullptr) throw std::runtime_error(std::string(role));
  return *node;
}

TEST(Builder, FrameHugsOnlyAtHeightZero) {
  Surface s;
  s.builder.frame(s.scene.root(), "hug", domain::LayoutDirection::Vertical, 100, 0, 4);
  s.builder.frame(s.scene.root(), "fixed", domain::LayoutDirection::Vertical, 100, 30, 4);
  EXPECT_EQ(node_of(s.scene, "hug").sizing.height.mode, domain::SizingMode::Hug);
  EXPECT_EQ(node_of(s.scene, "fixed").sizing.height.mode, domain::SizingMode::Fixed);
  const auto* frame = node_of(s.scene, "hug").data.get_if<domain::Frame>();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->fill.empty());
  EXPECT_EQ(frame->auto_layout->gap, 8.0F);
  EXPECT_EQ(s.roles.get(role_id("hug"))->kind, RoleKind::Plain);
}

// 100000 itself is still valid, and -0.0 passes because it compares equal to 0. The "zero" frame
// has no expectation of its own: it passes by not stopping the program.
TEST(Builder, PaddingAtTheLimitPasses) {
  Surface s;
  s.builder.frame(s.scene.root(), "edge", domain::LayoutDirection::Horizontal, 10, 10, 100000.0F);
  s.builder.frame(s.scene.root(), "zero", domain::LayoutDirection::Horizontal, 10, 10, -0.0F);
  EXPECT_TRUE(s.scene.nodes().contains_key(role_id("edge")));
}

using BuilderDeathTest = ::testing::Test;

TEST(BuilderDeathTest, InvalidPaddingStopsTheProgram) {
  for (float padding : {-1.0F, std::numeric_limits<float>::quiet_NaN(), 100001.0F}) {
    SCOPED_TRACE(padding);
    // The statement runs in a child process, so the surface is built inside the block and the loop
    // goes on to the next padding after each death.
    EXPECT_DEATH(
        {
          Surface s;
          s.builder.frame(s.scene.root(), "bad/pad", domain::LayoutDirection::Horizontal, 10, 10, padding);
        },
        "invalid chrome auto layout: bad/pad");
  }
}

// Both inserts derive the same id from "twice", so the second one is refused.
TEST(BuilderDeathTest, RefusedInsertStopsTheProgram) {
  EXPECT_DEATH(
      {
        Surface s;
        s.builder.frame(s.scene.root(), "twice", domain::LayoutDirection::Horizontal, 10, 10, 0);
        s.builder.frame(s.scene.root(), "twice", domain::LayoutDirection::Horizontal, 10, 10, 0);
      },
      "invalid chrome widget twice: ");
}

TEST(BuilderDeathTest, MissingCacheEntryStopsTheProgram) {
  EXPECT_DEATH(chrome_fault("no entry found for key"), "no entry found for key");
}

TEST(Builder, FieldPartIdsAreCachedPerRole) {
  FieldPartCache cache;
  const FieldParts& parts = Builder::field_part_ids(cache, "inspector/x");
  EXPECT_EQ(parts.field(), role_id("inspector/x"));
  EXPECT_EQ(parts.row(), role_id("inspector/x/row"));
  EXPECT_EQ(parts.label(), role_id("inspector/x/label"));
  EXPECT_EQ(parts.value(), role_id("inspector/x/value"));
  EXPECT_EQ(parts.selection(), role_id("inspector/x/selection"));
  EXPECT_EQ(parts.caret(), role_id("inspector/x/caret"));
  // The same address proves that the second lookup returned the stored entry. References into an
  // `unordered_map` survive rehashing, so `parts` may be held while other fields are added.
  EXPECT_EQ(&Builder::field_part_ids(cache, "inspector/x"), &parts);
  EXPECT_EQ(cache.size(), 1U);
}

TEST(Builder, BorderedRectBlendsInputOverCard) {
  for (bool dark : {false, true}) {
    Surface s;
    s.builder.palette = Palette::of(dark);
    s.builder.bordered_rect(s.scene.root(), "r", Rgb{1, 2, 3}, 5, 6, 20, 10, true);
    const auto& node = node_of(s.scene, "r");
    const auto* frame = node.data.get_if<domain::Frame>();
    ASSERT_EQ(frame->strokes.size(), 1U);
    const Rgb expected = dark ? Rgb{0x3a, 0x3a, 0x3a} : Rgb{0xe5, 0xe5, 0xe5};
    // The stroke must hold the already blended, opaque colour, not the `input` colour with its
    // alpha.
    EXPECT_EQ(std::get<domain::Paint::Solid>(frame->strokes[0].paints[0].kind).color, expected.rgba());
    EXPECT_EQ(node.transform.translation.x, 5.0F);
    EXPECT_FALSE(frame->auto_layout);
  }
}

TEST(Builder, InputFieldHoldsItsValueAndHiddenParts) {
  Surface s;
  FieldPartCache cache;
  const FieldParts& parts = Builder::field_part_ids(cache, "inspector/w");
  s.builder.input_field(s.scene.root(), parts, "12.5", 80);
  EXPECT_EQ(s.roles.get(parts.field())->kind, RoleKind::TextField);
  EXPECT_EQ(s.roles.get(parts.field())->tooltip, "12.5");
  // Caret and selection exist from the start but hidden, so their ids resolve before the field is
  // ever edited.
  EXPECT_FALSE(s.scene.node(parts.caret())->visible);
  EXPECT_FALSE(s.scene.node(parts.selection())->visible);
  EXPECT_EQ(s.roles.get(parts.caret())->kind, RoleKind::FieldPart);
  const auto* value = s.scene.node(parts.value())->data.get_if<domain::Text>();
  EXPECT_EQ(value->spans[0].style.family, "JetBrains Mono");
  EXPECT_EQ(value->content(), "12.5");
}

}  // namespace
}  // namespace florn::ui
