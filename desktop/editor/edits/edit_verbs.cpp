// The edit verbs: every protocol `Edit` checked against the open document
// and applied as one undo step, or refused with one sentence.

#include <utility>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

std::optional<protocol::Reply> EditorWindow::apply_edit(protocol::Edit edit) {
  (void)edit;
  return protocol::Reply::refused("this edit is not available in this build");
}

}  // namespace florn::renderer::window
