/*
 * Tests the link records, the overlay painted from them, and the cache of frame label overlays.
 * The fixture shows the scene at zoom 1 with the origin in the window's corner, so scene
 * coordinates can be read as device pixels. The cache tests compare one returned overlay with the
 * next after changing one input at a time, and a measuring function that counts its calls shows
 * when texts were measured again.
 */
#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "renderer/canvas/canvas_chrome/prototype_links.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::canvas_chrome {
namespace FLORN_UNIT {

using domain::NodeId;
using domain::layout::testing::add;

// 7 device pixels a byte.
float bytes_wide(std::string_view text, std::string_view, float) { return 7.0F * static_cast<float>(text.size()); }

// `x` and `y` are relative to the parent and give the top left corner: a frame at 500 with a width
// of 375 spans 500 to 875.
domain::Node frame_at(std::string name, float x, float y, float w, float h) {
  domain::Node node = domain::layout::testing::frame_node(w, h);
  node.name = std::move(name);
  node.transform.translation = base::Vec3{x, y, 0};
  return node;
}

domain::Interaction on_click(domain::Action::Kind action) {
  return {domain::Trigger{domain::Trigger::Click{}}, domain::Action{std::move(action)}, {}};
}

// Wraps a target in a navigation, so the interactions below differ just in where they lead.
domain::Action::Kind go_to(domain::InteractionTarget::Kind target) {
  return domain::Action::Navigate{domain::InteractionTarget{std::move(target)}};
}

// A home screen whose button links every way there is; the view shows
// scene units as device pixels.
struct Links {
  domain::Scene scene = domain::layout::testing::empty_scene();
  NodeId home;
  NodeId button;
  NodeId details;
  NodeId far_away;
  // This id is never added to the scene, so a lookup finds no node, as after a deletion.
  NodeId deleted = NodeId::fresh();
  // The centre is half the viewport and the zoom is 1, which maps scene (0, 0) to pixel (0, 0).
  camera::Camera2d view{{800, 500}, {1600, 1000}, 1.0F};
  ChromeLayout layout{1600, 1000, 1.0F, 0, 0};

  Links() {
    // The frames are added before the button is built, because its interactions store their ids.
    home = add(scene, scene.root(), frame_at("Home", 0, 0, 375, 812));
    details = add(scene, scene.root(), frame_at("Details", 500, 0, 375, 812));
    // The line break in the name checks that a pill shows one line, and x = 100000 lies far
    // outside the 1600 pixel view.
    far_away = add(scene, scene.root(), frame_at("Far\naway", 100000, 0, 375, 812));
    domain::Node node = frame_at("Button", 20, 30, 100, 50);
    // Four of these seven draw a link, and the tests read them by position: details, back, the
    // deleted frame, then the far frame. Adding or moving an entry shifts those positions.
    node.interactions = {
        on_click(go_to(domain::InteractionTarget::Artboard{details})),
        on_click(go_to(domain::InteractionTarget::Scene{domain::SceneId::fresh()})),
        on_click(go_to(domain::InteractionTarget::Back{})),
        on_click(domain::Action::CloseOverlay{}),
        on_click(domain::Action::ScrollTo{home}),
        on_click(go_to(domain::InteractionTarget::Artboard{deleted})),
        on_click(domain::Action::OpenOverlay{far_away}),
    };
    button = add(scene, home, node);
  }
};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(PrototypeLinks, ArrowsStubsAndPillsInInteractionOrder) {
  Links fixture;
  const auto links = prototype_links(fixture.scene, fixture.view, fixture.layout, bytes_wide);
  ASSERT_EQ(links.size(), 4U) << "scene, close-overlay and scroll-to actions draw nothing";

  const PrototypeLink& arrow = links[0];
  EXPECT_TRUE(arrow.has_destination);
  EXPECT_EQ(arrow.destination, fixture.details);
  EXPECT_EQ(arrow.source, fixture.button);
  EXPECT_EQ(arrow.label, LinkLabel::None);
  EXPECT_EQ(arrow.destination_rect, (scene_draw::Rect{500, 0, 875, 812}));
  // The button covers 20..120 by 30..80, so its middle height is 55. The centre of Details, x =
  // 687.5, is right of the button's at 70, so the line leaves from the right edge.
  EXPECT_EQ(arrow.start, (base::Vec2{120, 55})) << "the edge facing the destination";
  // The end comes from a division and a multiplication, so it is compared with a tolerance rather
  // than exactly.
  EXPECT_NEAR(arrow.end.x, 500.0F, 1e-3F) << "where the line enters the destination";
  EXPECT_EQ(arrow.stroke_width, 1.5F);

  const PrototypeLink& back = links[1];
  EXPECT_FALSE(back.has_destination);
  EXPECT_EQ(back.label, LinkLabel::Back);
  EXPECT_EQ(back.start, (base::Vec2{20, 55}));
  // The stub runs from 20 to 20 − 32 = −12, past the window's edge; link ends are not clipped to
  // the canvas.
  EXPECT_EQ(back.end, (base::Vec2{-12, 55})) << "32 points to the left";
  EXPECT_FALSE(back.pill);

  const PrototypeLink& gone = links[2];
  EXPECT_EQ(gone.label, LinkLabel::Name);
  EXPECT_EQ(gone.name, "");
  // The pill starts 26 points right of the button, 120 + 26 = 146, and reaches 11 above and below
  // y = 55. With an empty name it keeps just the 32 points of padding.
  EXPECT_EQ(gone.pill, (scene_draw::Rect{146, 44, 178, 66}));
  EXPECT_EQ(gone.start, (base::Vec2{120, 55}));
  EXPECT_EQ(gone.end, (base::Vec2{146, 55}));

  const PrototypeLink& off_screen = links[3];
  EXPECT_EQ(off_screen.destination, fixture.far_away);
  EXPECT_EQ(off_screen.name, "Far away") << "one line";
  // The line break became a space, so the name still has 8 bytes: 56 pixels of text and 32 of
  // padding. The pill starts where the deleted frame's does, since both hang on the same button.
  EXPECT_EQ(off_screen.pill, (scene_draw::Rect{146, 44, 146 + 7 * 8 + 32, 66}));
  EXPECT_FALSE(off_screen.destination_rect);
}

TEST(PrototypeLinks, ASourceOutsideTheCanvasAreaDrawsNoLink) {
  Links fixture;
  // In both cases the button falls just outside the canvas area: its right edge at 120 is short of
  // the 200 point panel, and its bottom at 80 is above the bar's 48 × 2 = 96 pixels.
  const struct {
    const char* name;
    ChromeLayout layout;
  } cases[] = {
      {"under the left panel", {1600, 1000, 1.0F, 200, 0}},
      {"under the top bar at scale 2", {1600, 1000, 2.0F, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(prototype_links(fixture.scene, fixture.view, c.layout, bytes_wide).empty());
  }
}

TEST(PrototypeOverlay, StartPillLinksAndArrowheads) {
  Links fixture;
  application::themes::Palette palette = application::themes::kLightPalette;
  // The three bytes differ from one another, so a swapped colour channel would fail the comparison
  // below.
  palette[50] = 255;
  palette[51] = 0;
  palette[52] = 128;
  const auto overlay =
      prototype_overlay(fixture.scene, fixture.view, fixture.layout, palette, fixture.home, bytes_wide);
  const std::array<float, 4> ink = selection_color(palette);
  EXPECT_EQ(ink, (std::array<float, 4>{1.0F, 0.0F, renderer::colour_unit(128), 1.0F}));

  // The start pill sits 26 points above the frame, as wide as its text and
  // icon need.
  ASSERT_FALSE(overlay.quads.empty());
  // `place` is x, y, width and height. The top is 0 − 26 − 22 = −48, and the width is 28 pixels
  // for "Home" and 36 for the icon and padding.
  EXPECT_EQ(overlay.quads[0].place, (std::array<float, 4>{0, -48, 4 * 7 + 36, 22}));
  EXPECT_EQ(overlay.quads[0].color, ink);
  ASSERT_FALSE(overlay.texts.empty());
  EXPECT_EQ(overlay.texts[0].layout->runs.at(0).text, "Home");
  // The text sits 24 points right of the pill's left edge and 4 below its top: −48 + 4 = −44.
  EXPECT_EQ(overlay.texts[0].position, (base::Vec2{24, -44}));
  EXPECT_EQ(overlay.texts[0].span_colors, (std::vector<std::array<float, 4>>{{1, 1, 1, 1}}));

  // A filled head on the arrow to a node, an open one on the back stub.
  std::size_t filled = 0;
  std::size_t open = 0;
  for (const scene_draw::PathDraw& path : overlay.paths) {
    // A head has three points and counts two segments, closed or not. A link's line has one
    // segment and is passed over here.
    if (path.path.subpaths.size() != 1 || path.path.subpaths[0].segments.size() != 2) continue;
    if (path.path.subpaths[0].closed && !path.path.fill.empty()) ++filled;
    if (!path.path.subpaths[0].closed && !path.path.strokes.empty()) ++open;
  }
  EXPECT_EQ(filled, 1U);
  EXPECT_EQ(open, 1U);
  // The pill of the deleted frame adds a text too, although its name is empty.
  EXPECT_EQ(overlay.texts.size(), 3U) << "the start pill and two destination pills";
  // Lines and heads carry the selection colour as their pipeline reads
  // paints (sRGB), so they draw as the marks do.
  const std::vector<domain::Paint> srgb = domain::Paint::one(domain::Rgba{1.0F, 0.0F, 128 / 255.0F, 1.0F});
  std::size_t inked = 0;
  for (const scene_draw::PathDraw& path : overlay.paths) {
    const bool stroked = !path.path.strokes.empty() && path.path.strokes[0].paints == srgb;
    const bool filled_in = path.path.fill == srgb;
    // The flag adds 0 or 1, so a path that is both stroked and filled in this colour is counted
    // once.
    inked += stroked || filled_in;
  }
  // The four links draw a line each, and two of them a head as well, so the true count is above
  // this lower bound.
  EXPECT_GE(inked, 4U) << "two lines and two heads at least";

  const auto zoomed_out = camera::Camera2d{{800, 500}, {1600, 1000}, 0.0F};
  // A zoom of 0 ends the function before the start pill, so the whole overlay is empty and not
  // just the links.
  EXPECT_TRUE(prototype_overlay(fixture.scene, zoomed_out, fixture.layout, palette, fixture.home, bytes_wide).empty());
}

TEST(LabelOverlayCache, RebuildsOnlyWhenItsInputsChange) {
  Links fixture;
  ChromePalette colours{};
  const auto first = cached_label_overlay(fixture.scene, fixture.view, fixture.layout, colours, bytes_wide);
  ASSERT_FALSE(first->texts.empty());
  // The same inputs must give back the overlay that was built before.
  EXPECT_EQ(cached_label_overlay(fixture.scene, fixture.view, fixture.layout, colours, bytes_wide), first);

  camera::Camera2d moved = fixture.view;
  moved.center.x += 10;
  const auto after_move = cached_label_overlay(fixture.scene, moved, fixture.layout, colours, bytes_wide);
  EXPECT_NE(after_move, first);
  EXPECT_EQ(cached_label_overlay(fixture.scene, moved, fixture.layout, colours, bytes_wide), after_move);

  // Entry 6 is the one the label texts are drawn in, as the span colour below confirms.
  colours[6] = {1, 0, 0, 1};
  const auto recoloured = cached_label_overlay(fixture.scene, moved, fixture.layout, colours, bytes_wide);
  EXPECT_NE(recoloured, after_move);
  EXPECT_EQ(recoloured->texts.front().span_colors.front(), colours[6]);

  add(fixture.scene, fixture.scene.root(), frame_at("New", 0, 900, 10, 10));
  EXPECT_NE(cached_label_overlay(fixture.scene, moved, fixture.layout, colours, bytes_wide), recoloured)
      << "an edit renews the scene's stamp";
}

TEST(LabelOverlayCache, KeepsItsOverlayThroughEditsTheLabelsDoNotShow) {
  Links fixture;
  ChromePalette colours{};
  int measured = 0;
  // The counter is captured by reference, so setting it back to 0 starts a new count without
  // making a new measuring function.
  const TextMeasure counting = [&](std::string_view text, std::string_view family, float size) {
    ++measured;
    return bytes_wide(text, family, size);
  };
  // A fresh view so that no earlier test's overlay is at hand.
  const camera::Camera2d view{{790, 500}, {1600, 1000}, 1.0F};
  const auto first = cached_label_overlay(fixture.scene, view, fixture.layout, colours, counting);
  ASSERT_FALSE(first->texts.empty());
  EXPECT_EQ(measured, 2) << "Home and Details; the far frame lies outside the view";

  // A node inside a frame moves: a new stamp, the same labels.
  ASSERT_TRUE(fixture.scene.edit_node(fixture.button, [](domain::Node& n) { n.transform.translation.x += 5; }));
  measured = 0;
  EXPECT_EQ(cached_label_overlay(fixture.scene, view, fixture.layout, colours, counting), first);
  EXPECT_EQ(measured, 0);

  // A top-level frame moves: its label follows.
  ASSERT_TRUE(fixture.scene.edit_node(fixture.details, [](domain::Node& n) { n.transform.translation.y += 40; }));
  const auto moved = cached_label_overlay(fixture.scene, view, fixture.layout, colours, counting);
  ASSERT_NE(moved, first);
  ASSERT_EQ(moved->texts.size(), first->texts.size());
  EXPECT_FLOAT_EQ(moved->texts[1].position.y, first->texts[1].position.y + 40);

  // A renamed frame shows its new name; frames sharing a name measure it once.
  ASSERT_TRUE(fixture.scene.edit_node(fixture.details, [](domain::Node& n) { n.name = "Home"; }));
  measured = 0;
  const auto renamed = cached_label_overlay(fixture.scene, view, fixture.layout, colours, counting);
  EXPECT_NE(renamed, moved);
  EXPECT_EQ(measured, 1);
}

}  // namespace
}  // namespace florn::renderer::canvas_chrome
