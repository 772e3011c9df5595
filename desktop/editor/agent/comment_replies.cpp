// Comment replies: the open comment and its reply field, the reply sent as
// a prompt (the person's message goes into the comment's thread at once,
// the agent's answer later through the thread binding), and the reply
// state kept in step with the project.

#include "editor/agent/comment_threads.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/agent/agent_state.hpp"
#include "editor/agent/agent_pump.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

// A null scene, an unknown id, a node of other data and a note of another kind all give null, so
// callers need only one test. The pointer refers to the note inside the scene, not to a copy.
const domain::Note* comment_of(const domain::Scene* scene, const domain::NodeId& id) {
  const domain::Node* node = scene != nullptr ? scene->node(id) : nullptr;
  const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
  return note != nullptr && note->kind == domain::NoteKind::Comment ? note : nullptr;
}

// "HH:MM UTC" of the wall clock.
std::string utc_time_text() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  // gmtime_r fills the caller's own struct, where gmtime would share a static buffer between
  // calls.
  gmtime_r(&now, &utc);
  return fmt::format("{:02}:{:02} UTC", utc.tm_hour, utc.tm_min);
}

}  // namespace

// Selects the comment's target, optionally scrolls, then makes the comment the reply target. The
// reload at the end clears the target whenever the project or document differs from the one last
// synced, so a reload for the current document must come before the first open.
void CommentThreads::open_comment(const domain::NodeId& comment, bool scroll_into_view) {
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  const domain::Note* note = comment_of(scene, comment);
  if (note == nullptr) return;
  if (note->target && note->target->node) {
    // A target node that was removed empties the selection; a free comment leaves the selection as
    // it was.
    selection_.set_selection(scene->node(*note->target->node) != nullptr ? std::vector{*note->target->node}
                                                                   : std::vector<domain::NodeId>{});
  }
  if (scroll_into_view) {
    if (const std::optional<base::Vec2> anchor = comment_anchor(comment)) {
      // The camera works in window pixels and the canvas area in points, so the pin is divided by
      // the scale to compare them. The floor of 0.1 keeps a zero scale out of the division.
      const float scale = static_cast<float>(std::max(context_.view.scale, 0.1));
      const ui::Rect area = comment_canvas_area();
      const base::Vec2 pin = context_.view.camera.scene_to_screen(*anchor);
      const float x = pin.x / scale;
      const float y = pin.y / scale;
      const bool outside = x < area.x || y < area.y || x > area.x + area.width || y > area.y + area.height;
      if (outside && context_.view.camera.zoom > 0.0F) {
        const base::Vec2 centre{(area.x + area.width / 2.0F) * scale, (area.y + area.height / 2.0F) * scale};
        camera::Camera2d& camera = context_.view.camera;
        // The camera's centre shows at half the viewport, which need not be the middle of the
        // visible area, so that offset is taken off in scene units. With an area centre of (640,
        // 424), a 1280 by 800 viewport and zoom 1, the anchor (5000, -3000) gives a camera centre
        // of (5000, -3024).
        camera.center = *anchor - base::Vec2{(centre.x - camera.viewport.x / 2.0F) / camera.zoom,
                                             (centre.y - camera.viewport.y / 2.0F) / camera.zoom};
      }
    }
  }
  // Compared before the target is overwritten: reopening the same comment keeps a half-typed reply
  // and the popover's scroll, while another comment starts with both reset.
  if (replies_.target != comment) {
    replies_.field.begin("");
    replies_.popover_scroll = 0.0F;
  }
  replies_.target = comment;
  replies_.focused = true;
  agent_state_.set_omnibar_focus(false);
  reload_agent_threads();
}

void CommentThreads::close_comment(bool discard) {
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  // Discarding removes the comment only when it has neither a message nor typed text; even blanks
  // in the field keep it. This has to run before the target and field are reset below.
  if (discard && replies_.target && replies_.field.text().empty()) {
    const domain::Note* note = comment_of(scene, *replies_.target);
    if (note != nullptr && note->thread.empty()) {
      (void)document_.apply_command(domain::command::RemoveNode{*context_.session.open_scene(), *replies_.target});
    }
  }
  replies_.target.reset();
  replies_.focused = false;
  replies_.field.begin("");
  reload_agent_threads();
}

void CommentThreads::toggle_comment_resolved() {
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  const domain::Note* note = replies_.target ? comment_of(scene, *replies_.target) : nullptr;
  if (note != nullptr) {
    const domain::CommentState next =
        note->state == domain::CommentState::Resolved ? domain::CommentState::Open : domain::CommentState::Resolved;
    (void)document_.apply_command(
        domain::command::SetCommentState{*context_.session.open_scene(), *replies_.target, next});
  }
  reload_agent_threads();
}

// A free comment's point is already in scene coordinates. An attached one is relative to its node
// and goes through the node's world transform in the drawn scene: point (10, 5) on a frame at x
// 200 gives (210, 5). A missing target node gives no anchor.
std::optional<base::Vec2> CommentThreads::comment_anchor(const domain::NodeId& comment) const {
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  const domain::Note* note = comment_of(scene, comment);
  if (note == nullptr || !note->target) return std::nullopt;
  if (!note->target->node) return note->target->point;
  if (scene->node(*note->target->node) == nullptr) return std::nullopt;
  const domain::MaybeOwnedScene drawn = context_.session.document().drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> target = hit_with_world_transform(*drawn, *note->target->node);
  if (!target) return std::nullopt;
  return target->transform.transform_point(note->target->point);
}

std::optional<std::pair<domain::NodeId, std::string>> CommentThreads::comment_target_node(
    const domain::NodeId& node) const {
  const domain::Scene* scene =
      context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
  const domain::Node* found = scene != nullptr ? scene->node(node) : nullptr;
  if (found == nullptr) return std::nullopt;
  return std::pair{found->id, found->name};
}

void CommentThreads::send_comment_reply() {
  // 1.
  agent_.pump_agent();
  // Read after the pump, so the checks below judge the state it leaves. A refusal there returns
  // before anything has changed, and the reply stays in the field.
  const AgentUi& ui = bands_.agent_ui();
  auto selected = std::ranges::find_if(ui.models, &protocol::AgentModel::selected);
  const bool running = std::ranges::any_of(
      ui.turns, [](const AgentTurnRecord& r) { return r.status.kind == TurnStatus::Kind::Running; });
  if (!agent_state_.composer().connected || selected == ui.models.end() || !selected->available ||
      !agent_state_.prompt_queue().empty() || running) {
    return;
  }
  // 2. and 3.
  const std::string& typed = replies_.field.text();
  // The limit applies to the bytes as typed, before trimming, so surrounding blanks count towards
  // it.
  if (typed.size() > kPromptLimit || is_blank_prompt(typed) || !replies_.target || !context_.session.open_scene()) {
    return;
  }
  const domain::NodeId comment = *replies_.target;
  const domain::SceneId scene_id = *context_.session.open_scene();
  const domain::Note* note = comment_of(context_.session.document().scene(scene_id), comment);
  if (note == nullptr) return;
  // 4.
  if (agent_state_.turn_counter() == std::numeric_limits<std::uint64_t>::max()) return;
  // The number is only reserved here and counted once the thread is written. With the counter at
  // 6, the reply is turn 7 and its message carries "native-7".
  const std::uint64_t turn = agent_state_.turn_counter() + 1;
  // An owned copy, made before the next line empties the field that the typed text came from.
  const std::string text(base::trim_white_space(typed));
  replies_.field.begin("");
  // 5.
  AgentContext context{scene_id, {}};
  if (note->target && note->target->node) {
    if (auto target = comment_target_node(*note->target->node)) context.nodes.push_back(std::move(*target));
  }
  // 6. Past the undo history, as the agent's answer will be.
  const std::string id = native_turn_id(turn);
  const std::string time = utc_time_text();
  // The thread is replaced as a whole, so the message is appended to a copy of it.
  std::vector<domain::CommentMessage> thread = note->thread;
  thread.push_back(domain::CommentMessage{"person", time, text, {}, id});
  const std::optional<DocumentChange> written = context_.session.put_comment_thread(scene_id, comment, std::move(thread));
  if (!written) return;
  document_.document_changed(*written);
  // 7. and 8.
  std::optional<PendingThreadBinding> pending;
  if (!agent_state_.panel() || !agent_state_.panel()->selected_native) {
    pending.emplace(PendingThreadBinding{text, {}});
    // Turns that already exist are recorded as known, so an older turn with the same title is not
    // taken for this reply's.
    for (const AgentTurnRecord& record : ui.turns) pending->known.insert(record.id);
  }
  // Bound under the same id as the message just written, which is how the answer finds its thread.
  agent_state_.bind_reply_thread(id, AgentThreadBinding{selected->name, scene_id, comment, time}, std::move(pending));
  agent_state_.count_turn(turn);
  // 9.
  QueuedPrompt queued;
  queued.prompt = text;
  queued.context = std::move(context);
  queued.turn = turn;
  // Read after the thread was written, so the prompt carries the version that includes the
  // person's message.
  queued.project = context_.session.project_version();
  queued.thread_reply = true;
  queued.thread_target = std::pair{scene_id, comment};
  agent_state_.queue_prompt(std::move(queued));
  // 10.
  agent_state_.set_thread_open(true);
  agent_state_.set_composer_label(ComposerLabels::Running);
  context_.redraw.request_redraw();
}

void CommentThreads::reload_agent_threads() {
  shown_.moved();
  // 1.
  const std::pair<base::Uuid, domain::DocumentId> key{context_.session.project_id(), context_.session.document().id()};
  // Another project or document drops the open reply and the thread bindings first, so the target
  // check further down never looks up an id left from the previous one.
  if (replies_.synced_key != key) {
    replies_.synced_key = key;
    replies_.target.reset();
    replies_.focused = false;
    replies_.field.begin("");
    agent_state_.forget_reply_threads();
    std::vector<AgentTurnRecord> listed = list_agent_threads(context_.session.document());
    // Native turn numbers found in the stored threads are fed to the counter. This comes before
    // the list is moved away below.
    for (const AgentTurnRecord& record : listed) {
      if (const auto number = native_turn_number(record.id)) {
        agent_state_.count_turn(*number);
      }
    }
    if (!agent_state_.panel()) bands_.show_agent_turns(std::move(listed));
  }
  // 2.
  if (replies_.target) {
    const domain::Scene* scene =
        context_.session.open_scene() ? context_.session.document().scene(*context_.session.open_scene()) : nullptr;
    // The comment can vanish while open, for instance when its scene closes. The field's text is
    // left alone here, since opening any comment after this finds a different target and empties
    // it.
    if (comment_of(scene, *replies_.target) == nullptr) {
      replies_.target.reset();
      replies_.focused = false;
    }
  }
  // 3. and 4.
  rebuild_comments_widget();
}

}  // namespace florn::renderer::window
