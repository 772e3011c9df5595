/*
 * Plays the host for a `ShapeFlyout` and checks its picks, its rows and its keys. The `Flyout`
 * fixture sends events in top bar coordinates and, after each press and release, rebuilds and lays
 * out, so that a list opened by one event has bounds for the next. Tests that call `flyout`
 * directly skip that step. The shape flyout starts with choice 3, Star, which tells its plain
 * click from a default of 0.
 */
#include "ui/band/shape_flyout.hpp"

#include <gtest/gtest.h>

#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui::top_bar {
namespace FLORN_UNIT {

// With this anchor the button covers x from 580 to 616 and y from 10 to 38, and its chevron zone
// starts at 604.
constexpr float kAnchorX = 580.0F;
constexpr float kAnchorY = 10.0F;

struct Flyout {
  explicit Flyout(ShapeFlyout start = ShapeFlyout(kAnchorX, kAnchorY), std::uint8_t shape = 3)
      : flyout(std::move(start)), choice(shape) {
    refresh();
  }
  // Passes on whether the flyout rebuilt, so a test can check that nothing changed. It always asks
  // for the light theme.
  bool refresh() {
    const bool rebuilt = flyout.rebuild(choice, false, icons);
    flyout.surface.layout(measure);
    return rebuilt;
  }
  std::vector<Intent> press(float x, float y, Modifiers m = {}) {
    auto out = flyout.pointer(PointerEvent::press(x, y, m));
    refresh();
    return out;
  }
  std::vector<Intent> release(float x, float y) {
    auto out = flyout.pointer(PointerEvent::release(x, y));
    refresh();
    return out;
  }
  // The centre of row `i` of the open list, in top bar coordinates.
  [[nodiscard]] std::pair<float, float> row(std::size_t i) const {
    // Half the list's width of 168 is 84, and a row's centre is 4 + 32 / 2 = 20 below its slot's
    // top. Row 1 gives (664, 106).
    return {kAnchorX + 84.0F, ShapeFlyout::kListTop + 34.0F * static_cast<float>(i) + 20.0F};
  }
  // Does not refresh, so after a choice the flags have changed but the old rows are still in the
  // surface.
  std::vector<Intent> key(KeyEvent event) { return flyout.key(std::move(event)); }

  ShapeFlyout flyout;
  std::uint8_t choice;
  testing::SquareIcons icons;
  testing::FixedAdvanceMeasure measure;
};

TEST(ShapeFlyout, ClickPicksTheCurrentChoiceAndChevronOrOptionOpens) {
  Flyout f;
  EXPECT_TRUE(f.press(kAnchorX + 10, kAnchorY + 10).empty());
  EXPECT_FALSE(f.flyout.open);
  // The release is 2 away from the press but still on the button, so it counts as a click and
  // gives the current choice.
  EXPECT_EQ(f.release(kAnchorX + 12, kAnchorY + 10), std::vector<Intent>{Intent::ChooseShape{3}});
  EXPECT_FALSE(f.flyout.open);
  // Released away from the button: nothing.
  f.press(kAnchorX + 10, kAnchorY + 10);
  EXPECT_TRUE(f.release(kAnchorX + 50, kAnchorY + 10).empty());

  Flyout move(ShapeFlyout::for_move(100.0F, kAnchorY), 0);
  move.press(110, kAnchorY + 5);
  EXPECT_EQ(move.release(110, kAnchorY + 5), std::vector<Intent>{Intent::ChooseMoveTool{}});

  struct Case {
    float x;
    Modifiers modifiers;
    bool opens;
  };
  Modifiers option;
  option.option = true;
  // 23.9 is just short of the chevron and only arms the button; 24.0 is its first point. Option
  // opens from anywhere on the button, but 36.0 is already past its right edge.
  for (const Case c : {Case{23.9F, {}, false}, Case{24.0F, {}, true}, Case{35.9F, {}, true}, Case{2.0F, option, true},
                       Case{36.0F, option, false}}) {
    SCOPED_TRACE(c.x);
    Flyout g;
    g.press(kAnchorX + c.x, kAnchorY + 4, c.modifiers);
    EXPECT_EQ(g.flyout.open, c.opens);
    EXPECT_EQ(g.flyout.surface.scene.node(role_id("shape-flyout")) != nullptr, c.opens);
  }
}

TEST(ShapeFlyout, OpenListPicksByClickOrByDrag) {
  Flyout f;
  f.press(kAnchorX + 30, kAnchorY + 4);
  // Released still on the button: the list stays open.
  EXPECT_TRUE(f.release(kAnchorX + 30, kAnchorY + 4).empty());
  EXPECT_TRUE(f.flyout.open);
  EXPECT_EQ(f.flyout.surface.bounds_of(role_id("shape-flyout")), (Rect{0, 0, 168, 176}));
  const auto [ex, ey] = f.row(1);
  f.flyout.pointer(PointerEvent::move(ex, ey));
  EXPECT_EQ(f.flyout.surface.hovered, role_id("shape-flyout/row/1"));
  // The first release disarmed the button, so this is an ordinary click in the list: the press
  // answers nothing and the release chooses.
  EXPECT_TRUE(f.press(ex, ey).empty());
  EXPECT_EQ(f.release(ex, ey), std::vector<Intent>{Intent::ChooseShape{1}});
  EXPECT_FALSE(f.flyout.open);
  EXPECT_EQ(f.flyout.surface.scene.node(role_id("shape-flyout")), nullptr);  // the next rebuild emptied it

  // Press on the chevron, drag onto "Line", release.
  f.press(kAnchorX + 30, kAnchorY + 4);
  const auto [lx, ly] = f.row(4);
  // No release on the button came before this, so the flyout is still armed and the next release
  // takes the drag path.
  f.flyout.pointer(PointerEvent::move(lx, ly));
  EXPECT_EQ(f.release(lx, ly), std::vector<Intent>{Intent::ChooseShape{4}});
  EXPECT_FALSE(f.flyout.open);

  // Dragged off both the button and the list: closes without a choice.
  f.press(kAnchorX + 30, kAnchorY + 4);
  EXPECT_TRUE(f.release(kAnchorX + 300, 400).empty());
  EXPECT_FALSE(f.flyout.open);

  // A press below the open list closes it.
  f.press(kAnchorX + 30, kAnchorY + 4);
  f.release(kAnchorX + 30, kAnchorY + 4);
  // 176 below the list's top is the first point past its bottom edge. The x is inside the list, so
  // only y puts the press outside.
  EXPECT_EQ(f.press(kAnchorX + 20, ShapeFlyout::kListTop + 176.0F), std::vector<Intent>{Intent::CloseMenu{}});
  EXPECT_FALSE(f.flyout.open);

  // Leaving closes too.
  f.press(kAnchorX + 30, kAnchorY + 4);
  EXPECT_TRUE(f.flyout.pointer(PointerEvent::cancel()).empty());
  EXPECT_FALSE(f.flyout.open);
}

TEST(ShapeFlyout, RowsShowTheChoiceLegendsAndGlyphs) {
  Flyout f;
  f.press(kAnchorX + 30, kAnchorY + 4);
  const WindowSurface& s = f.flyout.surface;
  const std::array<std::string_view, 5> labels = {"Rectangle", "Ellipse", "Polygon", "Star", "Line"};
  const std::array<std::string_view, 5> legends = {"R", "O", "", "", "L"};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string row = fmt::format("shape-flyout/row/{}", i);
    EXPECT_EQ(s.roles.get(role_id(row))->name, labels[i]);
    EXPECT_EQ(s.roles.get(role_id(row))->selected, tri(i == 3));
    EXPECT_EQ(s.bounds_of(role_id(row)), (Rect{4, 34.0F * static_cast<float>(i) + 4, 160, 32}));
    const auto* key = payload_of<domain::Text>(s.scene, role_id(row + "/key"));
    // Polygon and Star have an empty legend and so no key text node, which reads as "" here.
    EXPECT_EQ(key == nullptr ? "" : key->content(), legends[i]);
  }
  // "triangle" is not in the test icon set: no glyph, the row still works.
  EXPECT_EQ(s.scene.node(role_id("shape-flyout/row/2/glyph")), nullptr);
  const domain::Node* glyph = s.scene.node(role_id("shape-flyout/row/0/glyph"));
  ASSERT_NE(glyph, nullptr);
  EXPECT_EQ(glyph->transform.scale.x, 0.875F);
  const domain::Stroke& stroke = glyph->data.get_if<domain::Path>()->strokes.front();
  EXPECT_EQ(stroke.width, 1.1666666F);
  EXPECT_EQ(stroke.paints.front(), Palette::light().solid(Token::Foreground));
  // The press already refreshed, so choice, theme and flags all match the last build.
  EXPECT_FALSE(f.refresh());  // nothing changed

  // The move flyout: Move is always the selected row; Scale's glyph is muted.
  Flyout move(ShapeFlyout::for_move(100.0F, kAnchorY), 1);
  move.press(100 + 30, kAnchorY + 4);
  const WindowSurface& m = move.flyout.surface;
  EXPECT_EQ(m.bounds_of(role_id("move-flyout")), (Rect{0, 0, 168, 74}));
  EXPECT_EQ(m.roles.get(role_id("move-flyout/row/0"))->selected, Tri::On);
  EXPECT_EQ(m.roles.get(role_id("move-flyout/row/1"))->selected, Tri::Off);
  const domain::Node* scale = m.scene.node(role_id("move-flyout/row/1/glyph"));
  ASSERT_EQ(scale, nullptr);  // "scaling" is unknown to the test icons
  move.icons = testing::SquareIcons{{"mouse-pointer-2", "scaling"}};
  // Calls the flyout directly, as `refresh` would ask for the light theme again. The theme change
  // clears the icon cache, which makes the flyout look up "scaling" in the new set.
  move.flyout.rebuild(1, true, move.icons);  // a theme change rebuilds and refetches
  const domain::Node* muted = move.flyout.surface.scene.node(role_id("move-flyout/row/1/glyph"));
  ASSERT_NE(muted, nullptr);
  EXPECT_EQ(muted->data.get_if<domain::Path>()->strokes.front().paints.front(),
            Palette::dark().solid(Token::MutedForeground));
}

TEST(ShapeFlyout, KeysChooseByLetterOrFocus) {
  Modifiers shift;
  shift.shift = true;
  Modifiers command;
  command.command = true;
  struct Case {
    KeyEvent key;
    std::vector<Intent> out;
    bool stays_open;
  };
  const std::vector<Case> cases = {
      {KeyEvent::typed("L", shift), {Intent::ChooseShape{4}}, false},
      {KeyEvent::typed("r"), {Intent::ChooseShape{0}}, false},
      {KeyEvent::typed("o"), {Intent::ChooseShape{1}}, false},
      {KeyEvent::typed("l", command), {}, true},
      {KeyEvent::typed("p"), {}, true},  // Polygon and Star have no letter
      {KeyEvent::named(KeyName::Escape), {Intent::CloseMenu{}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.text);
    Flyout f;
    // Even Escape answers nothing here, since a closed flyout has no menu to close.
    EXPECT_TRUE(f.key(c.key).empty());  // closed: nothing
    f.press(kAnchorX + 30, kAnchorY + 4);
    EXPECT_EQ(f.key(c.key), c.out);
    EXPECT_EQ(f.flyout.open, c.stays_open);
  }

  Flyout f;
  f.press(kAnchorX + 30, kAnchorY + 4);
  // Nothing is focused yet, so moving backwards starts at the last row; ArrowDown then wraps to
  // row 0 and Tab goes on to row 1, which Enter chooses.
  f.key(KeyEvent::named(KeyName::ArrowUp));
  EXPECT_EQ(f.flyout.surface.focused, role_id("shape-flyout/row/4"));
  f.key(KeyEvent::named(KeyName::ArrowDown));
  EXPECT_EQ(f.flyout.surface.focused, role_id("shape-flyout/row/0"));
  f.key(KeyEvent::named(KeyName::Tab));
  EXPECT_EQ(f.key(KeyEvent::named(KeyName::Enter)), std::vector<Intent>{Intent::ChooseShape{1}});
  EXPECT_FALSE(f.flyout.open);
  // Closing drops the focus, so a list opened later doesn't start from the old row.
  EXPECT_EQ(f.flyout.surface.focused, std::nullopt);

  Flyout move(ShapeFlyout::for_move(100.0F, kAnchorY), 0);
  move.press(130, kAnchorY + 4);
  // The legend is "K" and the match ignores case, so Shift makes no difference to the choice.
  EXPECT_EQ(move.key(KeyEvent::typed("K", shift)), std::vector<Intent>{Intent::ChooseScaleTool{}});
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::top_bar
