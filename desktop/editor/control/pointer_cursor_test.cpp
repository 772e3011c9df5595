#include "editor/control/pointer_cursor.hpp"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "editor/editor_window.hpp"
#include "editor/testing/input_testing.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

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
    const HandleHit hit = handle_at(kView * world, kBox, pixel_of(world, {100, 50}), 1.0F);
    ASSERT_EQ(hit, (HandleHit{HandleHit::Kind::Resize, 1.0F, 0.5F}));
    EXPECT_EQ(resize_cursor_code(world, hit.u, hit.v), c.code);
  }
  // A mirrored node still gets an arrow; a flat one gets none.
  EXPECT_EQ(resize_cursor_code(base::Affine2{-1, 0, 0, 1, 0, 0}, 1.0F, 0.5F), kCursorResizeEastWest);
  EXPECT_EQ(handle_at(base::Affine2{1, 0, 0, 0, 0, 0}, kBox, {0, 0}, 1.0F).kind, HandleHit::Kind::None);
}

TEST(PointerCursor, RotationZoneLiesJustBeyondACorner) {
  const base::Affine2 world = square_world(0);
  struct Case {
    float beyond;
    HandleHit::Kind kind;
  } cases[] = {{10, HandleHit::Kind::Rotate}, {25, HandleHit::Kind::None}, {2, HandleHit::Kind::Resize}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.beyond);
    EXPECT_EQ(handle_at(kView * world, kBox, pixel_of(world, {-c.beyond, -c.beyond}), 1.0F).kind, c.kind);
    EXPECT_EQ(handle_at(kView * world, kBox, pixel_of(world, {100 + c.beyond, 100 + c.beyond}), 1.0F).kind, c.kind);
  }
  // Scaled by two: the zone reaches 40 pixels.
  EXPECT_EQ(handle_at(kView * world, kBox, pixel_of(world, {-30, -30}), 2.0F).kind, HandleHit::Kind::Rotate);
}

TEST(PointerCursor, TheSameCodeReachesTheWindowOnce) {
  auto window = EditorWindow::create(WindowConfig{}, domain::Document::untitled());
  window->pointer_cursor().set(kCursorResizeEastWest);
  window->pointer_cursor().set(kCursorResizeEastWest);
  EXPECT_EQ(window->control_desk().cursor_changes(), 1U);
  window->pointer_cursor().set(kCursorRotate);
  window->pointer_cursor().set(kCursorDefault);
  EXPECT_EQ(window->control_desk().cursor_changes(), 3U);
  EXPECT_EQ(window->control_desk().cursor_code(), kCursorDefault);
}

// A 100 × 100 frame at (500, 300) in a 1280 × 720 window whose pixels are
// scene points, selected by a click in its middle: the pointer moving
// over its handles shows the arrow each one resizes along, and the plain
// arrow once the pan key is held or away from the frame.
TEST(PointerCursor, MovingOverTheSelectedFramesHandlesShowsTheirArrows) {
  namespace fx = scene_draw::testing;
  namespace ev = shell::events;
  using Routing = EditorWindow::InputTesting;
  fx::SceneFixture fixture;
  const domain::NodeId frame = fixture.add(fx::at(fx::frame(100, 100), 500, 300));
  domain::Document document = domain::Document::untitled();
  document.add_scene(fixture.scene);
  auto window = EditorWindow::create(WindowConfig{}, std::move(document));
  Routing::set_view(*window, {{640, 360}, {1280, 720}, 1.0F}, 1.0);
  Routing::window_size(*window) = shell::PhysicalSize{1280, 720};
  Routing::route(*window, ev::CursorMoved{550, 350});
  Routing::route(*window, ev::MouseInput{true, shell::MouseButton::left});
  Routing::route(*window, ev::MouseInput{false, shell::MouseButton::left});
  ASSERT_EQ(window->selection(), std::vector{frame});

  struct Case {
    const char* name;
    double x, y;
    std::uint8_t code;
  } cases[] = {{"right edge", 600, 350, kCursorResizeEastWest},
               {"top edge", 550, 300, kCursorResizeNorthSouth},
               {"top-left corner", 500, 300, kCursorResizeNorthWestSouthEast},
               {"top-right corner", 600, 300, kCursorResizeNorthEastSouthWest},
               {"beyond the top-left corner", 490, 290, kCursorRotate},
               {"inside", 550, 350, kCursorDefault},
               {"back on the right edge", 600, 350, kCursorResizeEastWest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Routing::route(*window, ev::CursorMoved{c.x, c.y});
    EXPECT_EQ(window->control_desk().cursor_code(), c.code);
  }
  // Space readies a pan: the press would pan, not resize.
  Routing::route(*window, ev::KeyboardInput{shell::NamedKey::space, std::string(" "), true, false, 0});
  EXPECT_EQ(window->control_desk().cursor_code(), kCursorDefault);
  Routing::route(*window, ev::KeyboardInput{shell::NamedKey::space, std::nullopt, false, false, 0});
  EXPECT_EQ(window->control_desk().cursor_code(), kCursorResizeEastWest);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
