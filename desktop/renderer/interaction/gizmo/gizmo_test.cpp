#include "renderer/interaction/gizmo/gizmo.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::gizmo {
namespace FLORN_UNIT {

constexpr std::array<base::Vec3, 3> world_axes{base::Vec3{1, 0, 0}, base::Vec3{0, 1, 0}, base::Vec3{0, 0, 1}};

camera::Camera3d front_camera(float distance) {
  camera::Camera3d camera;
  camera.width = 800;
  camera.height = 600;
  camera.distance = distance;
  return camera;
}

float arm_pixels(const Gizmo& g, std::size_t i) {
  return std::hypot(g.handles[i].a_screen.x - g.screen_centre.x, g.handles[i].a_screen.y - g.screen_centre.y);
}

base::Vec2 fixed_measure(std::string_view text, float size) { return {0.6F * size * static_cast<float>(text.size()), size}; }

TEST(Gizmo, ArmsKeepTheirScreenLength) {
  for (const float distance : {5.0F, 50.0F, 400.0F}) {
    for (const float s : {1.0F, 2.0F}) {
      const Gizmo g = at({0, 0, 0}, world_axes, Move, front_camera(distance), s);
      ASSERT_EQ(g.mode, Move);
      EXPECT_NEAR(arm_pixels(g, 0), 110.0F * s, 0.05F * s) << distance;
      EXPECT_NEAR(arm_pixels(g, 1), 110.0F * s, 0.05F * s) << distance;
      EXPECT_LT(arm_pixels(g, 2), 1.0F);  // Z points at the eye
    }
  }
  EXPECT_EQ(at({0, 0, 20}, world_axes, Move, front_camera(10), 1).mode, None);  // behind the eye
  EXPECT_EQ(at({0, 0, 0}, world_axes, Move, front_camera(10), 0).mode, None);
  const Gizmo rotate = at({0, 0, 0}, world_axes, Rotate, front_camera(10), 1);
  EXPECT_EQ(rotate.handles[0].a, rotate.handles[2].b);  // X's ring starts at Y's tip
}

TEST(Gizmo, HitAlongArmsWithDeadCentreAndTipAndOrder) {
  const auto camera = front_camera(10);
  const Gizmo g = at({0, 0, 0}, world_axes, Move, camera, 1);
  const base::Vec2 c = g.screen_centre;
  struct Case {
    float dx, dy;
    std::uint8_t handle;
  };
  const Case cases[] = {
      {50, 3, 0},   {50, -6, 0},  {50, 7, no_handle},  {7, 0, no_handle},  {9, 0, 0},
      {111, 0, no_handle}, {2, -60, 1}, {0, 0, no_handle},  // Z is seen end-on
  };
  for (const auto& t : cases) {
    EXPECT_EQ(hit(g, camera, c.x + t.dx, c.y + t.dy), t.handle) << t.dx << ", " << t.dy;
  }
  // Arms along the same direction: X beats Y, Y beats Z.
  const Gizmo same = at({0, 0, 0}, {base::Vec3{1, 0, 0}, base::Vec3{1, 0, 0}, base::Vec3{1, 0, 0}}, Move, camera, 1);
  EXPECT_EQ(hit(same, camera, c.x + 50, c.y), 0);
  const Gizmo yz = at({0, 0, 0}, {base::Vec3{0, 1, 0}, base::Vec3{1, 0, 0}, base::Vec3{1, 0, 0}}, Move, camera, 1);
  EXPECT_EQ(hit(yz, camera, c.x + 50, c.y), 1);
}

TEST(Gizmo, RingsSeenEdgeOnCannotBeHit) {
  const auto camera = front_camera(10);
  const Gizmo g = at({0, 0, 0}, world_axes, Rotate, camera, 1);
  const base::Vec2 c = g.screen_centre;
  // The Z ring faces the camera: a circle of 110 px.
  EXPECT_EQ(hit(g, camera, c.x + 110 * std::cos(0.3F), c.y + 110 * std::sin(0.3F)), 2);
  // The X and Y rings are seen edge-on (lines through the centre).
  EXPECT_EQ(hit(g, camera, c.x, c.y + 30), no_handle);
}

TEST(Gizmo, DragGeometry) {
  const pick::Ray down_z{{0, 0, 10}, {0, 0, -1}};
  EXPECT_FALSE(axis_parameter(down_z, {0, 0, 0}, {0, 0, 1}));  // parallel
  EXPECT_NEAR(*axis_parameter(pick::Ray{{3, 0, 10}, {0, 0, -1}}, {0, 0, 0}, {1, 0, 0}), 3.0F, 1e-5F);
  EXPECT_NEAR(*plane_angle(pick::Ray{{0, 2, 10}, {0, 0, -1}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1), 1.5707964F, 1e-5F);
  EXPECT_FALSE(plane_angle(pick::Ray{{0, 2, 10}, {1, 0, -0.05F}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1));  // grazing
  EXPECT_FALSE(plane_angle(pick::Ray{{0, 0.1F, 10}, {0, 0, -1}}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1));  // near the centre
  EXPECT_EQ(scale_ratio(10, -5, 10), 0.01F);  // dragged back through the centre
  EXPECT_EQ(scale_ratio(10, 25, 10), 2.5F);
  EXPECT_FALSE(scale_ratio(0.1F, 5, 10));
  EXPECT_FALSE(scale_ratio(10, 5, 0));
  const Gizmo g = at({0, 0, 0}, world_axes, Scale, front_camera(10), 1);
  EXPECT_GT(g.reach(0), 0.0F);
}

TEST(Gizmo, OverlayDrawsShaftsHeadsLabelsAndTheCentre) {
  const auto camera = front_camera(10);
  const camera::Camera2d view{{0, 0}, {800, 600}, 1};
  const GizmoStyle style{{1, 1, 1, 1}, {0, 0, 0, 1}, {0.5F, 0.5F, 0.5F, 1}};
  const Gizmo move = at({0, 0, 0}, world_axes, Move, camera, 1);
  const auto out = overlay(move, camera, view, style, fixed_measure);
  // X and Y: a shaft, a chip of two quads and a label each; Z is too short to draw.
  EXPECT_EQ(out.quads.size(), 2U * 3U + 2U);
  EXPECT_EQ(out.paths.size(), 2U);
  ASSERT_EQ(out.texts.size(), 2U);
  EXPECT_EQ(out.texts[0].layout->runs[0].text, "X");
  EXPECT_EQ(out.texts[0].layout->runs[0].family, "JetBrains Mono");
  // The X shaft runs from the centre (view space) to 10 px short of the tip, 1.5 px thick.
  EXPECT_NEAR(out.quads[0].place[2], 100.0F, 0.05F);
  EXPECT_FLOAT_EQ(out.quads[0].place[3], 1.5F);
  EXPECT_TRUE(overlay(Gizmo{}, camera, view, style, fixed_measure).empty());
  const Gizmo scale = at({0, 0, 0}, world_axes, Scale, camera, 1);
  EXPECT_EQ(overlay(scale, camera, view, style, fixed_measure).quads.size(), 2U * 5U + 2U);
}

// A head is a path, whose paint is sRGB, beside its shaft's quad, whose
// colour is linear: both must show the same ink.
TEST(Gizmo, HeadsShowTheShaftsInk) {
  const auto camera = front_camera(10);
  const camera::Camera2d view{{0, 0}, {800, 600}, 1};
  const GizmoStyle style{{colour_unit(200), colour_unit(40), colour_unit(90), 1}, {0, 0, 0, 1}, {0.5F, 0.5F, 0.5F, 1}};
  const auto out = overlay(at({0, 0, 0}, world_axes, Move, camera, 1), camera, view, style, fixed_measure);
  ASSERT_FALSE(out.paths.empty());
  const auto& fill = out.paths[0].path.fill;
  ASSERT_EQ(fill.size(), 1U);
  const auto* solid = std::get_if<domain::Paint::Solid>(&fill[0].kind);
  ASSERT_NE(solid, nullptr);
  EXPECT_NEAR(solid->color.red, 200 / 255.0F, 1e-4F);
  EXPECT_NEAR(solid->color.green, 40 / 255.0F, 1e-4F);
  EXPECT_NEAR(solid->color.blue, 90 / 255.0F, 1e-4F);
  EXPECT_FLOAT_EQ(out.quads[0].color[0], style.ink[0]);
}

TEST(GizmoStyle, EdgeMixesTheBorderOverTheCard) {
  Palette palette;
  palette.bytes[0] = 200;  // border red
  palette.bytes[3] = 25;   // border percentage
  palette.bytes[23] = 100;  // card red
  palette.bytes[35] = 255;  // foreground red
  const auto style = GizmoStyle::from_palette(palette);
  EXPECT_FLOAT_EQ(style.ink[0], 1.0F);
  EXPECT_FLOAT_EQ(style.edge[0], colour_unit(125));  // (200·25 + 100·75 + 50) ÷ 100
  EXPECT_FLOAT_EQ(style.fill[0], colour_unit(100));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::gizmo
