/*
 * Checks the time text at its calendar and format limits, and the row fill in two ways. One test
 * sets the role flags by hand and calls `paint_recent_rows` alone; the other sends pointer events
 * through a laid-out surface, in both themes. Each reads the fill back from the row's frame in the
 * scene.
 */
#include "ui/bands/welcome/recent_rows.hpp"

#include <gtest/gtest.h>

#include "domain/scene/appearance_setters.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/window_surface.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;

TEST(WelcomeRecentRows, UtcTimeTexts) {
  // The cases sit on edges: a leap day in a century year, the last millisecond with a four-digit
  // year and the one after it, then the last writable time and the first one beyond it.
  const struct {
    std::uint64_t ms;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {951782400123, "2000-02-29T00:00:00.123Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
      {253402300800000, "+010000-01-01T00:00:00.000Z"},
      {8640000000000000, "+275760-09-13T00:00:00.000Z"},
      {8640000000000001, "8640000000000001 ms UTC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(welcome::utc_timestamp(c.ms), c.text);
  }
}

TEST(WelcomeRecentRows, HoveredOrFocusedRowsAreFilled) {
  WindowSurface surface;
  surface.reset(false);
  const auto list = surface.frame(surface.scene.root(), "welcome/list", true, 300, 200, 0, 0, std::nullopt);
  std::vector<NodeId> rows;
  for (int i = 0; i < 3; ++i) {
    rows.push_back(surface.button(list, "welcome/recent/" + std::to_string(i), "Project", 300, 48, true, false,
                                  SurfaceAction{SurfaceAction::Local{1, 0}}));
  }
  // The flags are set directly, without pointer events, so only the painting is under test here.
  surface.roles.get_mut(rows[0])->hovered = true;
  surface.roles.get_mut(rows[1])->focused = true;
  (void)florn::domain::set_fill(surface.scene, rows[2], {surface.palette.solid(Token::Card)});
  // The third row was given a fill beforehand and has no state, so an empty fill afterwards proves
  // that painting clears it and does not merely skip it.
  welcome::paint_recent_rows(surface);
  const auto fill_of = [&](const NodeId& id) { return surface.scene.node(id)->data.get_if<florn::domain::Frame>()->fill; };
  EXPECT_EQ(fill_of(rows[0]), (std::vector<florn::domain::Paint>{surface.palette.solid(Token::Muted)}));
  EXPECT_EQ(fill_of(rows[1]), (std::vector<florn::domain::Paint>{surface.palette.solid(Token::Muted)}));
  EXPECT_TRUE(fill_of(rows[2]).empty());
}

TEST(WelcomeRecentRows, APressedRowKeepsThePressedColour) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    WindowSurface surface;
    surface.reset(dark);
    const NodeId list = surface.frame(surface.scene.root(), "welcome/list", true, 300, 200, 0, 0, std::nullopt);
    const NodeId row = surface.button(list, "welcome/recent/0", "Project", 300, 48, true, false,
                                      SurfaceAction{SurfaceAction::Local{1, 0}});
    surface.capture_visuals();
    florn::ui::testing::FixedAdvanceMeasure measure;
    // The row is 300 by 48 at the list's origin, so once laid out it lies under (10, 10) and not
    // under (500, 500).
    surface.layout(measure);
    const auto fill_of = [&] { return surface.scene.node(row)->data.get_if<florn::domain::Frame>()->fill; };
    const std::vector<florn::domain::Paint> pressed = {surface.palette.solid(Token::Muted)};
    EXPECT_EQ(surface.palette.rgb(Token::Muted), dark ? (Rgb{0x26, 0x26, 0x26}) : (Rgb{0xf5, 0xf5, 0xf5}));
    // Pressed and hovered, then pressed with the pointer moved off the row.
    surface.pointer(PointerEvent::move(10, 10));
    surface.pointer(PointerEvent::press(10, 10));
    // Focus alone would also fill the row. It is dropped before the states are applied, so the
    // fill checked next has to come from press or hover.
    surface.focused.reset();
    surface.apply_visual_states();
    welcome::paint_recent_rows(surface);
    EXPECT_EQ(fill_of(), pressed);
    // The pointer leaves while still held down; painting again must not clear the row.
    surface.pointer(PointerEvent::move(500, 500));
    welcome::paint_recent_rows(surface);
    EXPECT_EQ(fill_of(), pressed);
    // Cancelling ends the press. With focus dropped as well and the states applied again, no
    // reason for a fill is left.
    surface.pointer(PointerEvent::cancel());
    surface.focused.reset();
    surface.apply_visual_states();
    welcome::paint_recent_rows(surface);
    EXPECT_TRUE(fill_of().empty());
  }
}

}  // namespace FLORN_UNIT
