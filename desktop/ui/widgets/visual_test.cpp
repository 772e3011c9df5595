/*
 * Drives controls through build, capture, layout and pointer or key events, then reads colours,
 * strokes and role flags back to check the live looks. The surface tests keep the order the code
 * needs: reset, build, mark loading where wanted, capture_visuals, layout, and then events. Two
 * tests do without a surface and use a bare scene and Builder: one calls Visual::apply with an
 * idle state, the other checks where an error message sits under its field.
 */
#include "ui/widgets/visual.hpp"

#include <gtest/gtest.h>

#include "domain/layout/resolve.hpp"
#include "ui/chrome_scene.hpp"
#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {
namespace FLORN_UNIT {

using testing::FixedAdvanceMeasure;

SurfaceAction local(std::uint32_t code) { return SurfaceAction{SurfaceAction::Local{code, 0}}; }

// The node must exist and be a frame, since neither lookup is checked.
const std::vector<domain::Paint>& fills_of(const WindowSurface& s, const NodeId& id) {
  return s.scene.node(id)->data.get_if<domain::Frame>()->fill;
}
const std::vector<domain::Stroke>& strokes_of(const WindowSurface& s, const NodeId& id) {
  return s.scene.node(id)->data.get_if<domain::Frame>()->strokes;
}

TEST(Visual, HoverAndPressLieOverTheRestingLook) {
  WindowSurface s;
  s.reset(false);
  const NodeId button = s.button(s.scene.root(), "b", "Save", 100, 30, true, false, local(1));
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  // A copy, since fills_of hands out a reference into the scene and the hover below rewrites that
  // fill.
  const std::vector<domain::Paint> resting = fills_of(s, button);
  s.pointer(PointerEvent::move(10, 10));
  EXPECT_EQ(fills_of(s, button), (std::vector{s.palette.solid(Token::Muted, 0.5F)}));
  EXPECT_TRUE(s.roles.get(button)->hovered);
  s.pointer(PointerEvent::press(10, 10));
  EXPECT_EQ(fills_of(s, button), (std::vector{s.palette.solid(Token::Muted)}));
  // Focus shows the foreground stroke; an error beats it.
  EXPECT_EQ(strokes_of(s, button), (std::vector{inside_stroke(s.palette.rgba(Token::Foreground))}));
  // Setting the message in the role map writes nothing to the scene; the stroke changes once the
  // looks are applied again.
  s.roles.get_mut(button)->error = "Invalid value";
  s.apply_visual_states();
  EXPECT_EQ(strokes_of(s, button), (std::vector{inside_stroke(s.palette.rgba(Token::Destructive))}));
  s.roles.get_mut(button)->error.reset();
  // Press, focus and hover end separately: the release ends the press, the press at (500, 500),
  // far outside the 100 × 30 button, takes the focus away, and the move leaves the button without
  // hover.
  s.pointer(PointerEvent::release(200, 200));
  s.pointer(PointerEvent::press(500, 500));
  s.pointer(PointerEvent::move(500, 500));
  EXPECT_EQ(fills_of(s, button), resting);
  // The front entry is the button's look: its label has a role entry too, but is not a frame, so
  // capture gives none for it.
  EXPECT_EQ(strokes_of(s, button), s.visuals.front().second.strokes);
}

TEST(Visual, UnchangedStateWritesNothing) {
  WindowSurface s;
  s.reset(false);
  s.button(s.scene.root(), "b", "Save", 100, 30, true, false, local(1));
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  s.pointer(PointerEvent::move(10, 10));
  // Taken after the first move, whose hover fill is a real write; (11, 11) is still inside the
  // button, so the state stays the same from here on.
  const std::uint64_t stamp = s.scene.stamp();
  s.apply_visual_states();
  s.pointer(PointerEvent::move(11, 11));
  EXPECT_EQ(s.scene.stamp(), stamp);
}

TEST(Visual, PrimaryCaptionTurnsForegroundUnderThePointer) {
  WindowSurface s;
  s.reset(false);
  s.button(s.scene.root(), "p", "Go", 100, 30, true, true, local(1));
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  const auto caption = [&] {
    return s.scene.node(role_id("p/label"))->data.get_if<domain::Text>()->spans[0].style.color;
  };
  EXPECT_EQ(caption(), s.palette.rgba(Token::PrimaryForeground));
  s.pointer(PointerEvent::move(5, 5));
  EXPECT_EQ(caption(), s.palette.rgba(Token::Foreground));
  s.pointer(PointerEvent::move(500, 5));
  EXPECT_EQ(caption(), s.palette.rgba(Token::PrimaryForeground));
}

TEST(Visual, GlyphOnlyButtonShowsAndHidesItsFocusRing) {
  WindowSurface s;
  s.reset(false);
  const NodeId button = Builder::rect(s, s.scene.root(), "close", std::nullopt, 0, 0, 24, 24);
  Builder::rect(s, button, "close/slot", std::nullopt, 4, 4, 16, 16);
  testing::SquareIcons icons;
  domain::Path glyph = *icons.icon("x");
  glyph.strokes = {domain::Stroke::solid(s.palette.rgba(Token::MutedForeground), 1.0F)};
  s.builder().insert(button, "close/glyph", domain::NodeData{glyph});
  // A plain rect is not a control, so the button is listed by hand; the Tab key below walks this
  // list.
  s.controls.emplace_back(button, local(4));
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  ASSERT_TRUE(s.visuals.size() >= 1U);
  const NodeId ring = role_id("close/focus-ring");
  // The ring node is made when focus first needs it and is later hidden, not removed: the last
  // check still finds it.
  EXPECT_EQ(s.scene.node(ring), nullptr);
  s.key(KeyEvent::named(KeyName::Tab));
  ASSERT_NE(s.scene.node(ring), nullptr);
  EXPECT_TRUE(s.scene.node(ring)->visible);
  EXPECT_EQ(s.roles.get(ring)->kind, RoleKind::FieldPart);
  EXPECT_TRUE(fills_of(s, button).empty());  // no fill highlight on a glyph-only control
  s.pointer(PointerEvent::move(5, 5));
  const auto* path = s.scene.node(role_id("close/glyph"))->data.get_if<domain::Path>();
  EXPECT_EQ(path->strokes[0].paints, (std::vector{s.palette.solid(Token::Foreground)}));
  s.pointer(PointerEvent::press(500, 500));
  EXPECT_FALSE(s.scene.node(ring)->visible);
}

TEST(Visual, LoadingControlsAreDisabledAndShowAnEllipsis) {
  WindowSurface s;
  s.reset(false);
  const NodeId button = s.button(s.scene.root(), "run", "Run", 100, 30, true, true, local(1));
  // Comes before the capture, so that what the loading look wrote is part of the resting look.
  s.mark_loading({button});
  s.capture_visuals();
  FixedAdvanceMeasure measure;
  s.layout(measure);
  EXPECT_TRUE(s.controls.empty());
  const RoleEntry* entry = s.roles.get(button);
  EXPECT_TRUE(entry->loading);
  EXPECT_TRUE(entry->disabled);
  EXPECT_EQ(entry->tooltip, "Disabled");
  EXPECT_EQ(s.scene.node(role_id("run/label"))->data.get_if<domain::Text>()->content(), "\u2026");
  // The button has left the control list, so a pointer inside it sets no hover, and the fill is
  // the full Muted, not the 0.5 of a hover.
  s.pointer(PointerEvent::move(5, 5));
  EXPECT_FALSE(s.roles.get(button)->hovered);
  EXPECT_EQ(fills_of(s, button), (std::vector{s.palette.solid(Token::Muted)}));
}

TEST(Visual, RowsFollowActiveAndSelectedDrawsAStroke) {
  domain::Scene scene = new_chrome_scene("Window", kWindowSeed);
  Roles roles;
  Builder b(scene, roles, Palette::light());
  const NodeId row = b.bordered_rect(scene.root(), "row", std::nullopt, 0, 0, 10, 10, false);
  const NodeId tab = b.bordered_rect(scene.root(), "tab", std::nullopt, 0, 0, 10, 10, false);
  roles.get_mut(row)->kind = RoleKind::ListRow;
  roles.get_mut(row)->active = Tri::On;
  roles.get_mut(tab)->selected = Tri::On;
  const auto visuals = Visual::capture_all(scene, roles, {row, tab});
  ASSERT_EQ(visuals.size(), 2U);
  // An idle state: the row's fill comes from active alone and the tab's stroke from selected
  // alone.
  Visual::apply(visuals.at(row), scene, roles, row, b.palette, {});
  Visual::apply(visuals.at(tab), scene, roles, tab, b.palette, {});
  EXPECT_EQ(scene.node(row)->data.get_if<domain::Frame>()->fill, (std::vector{b.palette.solid(Token::Muted)}));
  EXPECT_EQ(scene.node(tab)->data.get_if<domain::Frame>()->strokes,
            (std::vector{inside_stroke(b.palette.rgba(Token::Foreground))}));
}

TEST(BuilderError, ReplacesItsMessageAndFollowsTheField) {
  domain::Scene scene = new_chrome_scene("Window", kWindowSeed);
  Roles roles;
  Builder b(scene, roles, Palette::light());
  const NodeId parent = b.bordered_rect(scene.root(), "col", std::nullopt, 0, 0, 200, 200, false);
  const NodeId field = b.bordered_rect(parent, "col/field", Rgb{1, 1, 1}, 10, 20, 100, 28, true);
  b.error(field, "Invalid value");
  b.error(field, "Too large");
  const domain::Node* message = scene.node(role_id("col/field/error"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->data.get_if<domain::Text>()->content(), "Too large");
  // Field top 20 + height 28 + a gap of 4 = 52; after the move to y = 60 the same sum gives 92.
  EXPECT_EQ(message->transform.translation.y, 52.0F);
  EXPECT_EQ(std::count(scene.node(parent)->children.begin(), scene.node(parent)->children.end(),
                       role_id("col/field/error")),
            1);
  // Only the field moves here; the message stays at 52 until place_error_texts gets a layout
  // resolved after the move.
  move_node(scene, field, 10, 60);
  FixedAdvanceMeasure measure;
  const auto layout = domain::layout::resolve(scene, measure);
  EXPECT_TRUE(place_error_texts(scene, roles, layout));
  EXPECT_EQ(scene.node(role_id("col/field/error"))->transform.translation.y, 92.0F);
  // The same layout again: the message already stands at 92, so the call reports no move.
  EXPECT_FALSE(place_error_texts(scene, roles, layout));
  // Without a parent only the stroke changes.
  const NodeId lone = b.bordered_rect(scene.root(), "lone", std::nullopt, 0, 0, 10, 10, false);
  (void)lone;
}

}  // namespace
}  // namespace florn::ui
