/*
 * Checks the marks at two levels: as bare paths from `brand_paths`, and as nodes that
 * `framed_icon` and `brand_mark` leave in a scene. The scene tests look nodes up by role name, so
 * they also pin the "/ink" and "/0", "/1" suffixes. Names without artwork are covered at both
 * levels.
 */
#include "ui/bands/welcome/marks.hpp"

#include <gtest/gtest.h>

#include "ui/testing/fixed_advance_measure.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::welcome {
namespace FLORN_UNIT {

constexpr Rgb kInk{0x11, 0x22, 0x33};

TEST(WelcomeMarks, FramedIconsScaleAndTintTheirGlyph) {
  WindowSurface surface;
  surface.reset(false);
  testing::SquareIcons icons;
  framed_icon(surface, surface.scene.root(), "signin/check", "check", 14, kInk, icons);
  const domain::Node* ink = surface.scene.node(role_id("signin/check/ink"));
  // Stops the test here when the node is absent, since the lines below dereference it.
  ASSERT_NE(ink, nullptr);
  EXPECT_EQ(*ink->parent, role_id("signin/check"));
  EXPECT_FLOAT_EQ(ink->transform.scale.x, 14.0F / 16.0F);
  const auto* path = ink->data.get_if<domain::Path>();
  ASSERT_EQ(path->strokes.size(), 1U);
  // The stored width is in the glyph's own units; only after the node's scale of 14/16 does it
  // come to 1.5.
  EXPECT_FLOAT_EQ(path->strokes[0].width * 14.0F / 16.0F, 1.5F);
  EXPECT_EQ(path->strokes[0].paints, std::vector<domain::Paint>{solid_paint(kInk.rgba())});
  const auto* frame = payload_of<domain::Frame>(surface.scene, role_id("signin/check"));
  EXPECT_TRUE(frame->fill.empty());
  EXPECT_EQ(frame->size, (base::Vec2{14, 14}));

  // An unknown icon must still give its frame, so a layout that counts on the frame keeps its
  // place, but no ink node.
  framed_icon(surface, surface.scene.root(), "signin/none", "no-such-icon", 11, kInk, icons);
  EXPECT_NE(surface.scene.node(role_id("signin/none")), nullptr);
  EXPECT_EQ(surface.scene.node(role_id("signin/none/ink")), nullptr);
}

TEST(WelcomeMarks, MarksLieInTheUnitSquareWithTheirColours) {
  // `paths` counts paths, not subpaths: the four petals share one path, and the google bar shares
  // the blue sector's. "Apple" pins that names are case-sensitive.
  const struct {
    std::string mark;
    std::size_t paths;
  } cases[] = {{"florn", 1}, {"apple", 2}, {"google", 4}, {"other", 0}, {"Apple", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    const std::vector<domain::Path> paths = brand_paths(c.mark, kInk);
    ASSERT_EQ(paths.size(), c.paths);
    for (const domain::Path& path : paths) {
      // The ring touches the edges of the square and its points come from float sines and cosines,
      // hence the tolerance of 1e-4 on each side.
      const auto bounds = path.local_bounds();
      ASSERT_TRUE(bounds);
      EXPECT_GE(bounds->min_x, -1e-4F);
      EXPECT_GE(bounds->min_y, -1e-4F);
      EXPECT_LE(bounds->max_x, 1.0F + 1e-4F);
      EXPECT_LE(bounds->max_y, 1.0F + 1e-4F);
      for (const domain::Subpath& sub : path.subpaths) {
        for (const domain::Segment& segment : sub.segments) {
          EXPECT_TRUE(std::holds_alternative<domain::Segment::Cubic>(segment.kind) ||
                      std::holds_alternative<domain::Segment::Line>(segment.kind));
        }
      }
    }
    if (c.mark == "florn" || c.mark == "apple") {
      for (const domain::Path& path : paths) EXPECT_EQ(path.fill, std::vector<domain::Paint>{solid_paint(kInk.rgba())});
    }
  }
  // `kInk` is passed here too, to show that this mark ignores the colour it is given. The order of
  // `colours` follows the sectors from 0 degrees on.
  const std::vector<domain::Path> google = brand_paths("google", kInk);
  const std::vector<Rgb> colours = {{0x42, 0x85, 0xF4}, {0x34, 0xA8, 0x53}, {0xFB, 0xBC, 0x05}, {0xEA, 0x43, 0x35}};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(google[i].fill, std::vector<domain::Paint>{solid_paint(colours[i].rgba())});
}

TEST(WelcomeMarks, MarksArePlacedAndScaled) {
  WindowSurface surface;
  surface.reset(false);
  // A unit square scaled by 32 covers 32 points, so the scale doubles as the size; z keeps the
  // scale 1.
  brand_mark(surface, surface.scene.root(), "signin/brand", "florn", 20, 30, 32, kInk);
  brand_mark(surface, surface.scene.root(), "signin/apple", "apple", 4, 5, 14, kInk);
  brand_mark(surface, surface.scene.root(), "signin/nothing", "microsoft", 4, 5, 14, kInk);
  const domain::Node* brand = surface.scene.node(role_id("signin/brand/0"));
  ASSERT_NE(brand, nullptr);
  EXPECT_EQ(brand->transform.translation, (base::Vec3{20, 30, 0}));
  EXPECT_EQ(brand->transform.scale, (base::Vec3{32, 32, 1}));
  // Body and leaf are nodes 0 and 1, and index 2 must not exist. The mark without artwork leaves
  // not even a node 0.
  EXPECT_NE(surface.scene.node(role_id("signin/apple/1")), nullptr);
  EXPECT_EQ(surface.scene.node(role_id("signin/apple/2")), nullptr);
  EXPECT_EQ(surface.scene.node(role_id("signin/nothing/0")), nullptr);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui::welcome
