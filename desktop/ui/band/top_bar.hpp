#pragma once
// The top bar's content: the project breadcrumb (and a component's
// breadcrumb while one is edited), the centred tool group with its flyout
// chevrons, the Design / Prototype switch and Present, built into a
// builder from the bar's model and the band's small state record. The band
// owns the scene, decides when to rebuild and captures the looks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/intent.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui::top_bar {

// What the bar shows of the editor.
struct Model {
  std::string project_name;                // empty shows "Untitled"
  std::optional<std::string> parent_name;  // a component is being edited
  std::string component_name;
  std::uint8_t tool = 0;  // 0 select, 2 comment, 3 shape, 4 frame, 5 text, 6 pen, 7 image
  std::uint8_t mode = 0;  // 0 design, 1 prototype
  bool dark = false;

  friend bool operator==(const Model&, const Model&) = default;
};

// The band's state the bar reads: numbers by role id ("top-bar/viewport-width",
// "top-bar/chosen-shape", "top-bar/identity-fit-width"), per-tool active
// overrides by button id, and the control whose menu is open.
struct State {
  std::unordered_map<NodeId, float> numbers;
  std::unordered_map<NodeId, bool> tool_overrides;
  std::optional<NodeId> open_menu;
};

struct Control {
  NodeId id;
  Intent intent;
  bool enabled = true;
};

using Controls = std::vector<Control>;

// The frame "top-bar/{name}" of the given size: no fill, a centred row; a
// Button entry named `name` with `tooltip`; appended to `controls`.
NodeId button(Builder& builder, const NodeId& parent, Controls& controls, std::string_view name, float width,
              float height, const std::string& tooltip, Intent intent);

// "breadcrumb", "tool-image", "mode-design" and "mode-prototype" have their
// own intents; any other name activates the control "top-bar/{name}".
[[nodiscard]] Intent request(std::string_view name);

// Builds the bar under the builder's scene root (the builder's palette is
// set from the model's theme) and answers its controls in build order.
// Drops the stored identity-fit width.
Controls build(Builder& builder, const Model& model, State& state, IconCache& icons, const Resources& resources);

}  // namespace florn::ui::top_bar
