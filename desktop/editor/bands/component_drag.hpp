#pragma once
// `ComponentDrag`: a component tile dragged from the left panel's
// Components tab: none → pending (pressed) → started (moved more than 4
// points) → dropped on the canvas (one instance placed, one undo step) or
// on a panel (nothing placed). The Place component intent uses the same
// instance road. It reaches the panels through `PanelController`'s `PanelRequests`
// and the selection through `SelectionOperations`' `SelectionChanges`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/selection_entry.hpp"
#include "shell/shell.hpp"
#include "ui/events.hpp"

namespace florn::renderer::window {

class PanelRequests;
class Bands;
class ProtocolEdits;
class SelectionChanges;

struct ComponentDragState {
  std::uint64_t tile = 0;
  std::uint64_t fingerprint = 0;
  base::Vec2 offset;
  base::Vec2 press;
  bool started = false;
};

// The ghost of the tile `tile` of the left panel's chrome scene `panel`: a
// new scene "Component drag" holding a copy of the tile's subtree, the
// tile itself under the root at the origin, unturned and half opaque.
[[nodiscard]] domain::Scene component_drag_preview(const domain::Scene& panel, const domain::NodeId& tile);

class ComponentDrag {
 public:
  // `window_size` is the window's size in device pixels, as the window
  // keeps it. A drop places its instance only under the panel fingerprint
  // the drag started with, selects it and brings the panels up to date.
  ComponentDrag(EditorContext& context, Bands& bands, PanelRequests& panel_controller, SelectionChanges& selection,
                ProtocolEdits& edits, const shell::PhysicalSize& window_size)
      : context_(context),
        bands_(bands),
        panel_controller_(panel_controller),
        selection_(selection),
        edits_(edits),
        window_size_(window_size) {}
  ComponentDrag(const ComponentDrag&) = delete;
  ComponentDrag& operator=(const ComponentDrag&) = delete;

  [[nodiscard]] const std::optional<ComponentDragState>& state() const { return drag_; }
  // The band side of the pointer: a running drag takes it first (true when
  // it did); a tile press in the Components tab starts a drag.
  bool pointer(const ui::PointerEvent& event);
  void start(const ui::PointerEvent& event);
  // The components the left panel lists: scenes that are no instance of a
  // main scene, whose name holds the search text (any case), in order.
  [[nodiscard]] std::vector<const domain::Scene*> listed_components() const;
  // An instance of the `tile`-th listed component in the open scene, its
  // top-left at `at` (scene units) or centred in the visible canvas; the
  // refusal text otherwise ("no scene is open", the edit's own).
  [[nodiscard]] std::expected<void, std::string> create_scene_instance(std::uint64_t tile,
                                                                       std::optional<base::Vec2> at);

 private:
  // Whether a window point (points) lies on the canvas, between the panels.
  [[nodiscard]] bool on_canvas(float x, float y) const;

  EditorContext& context_;
  Bands& bands_;
  PanelRequests& panel_controller_;
  SelectionChanges& selection_;
  ProtocolEdits& edits_;
  const shell::PhysicalSize& window_size_;
  std::optional<ComponentDragState> drag_;
};

}  // namespace florn::renderer::window
