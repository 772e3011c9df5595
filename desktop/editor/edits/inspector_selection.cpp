// The window's view of its selection for the inspector, the pickers and
// the intents that act on current values: the pure view over the open
// scene and the inspected node's export rows.

#include "editor/editor_window.hpp"
#include "editor/edits/inspector_view.hpp"

namespace florn::renderer::window {

InspectorView EditorWindow::inspector_selection() const {
  return inspector_view(session_.document(), session_.open_scene(), session_.selection(), exports_.inspector_export_rows());
}

}  // namespace florn::renderer::window
