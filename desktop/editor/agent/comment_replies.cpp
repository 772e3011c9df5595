// Comment replies: the open comment and its reply field, the reply sent as
// a prompt (the person's message goes into the comment's thread at once,
// the agent's answer later through the thread binding), and the reply
// state kept in step with the project.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::uint64_t kReplyLastRevision = std::numeric_limits<std::uint64_t>::max();

const domain::Note* comment_of(const domain::Scene* scene, const domain::NodeId& id) {
  const domain::Node* node = scene != nullptr ? scene->node(id) : nullptr;
  const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
  return note != nullptr && note->kind == domain::NoteKind::Comment ? note : nullptr;
}

// "HH:MM UTC" of the wall clock.
std::string utc_time_text() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  return fmt::format("{:02}:{:02} UTC", utc.tm_hour, utc.tm_min);
}

}  // namespace

void EditorWindow::open_comment(const domain::NodeId& comment, bool scroll_into_view) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const domain::Note* note = comment_of(scene, comment);
  if (note == nullptr) return;
  if (note->target && note->target->node) {
    set_selection(scene->node(*note->target->node) != nullptr ? std::vector{*note->target->node}
                                                              : std::vector<domain::NodeId>{});
  }
  if (scroll_into_view) {
    if (const std::optional<base::Vec2> anchor = comment_anchor(comment)) {
      const float scale = static_cast<float>(std::max(scale_factor_, 0.1));
      const ui::Rect area = comment_canvas_area();
      const base::Vec2 pin = camera_.scene_to_screen(*anchor);
      const float x = pin.x / scale;
      const float y = pin.y / scale;
      const bool outside = x < area.x || y < area.y || x > area.x + area.width || y > area.y + area.height;
      if (outside && camera_.zoom > 0.0F) {
        const base::Vec2 centre{(area.x + area.width / 2.0F) * scale, (area.y + area.height / 2.0F) * scale};
        camera_.center = *anchor - base::Vec2{(centre.x - camera_.viewport.x / 2.0F) / camera_.zoom,
                                              (centre.y - camera_.viewport.y / 2.0F) / camera_.zoom};
      }
    }
  }
  if (agent_desk_.comments().target != comment) {
    agent_desk_.comments().field.begin("");
    agent_desk_.comments().popover_scroll = 0.0F;
  }
  agent_desk_.comments().target = comment;
  agent_desk_.comments().focused = true;
  agent_desk_.composer().omnibar_focus = false;
  reload_agent_threads();
  request_redraw();
}

void EditorWindow::close_comment(bool discard) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (discard && agent_desk_.comments().target && agent_desk_.comments().field.text().empty()) {
    const domain::Note* note = comment_of(scene, *agent_desk_.comments().target);
    if (note != nullptr && note->thread.empty()) {
      (void)apply_command(domain::command::RemoveNode{*session_.open_scene(), *agent_desk_.comments().target});
    }
  }
  agent_desk_.comments().target.reset();
  agent_desk_.comments().focused = false;
  agent_desk_.comments().field.begin("");
  reload_agent_threads();
  request_redraw();
}

void EditorWindow::toggle_comment_resolved() {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const domain::Note* note = agent_desk_.comments().target ? comment_of(scene, *agent_desk_.comments().target) : nullptr;
  if (note != nullptr) {
    const domain::CommentState next =
        note->state == domain::CommentState::Resolved ? domain::CommentState::Open : domain::CommentState::Resolved;
    (void)apply_command(domain::command::SetCommentState{*session_.open_scene(), *agent_desk_.comments().target, next});
  }
  reload_agent_threads();
  request_redraw();
}

std::optional<base::Vec2> EditorWindow::comment_anchor(const domain::NodeId& comment) const {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const domain::Note* note = comment_of(scene, comment);
  if (note == nullptr || !note->target) return std::nullopt;
  if (!note->target->node) return note->target->point;
  if (scene->node(*note->target->node) == nullptr) return std::nullopt;
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
  const std::optional<hit::Hit> target = hit_with_world_transform(*drawn, *note->target->node);
  if (!target) return std::nullopt;
  return target->transform.transform_point(note->target->point);
}

std::optional<std::pair<domain::NodeId, std::string>> EditorWindow::comment_target_node(
    const domain::NodeId& node) const {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  const domain::Node* found = scene != nullptr ? scene->node(node) : nullptr;
  if (found == nullptr) return std::nullopt;
  return std::pair{found->id, found->name};
}

void EditorWindow::send_comment_reply() {
  // 1.
  pump_agent();
  const AgentUi& ui = bands_.agent_ui();
  auto selected = std::ranges::find_if(ui.models, &protocol::AgentModel::selected);
  const bool running = std::ranges::any_of(
      ui.turns, [](const AgentTurnRecord& r) { return r.status.kind == TurnStatus::Kind::Running; });
  if (!agent_desk_.composer().connected || selected == ui.models.end() || !selected->available || !agent_desk_.prompt_queue().empty() || running) {
    return;
  }
  // 2. and 3.
  const std::string& typed = agent_desk_.comments().field.text();
  if (typed.size() > kPromptLimit || is_blank_prompt(typed) || !agent_desk_.comments().target || !session_.open_scene()) return;
  const domain::NodeId comment = *agent_desk_.comments().target;
  const domain::SceneId scene_id = *session_.open_scene();
  const domain::Note* note = comment_of(session_.document().scene(scene_id), comment);
  if (note == nullptr) return;
  // 4.
  if (agent_desk_.turn_counter() == std::numeric_limits<std::uint64_t>::max()) return;
  const std::uint64_t turn = agent_desk_.turn_counter() + 1;
  const std::string text(base::trim_white_space(typed));
  agent_desk_.comments().field.begin("");
  // 5.
  AgentContext context{scene_id, {}};
  if (note->target && note->target->node) {
    if (auto target = comment_target_node(*note->target->node)) context.nodes.push_back(std::move(*target));
  }
  // 6. Past the undo history, as the agent's answer will be.
  const std::string id = native_turn_id(turn);
  const std::string time = utc_time_text();
  std::vector<domain::CommentMessage> thread = note->thread;
  thread.push_back(domain::CommentMessage{"person", time, text, {}, id});
  if (!domain::set_comment_thread(*session_.document().scene_mut(scene_id), comment, std::move(thread))) return;
  mark_dirty();
  if (session_.revision() != kReplyLastRevision) session_.advance_revision();
  // 7. and 8.
  if (!agent_desk_.panel() || !agent_desk_.panel()->selected_native) {
    PendingThreadBinding pending{text, {}};
    for (const AgentTurnRecord& record : ui.turns) pending.known.insert(record.id);
    agent_desk_.pending_thread_bindings().insert_or_assign(id, std::move(pending));
  }
  agent_desk_.thread_bindings().insert_or_assign(id, AgentThreadBinding{selected->name, scene_id, comment, time});
  agent_desk_.turn_counter() = turn;
  // 9.
  QueuedPrompt queued;
  queued.prompt = text;
  queued.context = std::move(context);
  queued.turn = turn;
  queued.project = project_version();
  queued.thread_reply = true;
  queued.thread_target = std::pair{scene_id, comment};
  agent_desk_.prompt_queue().push_back(std::move(queued));
  // 10.
  agent_desk_.composer().thread_open = true;
  agent_desk_.set_composer_label(ComposerLabels::Running);
  request_redraw();
}

void EditorWindow::reload_agent_threads() {
  // 1.
  const std::pair<base::Uuid, domain::DocumentId> key{session_.project_id(), session_.document().id()};
  if (agent_desk_.comments().synced_key != key) {
    agent_desk_.comments().synced_key = key;
    agent_desk_.comments().target.reset();
    agent_desk_.comments().focused = false;
    agent_desk_.comments().field.begin("");
    agent_desk_.thread_bindings().clear();
    agent_desk_.pending_thread_bindings().clear();
    std::vector<AgentTurnRecord> listed = list_agent_threads(session_.document());
    for (const AgentTurnRecord& record : listed) {
      if (const auto number = native_turn_number(record.id)) agent_desk_.turn_counter() = std::max(agent_desk_.turn_counter(), *number);
    }
    if (!agent_desk_.panel()) bands_.agent_ui().turns = std::move(listed);
  }
  // 2.
  if (agent_desk_.comments().target) {
    const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
    if (comment_of(scene, *agent_desk_.comments().target) == nullptr) {
      agent_desk_.comments().target.reset();
      agent_desk_.comments().focused = false;
    }
  }
  // 3. and 4.
  rebuild_comments_widget();
}

}  // namespace florn::renderer::window
