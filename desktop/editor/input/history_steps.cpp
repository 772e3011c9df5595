// The three ways a document changes as undoable steps: one command applied,
// the newest step undone, the newest undone step redone. Each guards the
// document (a save committing, an open gesture, the revision), keeps the
// revision, dirty marking and the journal, settles the open scene and
// records which nodes the step named for the canvas to follow.

#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::uint64_t kRevisionLimit = std::numeric_limits<std::uint64_t>::max();

}  // namespace

bool EditorWindow::save_committing() const {
  return pending_persistence_ && pending_persistence_->stage == PersistenceStage::Commit;
}

// ----------------------------------------------------------------- commands

std::expected<void, MutationError> EditorWindow::apply_command(domain::command::Command command) {
  if (save_committing()) return std::unexpected(MutationError::SaveInProgress{});
  // Committing an open gesture takes one more revision.
  if (revision_ == kRevisionLimit || (revision_ == kRevisionLimit - 1 && gesture_)) {
    return std::unexpected(MutationError::RevisionExhausted{});
  }
  // The hint is taken before the command changes the document.
  StepHint hint = follow_ ? hint_for(command_hint_nodes(command)) : StepHint{};
  const OutlineStamps::Step outline = outline_stamps_.before(document_, open_scene_, keeps_outline(command));
  if (gesture_) {
    // A preview: recorded as one step when the gesture commits.
    domain::command::Command kept = command.clone();
    auto applied = domain::command::Command::apply(std::move(command), document_);
    if (!applied) return std::unexpected(MutationError::Document{applied.error()});
    gesture_->commands.push_back(std::move(kept));
  } else {
    auto applied = history_.apply(document_, std::move(command));
    if (!applied) return std::unexpected(MutationError::Document{applied.error()});
    mark_dirty();
  }
  outline_stamps_.after(document_, outline);
  ++revision_;
  settle_active_scene();
  record_step_hint(std::move(hint));
  document_changed();
  return {};
}

// ------------------------------------------------------------ undo, redo

std::expected<bool, MutationError> EditorWindow::apply_undo() { return step_history(true); }

std::expected<bool, MutationError> EditorWindow::apply_redo() { return step_history(false); }

std::expected<bool, MutationError> EditorWindow::step_history(bool back) {
  if (gesture_) return std::unexpected(MutationError::GestureOpen{});
  if (save_committing()) return std::unexpected(MutationError::SaveInProgress{});
  const auto& entries = back ? history_.undo_entries() : history_.redo_entries();
  if (entries.empty()) return false;
  if (revision_ == kRevisionLimit) return std::unexpected(MutationError::RevisionExhausted{});
  StepHint hint;
  if (follow_) {
    std::vector<HintedNode> nodes;
    collect_entry_hint(entries.back(), nodes);
    hint = hint_for(std::move(nodes));
    hint.created = false;
  }
  const OutlineStamps::Step outline = outline_stamps_.before(document_, open_scene_, keeps_outline(entries.back()));
  // A refused revert loses the entry; nothing else changed.
  auto stepped = back ? history_.undo(document_) : history_.redo(document_);
  if (!stepped) return std::unexpected(MutationError::Document{stepped.error()});
  if (!*stepped) return false;
  outline_stamps_.after(document_, outline);
  ++revision_;
  mark_dirty();
  settle_active_scene();
  record_step_hint(std::move(hint));
  // Nodes the step took away leave the selection.
  const domain::Scene* scene = open_scene_ ? document_.scene(*open_scene_) : nullptr;
  std::vector<domain::NodeId> kept;
  for (const domain::NodeId& id : selection_) {
    if (scene != nullptr && scene->node(id) != nullptr) kept.push_back(id);
  }
  set_selection(std::move(kept));
  document_changed();
  return true;
}

void EditorWindow::undo() {
  if (canvas_drag_in_progress()) return;
  auto stepped = apply_undo();
  if (!stepped) spdlog::warn("undo failed error={}", stepped.error().message());
}

void EditorWindow::redo() {
  if (canvas_drag_in_progress()) return;
  auto stepped = apply_redo();
  if (!stepped) spdlog::warn("redo failed error={}", stepped.error().message());
}

bool EditorWindow::canvas_drag_in_progress() const {
  return transform_drag_.has_value() || marquee_.has_value() || (path_edit_ && path_edit_->pending) ||
         mesh_point_edit_.gesture_pending || gizmo_drag_;
}

// ------------------------------------------------------------ step hints

std::vector<HintedNode> EditorWindow::command_hint_nodes(const domain::command::Command& command) const {
  return command_selection_hint(command, document_, open_scene_);
}

void EditorWindow::collect_entry_hint(const domain::command::HistoryEntry& entry,
                                      std::vector<HintedNode>& nodes) const {
  using Entry = domain::command::HistoryEntry;
  std::visit(
      [&](const auto& step) {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, Entry::CommandStep>) {
          auto named = command_hint_nodes(step.command);
          nodes.insert(nodes.end(), named.begin(), named.end());
        } else if constexpr (std::is_same_v<Step, Entry::Batch>) {
          for (const Entry& member : step.entries) collect_entry_hint(member, nodes);
        } else {
          nodes.push_back(HintedNode{step.scene, step.node});
        }
      },
      entry.variant());
}

EditorWindow::StepHint EditorWindow::hint_for(std::vector<HintedNode> nodes) const {
  StepHint hint;
  hint.nodes = std::move(nodes);
  if (hint.nodes.empty()) return hint;
  const HintedNode& last = hint.nodes.back();
  const domain::Scene* scene = document_.scene(last.scene);
  if (scene == nullptr) return hint;
  hint.hit = hit::hit_for(*scene, last.node);
  hint.created = scene->node(last.node) == nullptr;
  return hint;
}

void EditorWindow::record_step_hint(StepHint hint) {
  CommandHints& state = command_hints_;
  if (hint.nodes.empty()) {
    clear_transient_records();
    state.hit.reset();
  } else if (state.nodes.empty() || !(state.nodes.back() == hint.nodes.back())) {
    state.hit.reset();
  }
  const bool named = !hint.nodes.empty();
  state.nodes = std::move(hint.nodes);
  state.created = false;
  state.step = true;
  if (named && hint.hit && hint.hit->node == state.nodes.back().node && !state.hit) state.hit = hint.hit;
  if (hint.created) state.created = true;
}

void EditorWindow::clear_transient_records() {
  hover_.reset();
  repeat_click_ = RepeatClick{};
}

}  // namespace florn::renderer::window
