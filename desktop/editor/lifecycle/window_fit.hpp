#pragma once
// The arithmetic of placing the editor's native window: centring the
// welcome window on its monitor, the editor size that fits the monitor's
// usable area, and centring the editor window in that area. All sizes and
// positions are physical pixels in the window system's global coordinates.

#include <cstdint>
#include <optional>
#include <utility>

#include "shell/shell.hpp"

namespace florn::renderer::window {

// The welcome window's inner size in logical points.
inline constexpr std::uint32_t kWelcomeWidth = 720;
inline constexpr std::uint32_t kWelcomeHeight = 480;
// The editor window's minimum inner size in logical points once ready.
inline constexpr std::uint32_t kEditorMinWidth = 1064;
inline constexpr std::uint32_t kEditorMinHeight = 640;

// A positive, finite, normal scale factor.
[[nodiscard]] bool valid_scale_factor(double scale);
// The scale factor to compute with: an invalid one (it comes from the X
// server's resources, outside data) counts as 1.
[[nodiscard]] double usable_scale_factor(double scale);

// The welcome window's outer position that centres trunc(720 s) ×
// trunc(480 s) pixels on `monitor`; the products are clamped to the signed
// 32-bit range (NaN gives 0) and each half truncates toward zero.
[[nodiscard]] std::pair<std::int32_t, std::int32_t> welcome_position(const shell::Rect& monitor, double scale);

// The inner size that fits the editor's design size (logical points, at
// `scale`) into `visible` minus the window's frame insets (outer − inner);
// without a visible frame the current inner size. Each side at least 1.
[[nodiscard]] shell::PhysicalSize fit_target(const std::optional<shell::Rect>& visible, shell::PhysicalSize inner,
                                             shell::PhysicalSize outer, float design_width, float design_height,
                                             double scale);

// The outer position that centres a window of `outer` size in `visible`.
[[nodiscard]] std::pair<std::int32_t, std::int32_t> centred_in(const shell::Rect& visible, shell::PhysicalSize outer);

}  // namespace florn::renderer::window
