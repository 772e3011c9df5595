#include "ui/bands/welcome/recent_rows.hpp"

#include <gtest/gtest.h>

#include "domain/scene/appearance_setters.hpp"
#include "ui/widgets/window_surface.hpp"

namespace FLORN_UNIT {

using namespace florn::ui;

TEST(WelcomeRecentRows, UtcTimeTexts) {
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
    EXPECT_EQ(welcome::utc_time_text(c.ms), c.text);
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
  surface.roles.get_mut(rows[0])->hovered = true;
  surface.roles.get_mut(rows[1])->focused = true;
  (void)florn::domain::set_fill(surface.scene, rows[2], {surface.palette.solid(Token::Card)});
  welcome::paint_recent_rows(surface);
  const auto fill_of = [&](const NodeId& id) { return surface.scene.node(id)->data.get_if<florn::domain::Frame>()->fill; };
  EXPECT_EQ(fill_of(rows[0]), (std::vector<florn::domain::Paint>{surface.palette.solid(Token::Muted)}));
  EXPECT_EQ(fill_of(rows[1]), (std::vector<florn::domain::Paint>{surface.palette.solid(Token::Muted)}));
  EXPECT_TRUE(fill_of(rows[2]).empty());
}

}  // namespace FLORN_UNIT
