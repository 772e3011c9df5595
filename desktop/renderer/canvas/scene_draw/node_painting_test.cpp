/*
 * Paints small nodes into a fresh draw list and reads back the quads, images, texts and ops that
 * were appended. Most cases pass a default affine, so places come out in the node's own units; the
 * stroke case adds a shift of 10 to show that it reaches the result. The bar case also reads the
 * zoom band, which is kept outside the list and so has to be reset first. Whether text is shaped
 * or simplified hangs on the list's `zoom`, so the last case paints once without it and once with
 * it.
 */
#include "renderer/canvas/scene_draw/node_painting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/canvas/scene_draw/zoom_band.hpp"

namespace florn::renderer::scene_draw {
namespace FLORN_UNIT {

using testing::frame;

// An absolute distance in the EXPECT_NEAR checks, but a relative slack on the two ends of the zoom
// band.
constexpr float tolerance = 1e-4F;

TEST(NodePainting, FillsSkipDisabledPaintsAndJoinOneOp) {
  domain::Node node = frame(100, 50);
  domain::Paint blue{domain::Paint::Solid{{0, 0, 1, 1}, false}};
  // Red and green are enabled, blue is disabled and the image has no asset. Only red and green may
  // leave a quad, and since nothing is drawn between them one Quads op has to cover both.
  node.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Solid{{1, 0, 0, 1}, true}}, blue,
                                             domain::Paint{domain::Paint::Solid{{0, 1, 0, 1}, true}},
                                             domain::Paint{domain::Paint::Image{std::nullopt}}};
  DrawList list;
  paint_node(node.id, node, {}, {0, 0, 100, 50}, list, 0.5F);
  ASSERT_EQ(list.quads.size(), 2U);
  EXPECT_EQ(list.quads[0].color, (std::array<float, 4>{1, 0, 0, 0.5F}));
  EXPECT_EQ(list.quads[1].color, (std::array<float, 4>{0, 1, 0, 0.5F}));
  EXPECT_EQ(list.ops, (std::vector<DrawOp>{{DrawOp::Quads, 0, 2}}));
  EXPECT_TRUE(list.images.empty());
}

TEST(NodePainting, StrokeRingsFollowTheAlignment) {
  struct Case {
    domain::StrokeAlignment alignment;
    float x, w, h, radius;
  };
  // The expected place is the outer edge of the ring round a 100 by 50 box with a stroke of 4.
  // Outside grows each side by 4 (108 by 58, radius 8 + 4 = 12), Center by half of that (104 by
  // 54, radius 10), and Inside keeps the box.
  for (const Case& c : {Case{domain::StrokeAlignment::Outside, -4, 108, 58, 12},
                        Case{domain::StrokeAlignment::Center, -2, 104, 54, 10},
                        Case{domain::StrokeAlignment::Inside, 0, 100, 50, 8}}) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    domain::Node node = frame(100, 50);
    auto& payload = *node.data.get_if<domain::Frame>();
    payload.fill.clear();
    payload.corner_radius = {8, 8, 8, 8};
    domain::Stroke stroke = domain::Stroke::solid({0, 0, 0, 1}, 4);
    stroke.alignment = c.alignment;
    payload.strokes = {stroke};
    DrawList list;
    paint_node(node.id, node, {1, 0, 0, 1, 10, 10}, {0, 0, 100, 50}, list, 1);
    ASSERT_EQ(list.quads.size(), 1U);
    // One `x` serves both axes because the box is moved by 10 on each and the ring grows evenly:
    // Outside starts at 10 - 4 = 6 both ways.
    EXPECT_EQ(list.quads[0].place, (std::array<float, 4>{10 + c.x, 10 + c.x, c.w, c.h}));
    EXPECT_EQ(list.quads[0].radius, (std::array<float, 4>{c.radius, c.radius, c.radius, c.radius}));
    EXPECT_EQ(list.quads[0].stroke_width, 4.0F);
  }
  // NaN is listed apart from the other widths because it fails every ordered comparison, so a
  // check for `width <= 0` alone would let it through.
  for (const float width : {0.0F, -1.0F, std::numeric_limits<float>::infinity(), std::nanf("")}) {
    domain::Node node = frame(10, 10);
    node.data.get_if<domain::Frame>()->fill.clear();
    node.data.get_if<domain::Frame>()->strokes = {domain::Stroke::solid({0, 0, 0, 1}, width)};
    DrawList list;
    paint_node(node.id, node, {}, {0, 0, 10, 10}, list, 1);
    EXPECT_TRUE(list.quads.empty()) << width;
  }
}

TEST(NodePainting, GradientMeshAndImageItems) {
  domain::Node node = frame(10, 10);
  domain::Gradient gradient;
  gradient.stops = {{{0, 0, 0, 1}, 0}, {{1, 1, 1, 1}, 1}};
  domain::Paint::MeshGradient mesh;
  mesh.rows = 2;
  mesh.columns = 2;
  // Two rows of two: the points run left to right along the top row, then along the bottom one.
  mesh.points = {{{0, 0}, {1, 0, 0, 1}}, {{1, 0}, {0, 1, 0, 1}}, {{0, 1}, {0, 0, 1, 1}}, {{1, 1}, {1, 1, 1, 1}}};
  const domain::AssetId asset = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  node.data.get_if<domain::Frame>()->fill = {domain::Paint{domain::Paint::Gradient{gradient}}, domain::Paint{mesh},
                                             domain::Paint{domain::Paint::Image{asset, domain::ImageFit::Fit, 0.5F}}};
  DrawList list;
  paint_node(node.id, node, {}, {0, 0, 10, 10}, list, 0.8F);
  ASSERT_EQ(list.quads.size(), 2U);
  EXPECT_EQ(list.quads[0].paint[0], 1U);
  EXPECT_EQ(list.quads[1].paint[0], 3U);
  // A gradient quad is white in its own colour, so the stops keep their hue and only the opacity
  // of 0.8 acts on them.
  EXPECT_EQ(list.quads[0].color, (std::array<float, 4>{1, 1, 1, 0.8F}));
  ASSERT_EQ(list.images.size(), 1U);
  EXPECT_EQ(list.images[0].fit, 2U);
  // The paint's own opacity multiplies the node's: 0.5 × 0.8 = 0.4.
  EXPECT_FLOAT_EQ(list.images[0].opacity, 0.4F);

  domain::Image image;
  image.asset = asset;
  image.corner_radius = {1, 2, 3, 4};
  const domain::Node picture = new_node_owned_name("Image", domain::NodeData{image});
  DrawList images;
  paint_node(picture.id, picture, {}, {0, 0, 20, 20}, images, 1);
  ASSERT_EQ(images.images.size(), 1U);
  EXPECT_EQ(images.images[0].fit, 1U);
  EXPECT_EQ(images.images[0].radius, (std::array<float, 4>{1, 2, 3, 4}));
}

TEST(NodePainting, MinPixelBarKeepsItsCentreAndInk) {
  // Clears what earlier painting may have left in the band, which would otherwise mix with the
  // range read below.
  reset_zoom_band();
  DrawList list;
  // Zoom 1.5 lies in the octave that starts at 1, where a side of 0.25 is a quarter of a pixel, so
  // both sides grow to 1. The centre stays at 10.125, which puts the left edge at 9.625, and the
  // ink stays 0.25 × 0.25 = 0.0625, now carried by the alpha.
  push_min_pixel_bar(list, {}, {10, 10, 10.25F, 10.25F}, {1, 0, 0, 1}, 1.5F);
  ASSERT_EQ(list.quads.size(), 1U);
  EXPECT_NEAR(list.quads[0].place[2], 1.0F, tolerance);
  EXPECT_NEAR(list.quads[0].place[3], 1.0F, tolerance);
  EXPECT_NEAR(list.quads[0].place[0], 10.125F - 0.5F, tolerance);
  EXPECT_NEAR(list.quads[0].color[3], 0.0625F, tolerance);
  // The bar was sized for the octave from 1 to 2, so the band must have been narrowed to lie
  // within it.
  EXPECT_GE(zoom_band().low, 1.0001F * (1 - tolerance));
  EXPECT_LE(zoom_band().high, 1.9998F * (1 + tolerance));
  push_min_pixel_bar(list, {}, {0, 0, 1, 1}, {1, 0, 0, 1}, 0.0F);
  EXPECT_EQ(list.quads.size(), 1U);
}

TEST(NodePainting, TextBarsFollowTheVerticalAlignment) {
  domain::NodeData data = single_span_text("Bars", "Inter", 10);
  domain::Text& text = *data.get_if<domain::Text>();
  text.spans[0].style.color = {0, 0, 0, 0.5F};
  text.resize = domain::TextResize::Fixed;
  std::vector<float> tops;
  for (const auto align : {domain::TextVerticalAlign::Top, domain::TextVerticalAlign::Middle,
                           domain::TextVerticalAlign::Bottom}) {
    text.vertical_align = align;
    const auto bars = text_bars(text, 200, 100);
    ASSERT_EQ(bars.size(), 1U);
    EXPECT_NEAR(bars[0].rect.max_y - bars[0].rect.min_y, 5.4589844F, tolerance);
    EXPECT_FLOAT_EQ(bars[0].color[3], 0.5F);
    tops.push_back(bars[0].rect.min_y);
  }
  EXPECT_GT(tops[1], tops[0]);
  // Middle moves the bar down by half the spare height and Bottom by all of it, hence the factor
  // of two.
  EXPECT_NEAR(tops[2] - tops[0], 2.0F * (tops[1] - tops[0]), 1e-3F);
}

TEST(NodePainting, TextWithoutZoomIsShapedAndWithoutSpansOnlyCounted) {
  const domain::Node node = testing::text("Hi", 12);
  DrawList plain;
  paint_node(node.id, node, {}, {0, 0, 40, 20}, plain, 1);
  ASSERT_EQ(plain.texts.size(), 1U);
  EXPECT_EQ(plain.texts[0].max_height, 20.0F);

  domain::Node empty = node;
  empty.data.get_if<domain::Text>()->spans.clear();
  DrawList zoomed;
  // With a zoom set and no spans there is nothing to shape and no bar to draw, yet the node still
  // counts as simplified.
  zoomed.zoom = 1.0F;
  paint_node(empty.id, empty, {}, {0, 0, 40, 20}, zoomed, 1);
  EXPECT_TRUE(zoomed.texts.empty());
  EXPECT_TRUE(zoomed.quads.empty());
  EXPECT_EQ(zoomed.simplified, 1U);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::scene_draw
