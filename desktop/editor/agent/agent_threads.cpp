// Conversation threads, the window's side: the desk re-keys the bindings
// and takes the band's list into the panel, then the model menu and the
// band's list are rebuilt and each shown turn is written into its bound
// comment thread (past the undo history, the document marked dirty).

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::sync_agent_threads() {
  agent_desk_.take_thread_list(session_.document());
  agent_desk_.refresh_model_menu();
  agent_desk_.rebuild_thread_list();
  comment_threads_.mirror_turns_to_comments();
}

}  // namespace florn::renderer::window
