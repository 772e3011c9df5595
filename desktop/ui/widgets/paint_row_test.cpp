/*
 * Checks paint rows from two sides: the caption as a plain function of the paint, and the built
 * row through its controls, roles and nodes. The second half turns to the builder's labelled field
 * and colour chip, the parts such rows are made of. Those tests look at raw nodes where the
 * builder sets a size, and resolve the scene where the caption and value must be compared in
 * place.
 */
#include "ui/widgets/paint_row.hpp"

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/testing/fixed_advance_measure.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

// Alpha is fixed at 1; passing false for the last argument gives a paint that is switched off.
domain::Paint solid(float r, float g, float b, bool enabled = true) {
  return domain::Paint{domain::Paint::Solid{domain::Rgba{r, g, b, 1.0F}, enabled}};
}

// Only the gradient kind is set, since captions and intents depend on nothing else in it.
domain::Paint gradient(domain::GradientKind kind) {
  domain::Paint::Gradient g;
  g.gradient.kind = kind;
  return domain::Paint{g};
}

TEST(PaintRow, CaptionsNameTheColourOrKind) {
  // Channels outside 0 to 1 end at the nearest limit, so 2.0 reads FF and -1.0 reads 00. A style
  // name wins over the kind: the radial gradient is captioned "Brand".
  const struct {
    PaintRow row;
    std::string caption;
  } cases[] = {
      {PaintRow{{0, 0}, std::nullopt, solid(1.0F, 0.5F, 0.0F), 0}, "FF8000"},
      {PaintRow{{0, 0}, std::nullopt, solid(2.0F, -1.0F, 0.0F), 0}, "FF0000"},
      {PaintRow{{0, 0}, std::nullopt, gradient(domain::GradientKind::Linear), 0}, "gradient"},
      {PaintRow{{0, 0}, std::string("Brand"), gradient(domain::GradientKind::Radial), 0}, "Brand"},
      {PaintRow{{0, 0}, std::nullopt, domain::Paint{domain::Paint::Image{}}, 0}, "image"},
      {PaintRow{{0, 0}, std::nullopt, domain::Paint{domain::Paint::MeshGradient{}}, 0}, "meshGradient"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.row.caption(), c.caption);
  }
}

TEST(PaintRow, ControlsComeBackChipSwatchEyeRemove) {
  domain::Scene scene = new_chrome_scene("Chrome", 9);
  Roles roles;
  Builder builder(scene, roles, Palette::light());
  IconCache cache;
  testing::SquareIcons icons;
  // Owner words 1 and 7 and index 2 all differ, so swapped arguments show up. The paint starts
  // switched off, which is why the eye's intent below carries true.
  const PaintRow row{{1, 7}, std::nullopt, solid(1.0F, 0.5F, 0.0F, false), 2};
  const auto controls = row.build(builder, scene.root(), "fills/2", 248, cache, icons);
  // The checks below index up to 3, so a shorter list must stop the test here.
  ASSERT_EQ(controls.size(), 4U);
  EXPECT_EQ(controls[0].first, role_id("fills/2/paint"));
  EXPECT_EQ(controls[1].first, role_id("fills/2/swatch"));
  EXPECT_EQ(controls[2].first, role_id("fills/2/enabled"));
  EXPECT_EQ(controls[3].first, role_id("fills/2/remove"));
  EXPECT_EQ(controls[0].second, Intent(Intent::EditPaint{1, 7, 2}));
  // Chip and swatch are separate controls that open the same editor.
  EXPECT_EQ(controls[1].second, controls[0].second);
  EXPECT_EQ(controls[2].second,
            Intent(Intent::EditPaintList{1, PaintListAction::SetEnabled, true, 0.0F, 7, 2}));
  EXPECT_EQ(controls[3].second, Intent(Intent::EditPaintList{1, PaintListAction::Remove, false, 0.0F, 7, 2}));
  EXPECT_EQ(roles.get(role_id("fills/2/swatch"))->kind, RoleKind::Swatch);
  EXPECT_EQ(roles.get(role_id("fills/2/enabled/glyph"))->name, "eye-off");
  EXPECT_EQ(roles.get(role_id("fills/2/enabled"))->active, Tri::Off);
  // A disabled paint still shows its colour in the swatch.
  const auto& swatch = scene.node(role_id("fills/2/swatch"))->data.get_if<domain::Frame>()->fill;
  EXPECT_TRUE(swatch[0].enabled());
  // In a paint row the caption node is "fills/2/kind", next to the chip's role, whereas the bare
  // "chip" role further down gets "chip/name" beneath it.
  EXPECT_EQ(scene.node(role_id("fills/2/kind"))->data.get_if<domain::Text>()->content(), "FF8000");

  // The second row gets its own scene and roles; the icon cache is reused, as it is tied to
  // neither.
  domain::Scene other = new_chrome_scene("Chrome", 9);
  Roles other_roles;
  Builder b2(other, other_roles, Palette::light());
  const PaintRow angular{{0, 0}, std::nullopt, gradient(domain::GradientKind::Angular), 0};
  EXPECT_EQ(angular.build(b2, other.root(), "s", 248, cache, icons)[0].second,
            Intent(Intent::EditAngularGradient{0, 0, 0}));
}

TEST(InspectorFields, LabelledFieldAndChipNames) {
  domain::Scene scene = new_chrome_scene("Chrome", 9);
  Roles roles;
  Builder builder(scene, roles, Palette::light());
  builder.labelled_field(scene.root(), "f", "Font", 30, "Inter", true);
  // With a chevron the value must end 24 before the right edge, here at 6, which is left of where
  // the caption starts at 9. The box therefore shrinks to zero, and the tooltip still carries the
  // value.
  EXPECT_EQ(scene.node(role_id("f/value"))->data.get_if<domain::Text>()->size.x, 0.0F);
  EXPECT_EQ(roles.get(role_id("f"))->tooltip, "Inter");
  EXPECT_EQ(roles.get(role_id("f"))->name, "Font");
  EXPECT_EQ(roles.get(role_id("f/glyph"))->name, "chevron-down");
  EXPECT_EQ(roles.get(role_id("f/value"))->name, "Inter");
  builder.colour_chip(scene.root(), "chip", solid(0, 0, 0), 100, "000000");
  EXPECT_NE(scene.node(role_id("chip/swatch")), nullptr);
  EXPECT_NE(scene.node(role_id("chip/name")), nullptr);
  EXPECT_EQ(roles.get(role_id("chip"))->name, "Colour");
}

TEST(InspectorFields, ALabelledFieldsValueSitsBesideItsCaptionRightAligned) {
  // Captions 6 a character, values 6 a character (the double's advance).
  const struct {
    float width;
    bool chevron;
    std::string label;
    std::string value;
  } cases[] = {
      {120, false, "Opacity", "60.000004"},
      {120, true, "Sweep", "360"},
      {248, false, "Status", "the export was refused: no folder"},
      // Hardly room left: the value shrinks to what is left.
      {100, true, "Background", "Solid"},
  };
  // "Opacity" takes 42 from x 9, so its value may start at 57 and run to 111, exactly the 54 its
  // nine characters need. "Background" ends at 69, which leaves 75 to 76, a single unit for
  // "Solid".
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    domain::Scene scene = new_chrome_scene("Chrome", 9);
    Roles roles;
    Builder builder(scene, roles, Palette::light());
    builder.labelled_field(scene.root(), "f", c.label, c.width, c.value, c.chevron);
    testing::FixedAdvanceMeasure measure;
    const domain::layout::Resolved layout = domain::layout::resolve(scene, measure);
    const auto label = layout.get(role_id("f/label"));
    const auto value = layout.get(role_id("f/value"));
    ASSERT_TRUE(label && value);
    EXPECT_EQ(label->x, 9.0F);
    // Never over the caption, never past the padding or the chevron.
    EXPECT_GE(value->x, label->x + label->width + 6.0F);
    EXPECT_GE(value->width, 0.0F);
    // The right limit is 24 from the edge with a chevron and 9 without, so a field 120 wide ends
    // its value at 96 or 111 at the latest.
    EXPECT_LE(value->x + value->width, c.width - (c.chevron ? 24.0F : 9.0F));
    const auto* text = scene.node(role_id("f/value"))->data.get_if<domain::Text>();
    EXPECT_EQ(text->align, domain::TextAlign::Right);
    EXPECT_EQ(text->truncate, domain::TextTruncate::Ellipsis);
    EXPECT_EQ(text->content(), c.value);
    // The whole value stays readable as the field's tooltip.
    EXPECT_EQ(roles.get(role_id("f"))->tooltip, c.value);
  }
}

}  // namespace
}  // namespace florn::ui
