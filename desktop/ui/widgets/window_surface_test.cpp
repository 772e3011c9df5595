/*
 * Exercises WindowSurface without a window: tests build controls on a fresh surface, run layout
 * with a measure of fixed character widths, and compare positions and actions with exact numbers.
 * Pointer and geometry tests need a layout pass first, because hit testing reads the resolved
 * frames. Several input tests share the ThreeButtons fixture, whose constructor has already done
 * that pass. The rest build their own small scene, and those about roles and controls skip layout
 * altogether.
 */
#include "ui/widgets/window_surface.hpp"

#include <gtest/gtest.h>

#include "domain/scene/text.hpp"
#include "ui/testing/chrome_surface.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "domain/scene/layout_setters.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;

// The role must already exist and hold a text, since both pointers are dereferenced unchecked.
const domain::Text& text_at(const WindowSurface& s, std::string_view role) {
  return *s.scene.node(role_id(role))->data.get_if<domain::Text>();
}

// Gives each button a distinct action, so a test can tell from the returned value which one fired.
SurfaceAction local(std::uint32_t code) { return SurfaceAction{SurfaceAction::Local{code, 0}}; }

// Three buttons in a column: a, b, c, each 100 × 30.
struct ThreeButtons {
  // The order matters: reset comes before building, the visuals are captured once the buttons
  // exist, and layout comes last so that the bounds are known and dirty is false when a test
  // starts.
  ThreeButtons() {
    surface.reset(false);
    const NodeId column = surface.frame(surface.scene.root(), "w/column", true, 200, 300, 0, 0, std::nullopt);
    a = surface.button(column, "w/a", "A", 100, 30, true, false, local(1));
    b = surface.button(column, "w/b", "B", 100, 30, true, true, local(2));
    c = surface.button(column, "w/c", "C", 100, 30, true, false, local(3));
    surface.capture_visuals();
    surface.layout(measure);
  }
  WindowSurface surface;
  FixedAdvanceMeasure measure;
  NodeId a, b, c;
};

// Both labels get the same text but differ in role and x. The one under menu/row/key is rewritten
// and moved to x = 200 - 8 - 40 = 152 despite the 0 passed in; the other keeps its text and its x
// of 4.
TEST(WindowSurface, KeyLegendIsRewrittenAndRightAligned) {
  WindowSurface s;
  s.reset(false);
  const NodeId row = s.frame(s.scene.root(), "menu/row", false, 200, 28, 0, 0, std::nullopt);
  const NodeId key = Builder::label_text(s, row, "menu/row/key", "\u2318\u21e7S", 0, 6, 40, 16, 12, false);
  const NodeId plain = Builder::label_text(s, row, "menu/row/label", "\u2318\u21e7S", 4, 6, 40, 16, 12, false);
  EXPECT_EQ(text_at(s, "menu/row/key").content(), "Ctrl+Shift+S");
  EXPECT_EQ(text_at(s, "menu/row/key").align, domain::TextAlign::Right);
  EXPECT_EQ(s.scene.node(key)->transform.translation.x, 200.0F - 8.0F - 40.0F);
  EXPECT_EQ(text_at(s, "menu/row/label").content(), "\u2318\u21e7S");
  EXPECT_EQ(text_at(s, "menu/row/label").align, domain::TextAlign::Left);
  EXPECT_EQ(s.scene.node(plain)->transform.translation.x, 4.0F);
}

// The six characters of the secret must show as six bullets and leave no tooltip, whereas the
// plain field carries its value as the tooltip. The two kinds also start their text at different
// insets, 10 and 12.
TEST(WindowSurface, SecretsStayOutOfTheRoleMapAndScene) {
  WindowSurface s;
  s.reset(true);
  const NodeId secret = s.text_field(s.scene.root(), "key", "API key", "sk-123", true, 200, 32);
  const NodeId plain = s.text_field(s.scene.root(), "name", "Name", "Ada", false, 200, 32);
  EXPECT_FALSE(s.roles.get(secret)->tooltip);
  EXPECT_EQ(text_at(s, "key/value").content(), "\u2022\u2022\u2022\u2022\u2022\u2022");
  EXPECT_EQ(s.roles.get(plain)->tooltip, "Ada");
  EXPECT_EQ(s.roles.get(plain)->name, "Name");
  EXPECT_EQ(s.scene.node(role_id("name/value"))->transform.translation.x, 12.0F);
  EXPECT_EQ(s.scene.node(role_id("key/value"))->transform.translation.x, 10.0F);
  // The dark text-field border is input over card.
  const auto* box = s.scene.node(plain)->data.get_if<domain::Frame>();
  EXPECT_EQ(std::get<domain::Paint::Solid>(box->strokes[0].paints[0].kind).color, (Rgb{0x3a, 0x3a, 0x3a}).rgba());
  ASSERT_EQ(s.controls.size(), 2U);
  EXPECT_EQ(s.controls[0].second, SurfaceAction{SurfaceAction::EditText{}});
}

TEST(WindowSurface, DisabledButtonIsNoControl) {
  WindowSurface s;
  s.reset(false);
  const NodeId off = s.button(s.scene.root(), "off", "Go", 60, 28, false, true, local(9));
  const NodeId on = s.button(s.scene.root(), "on", "Go", 15, 28, true, false, local(1));
  EXPECT_EQ(s.roles.get(off)->tooltip, "unavailable");
  EXPECT_TRUE(s.roles.get(off)->disabled);
  // The disabled button keeps its role entry but is not registered, so hit testing and Tab pass it
  // by.
  ASSERT_EQ(s.controls.size(), 1U);
  EXPECT_EQ(s.controls[0].first, on);
  // The two label widths fit an inset of 20 in total that stops at zero: 60 leaves 40, and 15
  // leaves 0 rather than a negative width.
  EXPECT_EQ(text_at(s, "off/label").size.x, 40.0F);
  EXPECT_EQ(text_at(s, "on/label").size.x, 0.0F);
  EXPECT_EQ(s.scene.node(off)->data.get_if<domain::Frame>()->strokes.size(), 0U);
  EXPECT_EQ(s.scene.node(on)->data.get_if<domain::Frame>()->strokes.size(), 1U);
}

// At exactly 1024 names a reset keeps the cache; one name more and the next reset drops all of
// them, not just the oldest.
TEST(WindowSurface, RoleCacheEmptiesOnlyPastTheLimit) {
  WindowSurface s;
  for (int i = 0; i < 1024; ++i) s.record_role_name("path/" + std::to_string(i));
  s.reset(false);
  EXPECT_EQ(s.role_ids.size(), 1024U);
  s.record_role_name("path/1024");
  s.reset(false);
  EXPECT_TRUE(s.role_ids.empty());
}

// EXPECT_DEATH runs the block in a child process, so the abort doesn't end the test run. The
// message must name the role of the bad frame.
TEST(WindowSurfaceDeathTest, InvalidGapStopsTheProgram) {
  EXPECT_DEATH(
      {
        WindowSurface s;
        s.frame(s.scene.root(), "bad/gap", false, 10, 10, 100000.5F, 0, std::nullopt);
      },
      "invalid chrome auto layout: bad/gap");
}

TEST(WindowSurfaceLayout, MiddleTruncationKeepsBothEnds) {
  const struct {
    float width;
    // At 6 per character, 36 fits all six, 30 fits five counting the ellipsis, and 24 fits four,
    // with the odd kept character going to the front. At 5 not even the ellipsis fits, yet it is
    // still shown.
    std::string expected;
  } cases[] = {{36, "abcdef"}, {30, "ab\u2026ef"}, {24, "ab\u2026f"}, {5, "\u2026"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // Size 12: every character is 6 wide.
    FixedAdvanceMeasure measure;
    EXPECT_EQ(testing::truncated_text("abcdef", c.width, measure), c.expected);
  }
}

TEST(WindowSurfaceLayout, AnchoredTextSitsAboveTheAnchorsBottom) {
  WindowSurface s;
  s.reset(false);
  const NodeId panel = s.frame(s.scene.root(), "panel", true, 300, 300, 0, 0, std::nullopt);
  // 15 characters of size 12 wrapped at 60: two lines of 15, 30 high.
  s.anchored_text(panel, "panel/status", "fifteen chars!!", 60, 20, 72);
  s.anchored_text(panel, "panel/none", "", 60, 20, 72);
  // The empty text added no entry, so only the status line is anchored.
  ASSERT_EQ(s.anchored.size(), 1U);
  FixedAdvanceMeasure measure;
  s.layout(measure);
  const auto frame = s.resolved.get(role_id("panel/status"));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->height, 30.0F);
  // 300 for the panel, less the gap of 72 and the text height of 30, leaves 198.
  EXPECT_EQ(frame->y, 198.0F);
  EXPECT_EQ(frame->x, 20.0F);
}

// The fixture has already laid out once, so a second call must return the same result without a
// single new measurement.
TEST(WindowSurfaceLayout, CleanSurfaceDoesNotResolve) {
  ThreeButtons t;
  const std::size_t calls = t.measure.calls;
  const auto before = t.surface.resolved;
  EXPECT_EQ(t.surface.layout(t.measure), before);
  EXPECT_EQ(t.measure.calls, calls);
}

TEST(WindowSurfaceLayout, UnbuiltControlGetsADashedUnderline) {
  WindowSurface s;
  s.reset(false);
  const NodeId row = s.frame(s.scene.root(), "row", false, 200, 100, 0, 0, std::nullopt);
  (void)domain::set_auto_layout(s.scene, row, std::nullopt);
  // With the row's auto layout cleared just above, the box keeps its own x of 10 and y of 40,
  // which the translation checks further down rely on.
  const NodeId box = Builder::rect(s, row, "row/box", std::nullopt, 10, 40, 80, 20);
  s.mark_unbuilt(box);
  FixedAdvanceMeasure measure;
  s.layout(measure);
  const NodeId line = role_id(box.to_string() + "/unbuilt-underline");
  const domain::Node* node = s.scene.node(line);
  ASSERT_NE(node, nullptr);
  const auto* path = node->data.get_if<domain::Path>();
  ASSERT_EQ(path->subpaths.size(), 1U);
  // The box is 20 high and the line sits one unit above its bottom, hence 19.
  EXPECT_EQ(path->subpaths[0].start, (base::Vec2{0, 19}));
  EXPECT_EQ(path->strokes[0].dashes, (std::vector<float>{2, 2}));
  EXPECT_EQ(node->opacity, 0.5F);
  EXPECT_EQ(node->transform.translation.x, 10.0F);
  EXPECT_EQ(node->transform.translation.y, 40.0F);
  EXPECT_EQ(s.roles.get(box)->tooltip, "unbuilt");
}

// The list is 100 high. One button starts 12 above it, one runs from 78 to 108 and so sticks out
// by 8, and one lies fully within. The last is not a descendant of the list, so it gives 0
// wherever it lies.
TEST(WindowSurfaceLayout, FocusScrollRevealsTheFocusedControl) {
  WindowSurface s;
  s.reset(false);
  const NodeId clip = s.clip_frame(s.scene.root(), "list", 200, 100);
  move_node(s.scene, clip, 0, 50);
  const NodeId above = s.button(clip, "list/above", "A", 100, 30, true, false, local(1));
  move_node(s.scene, above, 0, -12);
  const NodeId below = s.button(clip, "list/below", "B", 100, 30, true, false, local(2));
  move_node(s.scene, below, 0, 78);
  const NodeId inside = s.button(clip, "list/inside", "C", 100, 30, true, false, local(3));
  move_node(s.scene, inside, 0, 30);
  const NodeId outside = s.button(s.scene.root(), "outside", "D", 100, 30, true, false, local(4));
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  const struct {
    NodeId focus;
    float delta;
  } cases[] = {{above, -12}, {below, 8}, {inside, 0}, {outside, 0}};
  for (const auto& c : cases) {
    s.focused = c.focus;
    EXPECT_EQ(s.focus_scroll_delta(clip), c.delta);
  }
  s.focused.reset();
  EXPECT_EQ(s.focus_scroll_delta(clip), 0.0F);
}

// Covers both directions with and without a focus: forward from nothing goes to the first control,
// backward from nothing to the last, and each end wraps to the other.
TEST(WindowSurfaceInput, TabWrapsAtBothEnds) {
  ThreeButtons t;
  auto tab = [&](bool shift) { t.surface.key(KeyEvent::named(KeyName::Tab, {.shift = shift})); };
  tab(false);
  EXPECT_EQ(t.surface.focused, t.a);
  t.surface.focused = t.c;
  tab(false);
  EXPECT_EQ(t.surface.focused, t.a);
  tab(true);
  EXPECT_EQ(t.surface.focused, t.c);
  t.surface.focused.reset();
  tab(true);
  EXPECT_EQ(t.surface.focused, t.c);
  EXPECT_EQ(t.surface.key(KeyEvent::named(KeyName::Enter)), local(3));
  // With no controls, Tab must return before the index arithmetic, where a count of zero would
  // mean a modulo by zero.
  WindowSurface empty;
  EXPECT_EQ(empty.key(KeyEvent::named(KeyName::Tab)), std::nullopt);
  EXPECT_FALSE(empty.focused);
}

TEST(WindowSurfaceInput, ClickNeedsPressAndReleaseOnOneControl) {
  ThreeButtons t;
  // a at y 0..30, b at 30..60.
  EXPECT_EQ(t.surface.pointer(PointerEvent::press(10, 10)), std::nullopt);
  EXPECT_EQ(t.surface.focused, t.a);
  // Pressed on a but released on b, so no action comes back. The focus stays where the press put
  // it, and pressed is cleared all the same.
  EXPECT_EQ(t.surface.pointer(PointerEvent::release(10, 40)), std::nullopt);
  EXPECT_EQ(t.surface.focused, t.a);
  EXPECT_FALSE(t.surface.pressed);
  t.surface.pointer(PointerEvent::press(10, 40));
  EXPECT_EQ(t.surface.pointer(PointerEvent::release(10, 45)), local(2));
  // The buttons are 100 wide, so x = 150 hits none of them and the press takes the focus away.
  t.surface.pointer(PointerEvent::press(150, 10));
  EXPECT_FALSE(t.surface.focused);
}

TEST(WindowSurfaceInput, ClippedControlsAreNotHit) {
  WindowSurface s;
  s.reset(false);
  const NodeId clip = s.clip_frame(s.scene.root(), "list", 100, 50);
  const NodeId inside = s.button(clip, "list/row", "Row", 100, 30, true, false, local(1));
  move_node(s.scene, inside, 0, 40);  // 40..70: the lower part is scrolled out
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  // The list ends at y = 50, so 45 lies in the visible part of the button. The next point, 60, is
  // inside the button's own box but outside the list, and must miss.
  EXPECT_EQ(s.control_at(10, 45), inside);
  EXPECT_EQ(s.control_at(10, 60), std::nullopt);
}

TEST(WindowSurfaceInput, DialogKeepsOnlyItsOwnControls) {
  ThreeButtons t;
  t.surface.focused = t.a;
  const NodeId panel = t.surface.dialog("confirm");
  const NodeId ok = t.surface.button(panel, "confirm/ok", "OK", 80, 28, true, true, local(7));
  // Opening the dialog drops the focus and the three buttons behind it, which leaves ok as the
  // only control.
  EXPECT_FALSE(t.surface.focused);
  ASSERT_EQ(t.surface.controls.size(), 1U);
  t.surface.key(KeyEvent::named(KeyName::Tab));
  // With a single control, the second Tab wraps from index 0 back to 0, so the focus cannot leave
  // the dialog.
  t.surface.key(KeyEvent::named(KeyName::Tab));
  EXPECT_EQ(t.surface.focused, ok);
}

// reset keeps the focused id, as the same control may be built again. The check comes in
// capture_visuals: only w/a was rebuilt, so the focus on w/b is dropped there.
TEST(WindowSurfaceInput, FocusSurvivesARebuildOnlyWithItsControl) {
  ThreeButtons t;
  t.surface.focused = t.b;
  t.surface.reset(false);
  EXPECT_EQ(t.surface.focused, t.b);
  t.surface.button(t.surface.scene.root(), "w/a", "A", 100, 30, true, false, local(1));
  t.surface.capture_visuals();
  EXPECT_FALSE(t.surface.focused);
}

}  // namespace
}  // namespace florn::ui
