#pragma once
// The 3D transform gizmo: three handles (X, Y, Z) placed around a world
// point at a constant size on screen, the handle under the pointer, the
// geometry of a drag (parameter along an axis, angle around a ring, scale
// ratio) and its flat drawing as an `Overlay`. Start with `gizmo::at`.

#include <array>
#include <cstdint>
#include <optional>

#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/interaction/pick/pick.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"

namespace florn::renderer::gizmo {

using Color = selection::Color;

enum Mode : std::uint8_t { Move = 0, Rotate = 1, Scale = 2, None = 3 };
inline constexpr std::uint8_t no_handle = 3;

struct GizmoStyle {
  Color ink{};   // the palette's foreground
  Color fill{};  // the card colour
  Color edge{};  // the border mixed over the card

  [[nodiscard]] static GizmoStyle from_palette(const Palette& palette);

  friend bool operator==(const GizmoStyle&, const GizmoStyle&) = default;
};

struct Handle {
  base::Vec3 axis;
  base::Vec3 a;          // the tip; in rotate mode the first direction of the ring's plane
  base::Vec2 a_screen;
  base::Vec3 b;          // the tip; in rotate mode the second direction
  std::uint8_t id = 0;   // 0 X, 1 Y, 2 Z
};

struct Gizmo {
  base::Vec2 screen_centre;
  base::Vec3 centre;
  float scale = 1.0F;  // UI scale s
  std::array<Handle, 3> handles{};
  std::uint8_t mode = None;

  // The arm length: world distance from the centre to the handle's A.
  [[nodiscard]] float reach(std::uint8_t handle) const;
};

// The viewport point of a world point; none at or behind the eye plane.
[[nodiscard]] std::optional<base::Vec2> project(const camera::Camera3d& camera, base::Vec3 point);

// The gizmo at `centre` with arms 110 points long on screen along `axes`;
// mode None when it cannot be placed.
[[nodiscard]] Gizmo at(base::Vec3 centre, const std::array<base::Vec3, 3>& axes, std::uint8_t mode,
                       const camera::Camera3d& camera, float s);

// The handle under the viewport point, or `no_handle`.
[[nodiscard]] std::uint8_t hit(const Gizmo& gizmo, const camera::Camera3d& camera, float x, float y);

// The parameter of the point on centre + t·axis nearest to the ray.
[[nodiscard]] std::optional<float> axis_parameter(const pick::Ray& ray, base::Vec3 centre, base::Vec3 axis);
// The angle of the ray's hit on the plane spanned by u and v around centre.
[[nodiscard]] std::optional<float> plane_angle(const pick::Ray& ray, base::Vec3 centre, base::Vec3 u, base::Vec3 v,
                                               float radius);
// The scale factor of a drag from `grabbed` to `dragged` along an axis,
// at least 0.01.
[[nodiscard]] std::optional<float> scale_ratio(float grabbed, float dragged, float size);

// The gizmo's drawing in the space of `view`.
[[nodiscard]] selection::Overlay overlay(const Gizmo& gizmo, const camera::Camera3d& camera,
                                         const camera::Camera2d& view, const GizmoStyle& style,
                                         const selection::MeasureLabel& measure);

}  // namespace florn::renderer::gizmo
