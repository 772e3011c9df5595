// The comments' threads and the agent: each shown turn written into its
// bound comment thread, and a prompt note's "Run" queued as one run.

#include "editor/agent/comment_threads.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "domain/scene/note.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/screens/playback.hpp"
#include "editor/documents/document_edits.hpp"
#include "renderer/canvas/scene_draw/note_cards.hpp"

namespace florn::renderer::window {

void CommentThreads::mirror_turns_to_comments() {
  agent_state_.mirror_turns_to_comments(context_.session.document(), [this](CommentThreadWrite write) {
    const std::optional<DocumentChange> written =
        context_.session.put_comment_thread(write.scene, write.note, std::move(write.thread));
    if (written) document_.document_changed(*written);
    return written.has_value();
  });
}

// ------------------------------------------------------- a note's "Run"

bool CommentThreads::send_note_prompt(const domain::NodeId& note_id) {
  agent_.poll_agent(context_.clock.now());
  const bool running = std::ranges::any_of(
      bands_.agent_ui().turns, [](const AgentTurnRecord& r) { return r.status.kind == TurnStatus::Kind::Running; });
  if (!agent_state_.composer_takes_prompt() || running || playback_.running || !context_.session.open_scene())
    return false;
  const domain::Scene* scene = context_.session.document().scene(*context_.session.open_scene());
  const domain::Node* node = scene != nullptr ? scene->node(note_id) : nullptr;
  const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
  if (note == nullptr || note->kind != domain::NoteKind::Prompt) return false;
  // The button's own rule: a frame to run against, a body that is neither
  // blank nor too long, and nothing hidden or locked on the way up.
  if (!scene_draw::note_button_strong(*scene, note_id)) return false;
  const std::optional<domain::NodeId> target = scene_draw::note_target(*scene, note_id);
  const domain::Node* frame = target ? scene->node(*target) : nullptr;
  if (frame == nullptr || agent_state_.turn_counter() == std::numeric_limits<std::uint64_t>::max()) return false;
  QueuedPrompt queued;
  queued.prompt = note->text;
  queued.context = AgentContext{*context_.session.open_scene(), {{frame->id, frame->name}}};
  queued.turn = agent_state_.next_turn();
  queued.project = context_.session.project_version();
  agent_state_.queue_prompt(std::move(queued));
  agent_state_.set_thread_open(true);
  agent_state_.set_composer_label(ComposerLabels::Running);
  context_.redraw.request_redraw();
  return true;
}

}  // namespace florn::renderer::window
