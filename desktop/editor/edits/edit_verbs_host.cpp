// The window's side of the edit road: the refresh after a batch recorded
// its own history step.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::batch_recorded(const DocumentChange& change) { document_changed(change, StepHint{}); }

}  // namespace florn::renderer::window
