#pragma once
// The two constructors the renderer's own scenes (chrome, buttons, device
// frames, pickers) build nodes with, so that they carry the same defaults as
// document nodes: `new_node_owned_name` and `single_span_text`.

#include <string>
#include <string_view>

#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"

namespace florn::renderer::scene_draw {

// A fresh version-7 id, the name taken over, the payload; identity
// transform, visible, unlocked, not a mask, opacity 1, normal blend and
// every list empty, every optional absent.
[[nodiscard]] domain::Node new_node_owned_name(std::string name, domain::NodeData payload);
// One span of `content` in `family` at `size`, regular, upright, dark grey
// (0.1, 0.1, 0.1, 1); line height auto, auto width, left and top. An empty
// content still has its one span.
[[nodiscard]] domain::NodeData single_span_text(std::string_view content, std::string_view family, float size);

}  // namespace florn::renderer::scene_draw
