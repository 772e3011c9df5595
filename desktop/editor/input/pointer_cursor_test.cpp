/*
 * Checks the handle hit test and the resize arrow together on a 100 by 100 box. Test points are
 * given in the node's own coordinates and carried through the node's transform and a fixed view to
 * pixels, so a turned node is probed where its handle really appears. The hit's (u, v) then feeds
 * the cursor code.
 */
#include "editor/input/pointer_cursor.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace florn::renderer::window {
namespace FLORN_UNIT {

// A 100 × 100 square at the origin turned by `degrees` about its centre,
// shown at zoom 1 with the scene origin at pixel (200, 200).
base::Affine2 square_world(float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0F;
  const float c = std::cos(r), s = std::sin(r);
  const base::Affine2 turn{c, s, -s, c, 0.0F, 0.0F};
  const base::Affine2 to_centre{1, 0, 0, 1, -50.0F, -50.0F};
  const base::Affine2 back{1, 0, 0, 1, 50.0F, 50.0F};
  // Applied right to left: centre to the origin, turn, move back. At 90 degrees the right edge's
  // midpoint (100, 50) lands on (50, 100), the bottom of the square.
  return back * turn * to_centre;
}

const base::Affine2 kView{1, 0, 0, 1, 200.0F, 200.0F};
const hit::LocalBounds kBox{0, 0, 100, 100};

base::Vec2 pixel_of(const base::Affine2& world, base::Vec2 local) { return (kView * world).transform_point(local); }

TEST(PointerCursor, EdgeMidpointsFollowTheNodesTurn) {
  struct Case {
    float degrees;
    std::uint8_t code;
  } cases[] = {{0, kCursorResizeEastWest}, {45, kCursorResizeNorthWestSouthEast}, {90, kCursorResizeNorthSouth}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const base::Affine2 world = square_world(c.degrees);
    // At 90 degrees the point probed is pixel (250, 300). The hit must still name the right edge,
    // (1, 0.5), because handles belong to the node and only the arrow follows the turn.
    const HandleHit hit = handle_at(kView * world, kBox, pixel_of(world, {100, 50}), 1.0F);
    ASSERT_EQ(hit, (HandleHit{HandleHit::Kind::Resize, 1.0F, 0.5F}));
    EXPECT_EQ(resize_cursor_code(world, hit.u, hit.v), c.code);
  }
  // A mirrored node still gets an arrow; a flat one gets none.
  EXPECT_EQ(resize_cursor_code(base::Affine2{-1, 0, 0, 1, 0, 0}, 1.0F, 0.5F), kCursorResizeEastWest);
  // The second column is zero, so the box has no height on screen.
  EXPECT_EQ(handle_at(base::Affine2{1, 0, 0, 0, 0, 0}, kBox, {0, 0}, 1.0F).kind, HandleHit::Kind::None);
}

TEST(PointerCursor, RotationZoneLiesJustBeyondACorner) {
  const base::Affine2 world = square_world(0);
  struct Case {
    float beyond;
    HandleHit::Kind kind;
  } cases[] = {{10, HandleHit::Kind::Rotate}, {25, HandleHit::Kind::None}, {2, HandleHit::Kind::Resize}};
  // Each distance is tried outward from two opposite corners: 10 probes pixels (190, 190) and
  // (310, 310). At 2 the resize handle still wins over rotation.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beyond);
    EXPECT_EQ(handle_at(kView * world, kBox, pixel_of(world, {-c.beyond, -c.beyond}), 1.0F).kind, c.kind);
    EXPECT_EQ(handle_at(kView * world, kBox, pixel_of(world, {100 + c.beyond, 100 + c.beyond}), 1.0F).kind, c.kind);
  }
  // Scaled by two: the zone reaches 40 pixels.
  EXPECT_EQ(handle_at(kView * world, kBox, pixel_of(world, {-30, -30}), 2.0F).kind, HandleHit::Kind::Rotate);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
