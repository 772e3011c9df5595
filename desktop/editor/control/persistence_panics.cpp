// A persistence job that ended in an exception: the request that waits for
// it is answered by its stage, claimed first unless its commit claimed it.

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

void EditorWindow::finish_panicked_persistence(PersistenceStage stage) {
  switch (stage) {
    case PersistenceStage::Staging:
      return fail_persistence(protocol::Reply::refused("the persistence worker panicked while staging the save"));
    case PersistenceStage::Commit:
      return fail_save_commit(
          protocol::Reply::refused("the persistence worker panicked during the save commit; its outcome is unknown"));
    case PersistenceStage::OpenOrImport:
      return fail_persistence(protocol::Reply::refused("the persistence worker panicked while opening the project"));
  }
  std::unreachable();
}

}  // namespace florn::renderer::window
