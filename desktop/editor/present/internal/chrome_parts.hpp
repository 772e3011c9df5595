#pragma once
// The small builders the Present window's chrome scenes share: an empty
// scene, a filled frame and a one-span text in a fixed box.

#include <string>
#include <string_view>

#include "domain/paint/rgba.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window::present::internal {

// A 2D scene named `name` with only its root.
[[nodiscard]] domain::Scene chrome_scene(std::string name);
// A frame of `width` × `height` at (x, y) filled with `color`.
void add_frame(domain::Scene& scene, std::string name, float x, float y, float width, float height,
               domain::Rgba color);
// `content` in "Inter" at `size` points in `color`, in a fixed box of
// `width` × `height` at (x, y).
void add_text(domain::Scene& scene, std::string name, std::string_view content, float size, domain::Rgba color,
              float x, float y, float width, float height);

}  // namespace florn::renderer::window::present::internal
