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
  agent_state_.take_thread_list(context_.session.document(), [this](CommentThreadWrite write) {
    return context_.session
        .put_comment_thread(write.scene, write.note, std::move(write.thread), DocumentSession::ThreadWrite::Rekey)
        .has_value();
  });
  agent_state_.refresh_model_menu();
  agent_state_.rebuild_thread_list();
  threads_.mirror_turns_to_comments();
}

BackendRequestIds AgentPump::backend_request_ids() const {
  return BackendRequestIds{context_.session.document().id().uuid(), context_.session.project_id()};
}

const AgentUi& AgentPump::panels_agent_ui() const { return bands_.agent_ui(); }
void AgentPump::show_agent_models(std::vector<protocol::AgentModel> models) {
  bands_.show_agent_models(std::move(models));
}
void AgentPump::show_model_menu_rows(std::vector<ui::model_menu::ModelMenuRow> rows) {
  bands_.show_model_menu_rows(std::move(rows));
}
void AgentPump::sync_agent_turns(const std::vector<const AgentTurnRecord*>& turns) { bands_.sync_agent_turns(turns); }
void AgentPump::show_agent_skills(std::vector<protocol::AgentSkill> skills) {
  bands_.show_agent_skills(std::move(skills));
}

}  // namespace florn::renderer::window
