// The left panel's measured placements (tab labels, the rename caret and
// selection) against the text engine's real measure.

#include <string>

#include <gtest/gtest.h>

#include "renderer/passes/text/measure.hpp"
#include "ui/bands/left_panel/left_panel.hpp"
#include "ui/bands/left_panel/left_panel_fixture.hpp"
#include "ui/widgets/text_field.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;
using namespace florn::ui::left_panel;

TEST(LeftPanelRealText, TabLabelsCentreAndRenameMarksFollowTheText) {
  florn::renderer::layout::Shaper shaper;
  LeftPanel panel(400.0F);
  panel.session = std::make_unique<TextSession>();
  const auto icons = florn::ui::left_panel::testing::panel_icons();
  const LeftPanelModel model = florn::ui::left_panel::testing::flat_model(1, 2);
  panel.rebuild(model, icons);
  panel.begin_rename(1);
  panel.key(KeyEvent::named(KeyName::ArrowLeft));
  panel.rebuild(model, icons);
  panel.layout(shaper);

  const auto* label = payload_of<florn::domain::Text>(panel.scene, role_id("left-panel/tabs/tab/1/label"));
  ASSERT_NE(label, nullptr);
  const float width = shaper.text(*label, false, 0.0F).width;
  EXPECT_FLOAT_EQ(panel.scene.node(role_id("left-panel/tabs/tab/1/label"))->transform.translation.x,
                  (kTabWidth - width) * 0.5F);

  // ArrowLeft collapsed the whole-name selection to its start.
  const auto* value = payload_of<florn::domain::Text>(panel.scene, role_id("left-panel/row/1/rename/value"));
  ASSERT_NE(value, nullptr);
  const florn::domain::TextSpan style = value->spans.front();
  const auto* caret = panel.scene.node(role_id("left-panel/row/1/rename/caret"));
  EXPECT_TRUE(caret->visible);
  EXPECT_EQ(caret->transform.translation.x, 0.0F);
  EXPECT_FALSE(panel.scene.node(role_id("left-panel/row/1/rename/selection"))->visible);
  panel.key(KeyEvent::named(KeyName::ArrowRight, Modifiers{.shift = true}));
  panel.rebuild(model, icons);
  panel.layout(shaper);
  const float one = TextField::prefix_width("Layer 1", style, shaper, 1);
  EXPECT_GT(one, 0.0F);
  EXPECT_FLOAT_EQ(panel.scene.node(role_id("left-panel/row/1/rename/caret"))->transform.translation.x, one);
  const auto* selection =
      payload_of<florn::domain::Frame>(panel.scene, role_id("left-panel/row/1/rename/selection"));
  EXPECT_FLOAT_EQ(selection->size.x, one);
}

TEST(LeftPanelRealText, HugeNamesShapeWhatFillsTheirRow) {
  // Names of 4 MiB, of the narrowest letters, of words and of wide
  // characters: the row shapes a few hundred glyphs, and they still run past
  // the row's name box, so the clip shows what the whole name would.
  florn::renderer::layout::Shaper shaper;
  const auto icons = florn::ui::left_panel::testing::panel_icons();
  for (const std::string piece : {"i", "word ", "\u4e2d"}) {
    SCOPED_TRACE(piece);
    std::string huge;
    while (huge.size() < (std::size_t{4} << 20)) huge += piece;
    LeftPanel panel(400.0F);
    LeftPanelModel model = florn::ui::left_panel::testing::flat_model(1, 1);
    model.rows[0].name = huge;
    panel.rebuild(model, icons);
    panel.layout(shaper);
    const auto* text = payload_of<florn::domain::Text>(panel.scene, role_id("left-panel/row/0/name/value"));
    ASSERT_NE(text, nullptr);
    const auto request = florn::renderer::text::measure::shape_runs_for(*text, 0.0F, 0.0F, 1.0F);
    const std::size_t glyphs = florn::renderer::text::measure::with_measuring_shaper(
        [&](florn::renderer::text::Shaper& s) { return s.shape(request).glyphs.size(); });
    EXPECT_LE(glyphs, 2U * 318U);
    EXPECT_GT(shaper.text(*text, false, 0.0F).width, 232.0F - 42.0F);
  }
}

}  // namespace FLORN_UNIT
