// The left panel's measured placements (tab labels, the rename caret and
// selection) against the text engine's real measure.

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

}  // namespace FLORN_UNIT
