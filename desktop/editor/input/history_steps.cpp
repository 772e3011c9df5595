// The three ways a document changes as undoable steps: one command applied,
// the newest step undone, the newest undone step redone. The session guards
// and carries out each; the window notes which nodes the step named for the
// canvas to follow and fans the change out.

#include <type_traits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

// ----------------------------------------------------------------- commands

std::expected<void, MutationError> EditorWindow::apply_command(domain::command::Command command) {
  // The hint is taken before the command changes the document.
  StepHint hint = follow_ ? hint_for(command_hint_nodes(command)) : StepHint{};
  auto applied = session_.apply_command(std::move(command), session_locks());
  // A refused command drops the hint and reports no change.
  if (!applied) return std::unexpected(applied.error());
  document_changed(*applied, std::move(hint));
  return {};
}

// ------------------------------------------------------------ undo, redo

std::expected<bool, MutationError> EditorWindow::apply_undo() { return step_history(true); }

std::expected<bool, MutationError> EditorWindow::apply_redo() { return step_history(false); }

// An error means the session refused the step, false that there was nothing to undo or redo, true
// that the document changed and was reported.
std::expected<bool, MutationError> EditorWindow::step_history(bool back) {
  // The hint is taken from the step before it is taken back or redone.
  StepHint hint;
  const domain::command::History& history = session_.history();
  const auto& entries = back ? history.undo_entries() : history.redo_entries();
  if (follow_ && !entries.empty()) {
    std::vector<HintedNode> nodes;
    // The last entry of either list is the step about to be carried out, so the hint names that
    // step's nodes.
    collect_entry_hint(entries.back(), nodes);
    hint = hint_for(std::move(nodes));
    // `hint_for` marks a node missing from the scene as created, which would also catch one that
    // undoing a removal brings back; a history step does not count as a creation.
    hint.created = false;
  }
  auto stepped = back ? session_.undo(session_locks()) : session_.redo(session_locks());
  if (!stepped) return std::unexpected(stepped.error());
  if (!*stepped) return false;
  document_changed(**stepped, std::move(hint));
  return true;
}

// Unlike `apply_undo`, which hands a refusal to its caller, this does nothing during a canvas drag
// and only logs a failure.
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
  return tools_.transform().active() || tools_.marquee().active() || tools_.path_edit().active() ||
         tools_.mesh_point().active() || gizmo_drag_;
}

// ------------------------------------------------------------ step hints

std::vector<HintedNode> EditorWindow::command_hint_nodes(const domain::command::Command& command) const {
  return command_selection_hint(command, session_.document(), session_.open_scene());
}

// Flattens an entry into the nodes it names. A batch adds its members in order, nested ones
// included, so the last member's node ends up last, the one `hint_for` looks at.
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
  const domain::Scene* scene = session_.document().scene(last.scene);
  // Without the scene the nodes stay named, but there is no hit and nothing counts as created.
  if (scene == nullptr) return hint;
  hint.hit = hit::hit_for(*scene, last.node);
  // This works only before the command runs: a node the command names but the scene does not yet
  // have is about to be made.
  hint.created = scene->node(last.node) == nullptr;
  return hint;
}

// Compares the new last node with the recorded one before the list is replaced. When they match,
// the hit already held is kept, so a run of steps on one node keeps its first hit; when they
// differ, the old hit is dropped and the new one can take its place.
void EditorWindow::record_step_hint(StepHint hint) {
  CommandHints& state = command_hints_;
  if (hint.nodes.empty()) {
    // A step that names no node also forgets the hovered node and the repeat click.
    clear_transient_records();
    state.hit.reset();
  } else if (state.nodes.empty() || !(state.nodes.back() == hint.nodes.back())) {
    state.hit.reset();
  }
  const bool named = !hint.nodes.empty();
  state.nodes = std::move(hint.nodes);
  state.created = false;
  state.step = true;
  // `named` guards the call to `back()`, which is undefined on an empty list. The hit is taken
  // only if it belongs to the last node and none is held.
  if (named && hint.hit && hint.hit->node == state.nodes.back().node && !state.hit) state.hit = hint.hit;
  if (hint.created) state.created = true;
}

void EditorWindow::clear_transient_records() {
  hover_.reset();
  tools_.repeat_click() = RepeatClick{};
}

}  // namespace florn::renderer::window
