// The editor's view of its selection for the inspector, the pickers and
// the intents that act on current values: the pure view over the open
// scene and the inspected node's export rows, the selected nodes of the
// open scene, and where an inspector row stands for a picker's anchor.

#include <algorithm>
#include <optional>

#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/inspector_edits.hpp"
#include "editor/panels/inspector_view.hpp"
#include "editor/exports/inspector_exports.hpp"
#include "ui/roles.hpp"

namespace florn::renderer::window {

InspectorView InspectorEdits::inspector_selection() const {
  return inspector_view(session_.document(), session_.open_scene(), session_.selection(),
                        exports_.inspector_export_rows());
}

std::vector<domain::NodeId> InspectorEdits::selection_in_open_scene() const {
  std::vector<domain::NodeId> out;
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return out;
  for (const domain::NodeId& id : session_.selection()) {
    if (scene->node(id) != nullptr) out.push_back(id);
  }
  return out;
}

float InspectorEdits::inspector_row_height(std::string_view role) const {
  const double scale = std::max(context_.view.scale, 0.1);
  const float height = std::max(static_cast<float>(window_size_.height / scale), 0.0F);
  const std::optional<ui::Rect> bounds = bands_.inspector().bounds(ui::role_id(role));
  return (bounds ? bounds->y : 0.0F) + std::min(height, 48.0F);
}

}  // namespace florn::renderer::window
