// The window's side of the inspector's edits: its own batch, one edit per
// selected node, goes down the edit road without a client's size limit.

#include <utility>
#include <vector>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

std::optional<protocol::Reply> EditorWindow::inspector_batch(std::vector<protocol::Edit> edits) {
  panel_batch_ = true;
  std::optional<protocol::Reply> reply = verbs_.apply_edit(protocol::Edit{protocol::Edit::Batch{std::move(edits)}});
  panel_batch_ = false;
  return reply;
}

}  // namespace florn::renderer::window
