// Inspector edits: one property change over the selection, one undo step.

#include <utility>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

protocol::Reply EditorWindow::apply_inspector_edit(protocol::Property property) {
  (void)property;
  return protocol::Reply::refused("this edit is not available in this build");
}

}  // namespace florn::renderer::window
