// The control tooltips without a window: the control under the pointer,
// its tooltip after the pointer rests, hidden when the pointer moves off,
// and none while the pointer is held elsewhere.

#include "editor/tooltip/control_tooltips.hpp"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "editor/bands/bands_host.hpp"
#include "editor/screens/screens.hpp"
#include "editor/testing/context_fixture.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

struct TooltipHost final : ControlTooltipHost {
  base::Vec2 cursor;
  bool busy = false;
  base::Vec2 pointer_pixel() const override { return cursor; }
  bool canvas_busy() const override { return busy; }
};

// The panels of a 1200 × 800 window over the untitled document at scale 1,
// the pointer resting on the top bar's Move tool.
class ControlTooltipsTest : public ::testing::Test {
 protected:
  ControlTooltipsTest() {
    BandsSource source;
    source.document = &fixture.session.document();
    source.open_scene = fixture.session.open_scene();
    source.tool = "select";
    source.width = 1200;
    source.height = 800;
    bands.sync(source);
    move = bands.top_bar().bounds(ui::role_id("top-bar/tool-select")).value_or(ui::Rect{});
    host.cursor = {move.x + move.width / 2, move.y + move.height / 2};
  }

  ContextFixture fixture;
  Screens screens;
  Bands bands;
  shell::PhysicalSize window_size{1200, 800};
  ui::Palette palette = ui::Palette::light();
  TooltipHost host;
  ui::Rect move;
  ControlTooltips tooltips{fixture.context, screens, bands, window_size, palette, host};
};

TEST_F(ControlTooltipsTest, ShowsAfterThePointerRestsAndHidesWhenItMovesOff) {
  ASSERT_GT(move.width, 0.0F);
  tooltips.update(1000, true);
  EXPECT_FALSE(tooltips.state().showing());
  EXPECT_EQ(tooltips.due_ms(), 1500u);
  EXPECT_TRUE(tooltips.overlay().empty());

  tooltips.update(1499, false);
  EXPECT_FALSE(tooltips.state().showing());
  const int before = fixture.redraws.count;
  tooltips.update(1500, false);
  ASSERT_TRUE(tooltips.state().showing());
  EXPECT_GT(fixture.redraws.count, before);
  EXPECT_EQ(tooltips.due_ms(), std::nullopt);
  // The tool's name with its shortcut's legend.
  EXPECT_EQ(tooltips.state().target()->text, "Move");
  EXPECT_EQ(tooltips.state().target()->detail, std::optional<std::string>("V"));
  EXPECT_FALSE(tooltips.overlay().empty());

  // Onto the canvas: the tooltip hides and the window is drawn again.
  host.cursor = {600, 400};
  const int shown = fixture.redraws.count;
  tooltips.update(1600, true);
  EXPECT_FALSE(tooltips.state().showing());
  EXPECT_GT(fixture.redraws.count, shown);
  EXPECT_TRUE(tooltips.overlay().empty());
}

TEST_F(ControlTooltipsTest, NoneIsDueWhileAButtonIsHeldOrTheCanvasHoldsThePointer) {
  struct Case {
    const char* what;
    bool button;
    bool busy;
  };
  for (const Case c : {Case{"a button held", true, false}, Case{"the canvas busy", false, true}}) {
    SCOPED_TRACE(c.what);
    tooltips.clear(0);
    tooltips.button(c.button);
    host.busy = c.busy;
    tooltips.update(1000, true);
    tooltips.update(2000, false);
    EXPECT_FALSE(tooltips.state().showing());
    EXPECT_EQ(tooltips.due_ms(), std::nullopt);
  }
  // Let go: the rest starts over from the next move.
  tooltips.button(false);
  host.busy = false;
  tooltips.update(3000, true);
  EXPECT_EQ(tooltips.due_ms(), 3500u);
}

TEST_F(ControlTooltipsTest, ClearingHidesTheShowingTooltip) {
  tooltips.update(0, true);
  tooltips.update(500, false);
  ASSERT_TRUE(tooltips.state().showing());
  const int shown = fixture.redraws.count;
  tooltips.clear(600);
  EXPECT_FALSE(tooltips.state().showing());
  EXPECT_EQ(tooltips.state().target(), std::nullopt);
  EXPECT_GT(fixture.redraws.count, shown);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
