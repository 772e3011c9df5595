// Conversation threads, the pump's side: the desk re-keys the bindings
// and takes the band's list into the panel, then the model menu and the
// band's list are rebuilt and each shown turn is written into its bound
// comment thread (past the undo history, the document marked dirty). Also
// what else the desk asks of the pump.

#include "editor/agent/agent_pump.hpp"
#include "editor/agent/comment_threads.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"

namespace florn::renderer::window {

void AgentPump::sync_agent_threads() {
  desk_.take_thread_list(context_.session.document(), [this](CommentThreadWrite write) {
    return context_.session
        .put_comment_thread(write.scene, write.note, std::move(write.thread), DocumentSession::ThreadWrite::Rekey)
        .has_value();
  });
  desk_.refresh_model_menu();
  desk_.rebuild_thread_list();
  threads_.mirror_turns_to_comments();
}

BackendRequestIds AgentPump::backend_request_ids() const {
  return BackendRequestIds{context_.session.document().id().uuid(), context_.session.project_id()};
}

AgentUi& AgentPump::desk_agent_ui() { return bands_.agent_ui(); }

}  // namespace florn::renderer::window
