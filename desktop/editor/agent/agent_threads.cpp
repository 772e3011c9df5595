// Conversation threads: the document's conversations listed from the
// comment threads of its notes, the conversation band's list rebuilt from
// the panel, each shown turn written into its bound comment thread (past
// the undo history), bindings re-keyed once an outside agent's turn shows
// up; and the window's model list, merged from the port's catalogue and
// the back end's registry.

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/text/format.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/note.hpp"
#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::string_view kFailedMark = "\nFailed: ";
constexpr std::string_view kStoppedMark = "\nStopped";
constexpr std::uint64_t kMirrorLastRevision = std::numeric_limits<std::uint64_t>::max();

TurnStatus status_of_reply(const std::string& text) {
  if (const auto at = text.rfind(kFailedMark); at != std::string::npos) {
    return TurnStatus::failed(text.substr(at + kFailedMark.size()));
  }
  if (text.ends_with(kStoppedMark)) return TurnStatus::stopped();
  return TurnStatus::done();
}

// Whether a listed turn answers the prompt a reply sent: a back end that
// names its agent titles the turn "{agent} · {prompt}", anything else by
// the prompt alone.
bool answers_prompt(std::string_view title, std::string_view prompt) {
  constexpr std::string_view kAgentSeparator = " · ";
  if (title == prompt) return true;
  const std::size_t at = title.find(kAgentSeparator);
  return at != std::string_view::npos && title.substr(at + kAgentSeparator.size()) == prompt;
}

bool agent_message_of(const domain::CommentMessage& message, std::string_view turn) {
  return message.author != "person" && message.turn == turn;
}

domain::CommentMessage compose_message(const AgentTurnRecord& record, const AgentThreadBinding& binding) {
  domain::CommentMessage message;
  message.author = binding.author;
  message.time = binding.time;
  message.turn = record.id;
  std::vector<std::string> text;
  for (const std::string& line : record.lines) {
    if (is_activity_line(line)) {
      message.activity.push_back(line);
    } else {
      text.push_back(line);
    }
  }
  message.text = fmt::format("{}", fmt::join(text, "\n"));
  if (record.status.kind == TurnStatus::Kind::Stopped) message.text += kStoppedMark;
  if (record.status.kind == TurnStatus::Kind::Failed) {
    message.text += kFailedMark;
    message.text += record.status.message;
  }
  return message;
}

// Whether `message` reads as `compose_message` would write it, without
// writing it: a pump over many unchanged turns allocates nothing.
bool composes_to(const domain::CommentMessage& message, const AgentTurnRecord& record,
                 const AgentThreadBinding& binding) {
  if (message.author != binding.author || message.time != binding.time || message.turn != record.id) return false;
  std::string_view text = message.text;
  const auto take = [&text](std::string_view piece) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
    return true;
  };
  std::size_t activity = 0;
  bool first = true;
  for (const std::string& line : record.lines) {
    if (is_activity_line(line)) {
      if (activity == message.activity.size() || message.activity[activity] != line) return false;
      ++activity;
      continue;
    }
    if (!first && !take("\n")) return false;
    first = false;
    if (!take(line)) return false;
  }
  if (activity != message.activity.size()) return false;
  if (record.status.kind == TurnStatus::Kind::Stopped && !take(kStoppedMark)) return false;
  if (record.status.kind == TurnStatus::Kind::Failed && !(take(kFailedMark) && take(record.status.message))) {
    return false;
  }
  return text.empty();
}

}  // namespace

std::optional<std::uint64_t> native_turn_number(std::string_view id) {
  if (!id.starts_with("native-")) return std::nullopt;
  id.remove_prefix(7);
  if (id.starts_with('+')) id.remove_prefix(1);
  if (id.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (error != std::errc{} || end != id.data() + id.size()) return std::nullopt;
  return value;
}

std::vector<AgentTurnRecord> EditorWindow::list_agent_threads() const {
  std::vector<AgentTurnRecord> records;
  for (const domain::Scene& scene : document_.scenes()) {
    for (const auto& entry : scene.nodes()) {
      const auto* note = entry.node->data.get_if<domain::Note>();
      if (note == nullptr || note->kind != domain::NoteKind::Comment) continue;
      std::vector<std::string> context;
      if (note->target && note->target->node) {
        if (const domain::Node* target = scene.node(*note->target->node)) context.push_back(target->name);
      }
      for (const domain::CommentMessage& message : note->thread) {
        if (message.author != "person" || !message.turn) continue;
        AgentTurnRecord record;
        record.id = *message.turn;
        record.title = message.text;
        record.context = context;
        auto reply = std::ranges::find_if(note->thread, [&](const auto& m) { return agent_message_of(m, record.id); });
        if (reply == note->thread.end()) {
          record.status = TurnStatus::stopped();
        } else {
          record.lines = reply->activity;
          if (!reply->text.empty()) record.lines.push_back(reply->text);
          record.status = status_of_reply(reply->text);
        }
        records.push_back(std::move(record));
      }
    }
  }
  std::ranges::stable_sort(records, {}, [](const AgentTurnRecord& r) { return native_turn_number(r.id).value_or(0); });
  return records;
}

void EditorWindow::rebuild_thread_list() {
  if (!agent_panel_) return;
  const AgentPanel& panel = *agent_panel_;
  std::vector<AgentTurnRecord>& list = bands_.agent_ui().turns;
  // Rebuilt in place: only the entries that differ are copied, so a pump
  // that changed one turn copies one turn.
  std::size_t at = 0;
  for (const std::string& id : panel.thread_ids) {
    const AgentTurnRecord* source = nullptr;
    if (auto live = std::ranges::find(panel.turns, id, &AgentTurnRecord::id); live != panel.turns.end()) {
      source = &*live;
    } else if (auto stored = std::ranges::find(panel.threads, id, &AgentTurnRecord::id);
               stored != panel.threads.end()) {
      source = &*stored;
    }
    if (source == nullptr) continue;
    if (at == list.size()) {
      list.push_back(*source);
    } else if (list[at] != *source) {
      list[at] = *source;
    }
    ++at;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at), list.end());
}

void EditorWindow::mirror_turns_to_comments() {
  for (const AgentTurnRecord& record : bands_.agent_ui().turns) {
    auto binding = thread_bindings_.find(record.id);
    if (binding == thread_bindings_.end()) continue;
    domain::Scene* scene = document_.scene_mut(binding->second.scene);
    const domain::Node* node = scene != nullptr ? scene->node(binding->second.note) : nullptr;
    const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
    if (note == nullptr) continue;
    // The thread is copied only when the turn's message changed.
    auto found = std::ranges::find_if(note->thread, [&](const auto& m) { return agent_message_of(m, record.id); });
    if (found != note->thread.end() && composes_to(*found, record, binding->second)) continue;
    domain::CommentMessage message = compose_message(record, binding->second);
    const auto at = found - note->thread.begin();
    std::vector<domain::CommentMessage> thread = note->thread;
    if (found != note->thread.end()) {
      thread[static_cast<std::size_t>(at)] = std::move(message);
    } else {
      thread.push_back(std::move(message));
    }
    if (!domain::set_comment_thread(*scene, binding->second.note, std::move(thread))) continue;
    mark_dirty();
    if (revision_ != kMirrorLastRevision) ++revision_;
  }
}

void EditorWindow::sync_agent_threads() {
  std::vector<AgentTurnRecord>& list = bands_.agent_ui().turns;
  // 1.
  std::vector<std::pair<std::string, std::string>> rekeyed;
  for (const auto& [key, pending] : pending_thread_bindings_) {
    auto match = std::ranges::find_if(
        list, [&](const AgentTurnRecord& r) { return answers_prompt(r.title, pending.prompt) && !pending.known.contains(r.id); });
    if (match != list.end()) rekeyed.emplace_back(key, match->id);
  }
  for (const auto& [key, turn] : rekeyed) {
    pending_thread_bindings_.erase(key);
    auto binding = thread_bindings_.find(key);
    if (binding == thread_bindings_.end()) continue;
    AgentThreadBinding moved = std::move(binding->second);
    thread_bindings_.erase(binding);
    domain::Scene* scene = document_.scene_mut(moved.scene);
    const domain::Node* node = scene != nullptr ? scene->node(moved.note) : nullptr;
    if (const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr) {
      std::vector<domain::CommentMessage> thread = note->thread;
      for (auto& message : thread) {
        if (message.turn == key) message.turn = turn;
      }
      (void)domain::set_comment_thread(*scene, moved.note, std::move(thread));
    }
    thread_bindings_.insert_or_assign(turn, std::move(moved));
  }
  // 2.
  if (agent_panel_) {
    agent_panel_->threads = list;
    for (const AgentTurnRecord& record : list) {
      if (std::ranges::find(agent_panel_->thread_ids, record.id) == agent_panel_->thread_ids.end()) {
        agent_panel_->thread_ids.push_back(record.id);
      }
    }
  }
  // 3.
  refresh_model_menu();
  rebuild_thread_list();
  mirror_turns_to_comments();
}

// ---------------------------------------------------------- model list

bool EditorWindow::refresh_model_menu(std::optional<workers::ModelChoice> selection) {
  if (!agent_panel_) return false;
  AgentPanel& panel = *agent_panel_;
  // 2.
  if (selection) {
    if (selection->provider_id == "anthropic") {
      panel.selected_native = selection->model_id;
    } else {
      panel.selected_native.reset();
    }
  }
  // 3. and 4.
  AgentUi& ui = bands_.agent_ui();
  std::erase_if(ui.models, [](const protocol::AgentModel& m) { return m.provider_id == "anthropic"; });
  std::vector<protocol::AgentModel> native;
  for (const NativeModel& model : panel.port->models()) {
    if (!model.available) continue;
    native.push_back(protocol::AgentModel{"anthropic", model.id, model.display_name, model.note, true,
                                          panel.selected_native == model.id});
  }
  ui.models.insert(ui.models.begin(), native.begin(), native.end());
  // 5.
  if (panel.selected_native) {
    for (auto& model : ui.models) {
      if (model.provider_id != "anthropic") model.selected = false;
    }
  }
  // 6.
  using ui::model_menu::Effort;
  ui.menu.rows.clear();
  for (const protocol::AgentModel& model : ui.models) {
    const bool anthropic = model.provider_id == "anthropic";
    ui::model_menu::ModelMenuRow row;
    row.label = model.name;
    row.detail = model.available ? model.descriptor : "not connected";
    row.group = anthropic ? "ANTHROPIC" : "OPENAI";
    row.levels = anthropic ? std::vector{Effort::Low, Effort::Medium, Effort::High, Effort::XHigh, Effort::Max}
                           : std::vector{Effort::Low, Effort::Medium, Effort::High};
    row.available = model.available;
    row.selected = model.selected && model.available;
    ui.menu.rows.push_back(std::move(row));
  }
  selected_native_model_ = panel.selected_native;
  return panel.selected_native.has_value();
}

}  // namespace florn::renderer::window
