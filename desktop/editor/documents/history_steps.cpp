// Undo and redo as steps of the document session, and the step hints the
// canvas follows: the session guards and carries out each step; the hint is
// taken before it and handed with the change to the host's fan-out.

#include "editor/documents/history_steps.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/documents/canvas_drags.hpp"
#include "editor/documents/canvas_hover.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

// Steps the session's history back or forward and tracks which nodes a step named. A hint is built
// by gathering scene and node pairs from a command or history entry, then looking up the last pair
// in the document as it stands before the change. Recording merges that hint into one shared
// record, which runs of followed steps bracket and may drop. The gizmo flag is held by reference,
// so each check reads its current value and the flag must outlive this object.
HistorySteps::HistorySteps(DocumentSession& session, CanvasDrags& tools, CanvasHover& hover,
                           const bool& gizmo_drag, DocumentEdits& document)
    : session_(session), tools_(tools), hover_(hover), gizmo_drag_(gizmo_drag), document_(document) {}

// ------------------------------------------------------------ undo, redo

std::expected<bool, MutationError> HistorySteps::step_history(bool back) {
  // The hint is taken from the step before it is taken back or redone.
  StepHint hint;
  const domain::command::History& history = session_.history();
  const auto& entries = back ? history.undo_entries() : history.redo_entries();
  if (follow_ && !entries.empty()) {
    std::vector<HintedNode> nodes;
    collect_entry_hint(entries.back(), nodes);
    hint = hint_for(std::move(nodes));
    // `hint_for` marks a node absent before the step as created, as when an undo brings a removed
    // node back; a history step never reports that as a creation.
    hint.created = false;
  }
  auto stepped = back ? session_.undo(document_.session_locks()) : session_.redo(document_.session_locks());
  if (!stepped) return std::unexpected(stepped.error());
  // With no change to report, the hint is dropped and nothing is fanned out.
  if (!*stepped) return false;
  document_.document_changed(**stepped, std::move(hint));
  return true;
}

void HistorySteps::undo() {
  if (canvas_drag_in_progress()) return;
  auto stepped = apply_undo();
  if (!stepped) spdlog::warn("undo failed error={}", stepped.error().message());
}

void HistorySteps::redo() {
  if (canvas_drag_in_progress()) return;
  auto stepped = apply_redo();
  if (!stepped) spdlog::warn("redo failed error={}", stepped.error().message());
}

bool HistorySteps::canvas_drag_in_progress() const {
  return tools_.document_drag_running() || gizmo_drag_;
}

// ------------------------------------------------------------ step hints

StepHint HistorySteps::command_hint(const domain::command::Command& command) const {
  return follow_ ? hint_for(command_hint_nodes(command)) : StepHint{};
}

std::vector<HintedNode> HistorySteps::command_hint_nodes(const domain::command::Command& command) const {
  return command_selection_hint(command, session_.document(), session_.open_scene());
}

void HistorySteps::collect_entry_hint(const domain::command::HistoryEntry& entry,
                                      std::vector<HintedNode>& nodes) const {
  using Entry = domain::command::HistoryEntry;
  std::visit(
      [&](const auto& step) {
        using Step = std::decay_t<decltype(step)>;
        if constexpr (std::is_same_v<Step, Entry::CommandStep>) {
          auto named = command_hint_nodes(step.command);
          nodes.insert(nodes.end(), named.begin(), named.end());
        } else if constexpr (std::is_same_v<Step, Entry::Batch>) {
          // Members are walked in stored order, so the last node named by the last member is the
          // one `hint_for` looks up.
          for (const Entry& member : step.entries) collect_entry_hint(member, nodes);
        } else {
          nodes.push_back(HintedNode{step.scene, step.node});
        }
      },
      entry.variant());
}

StepHint HistorySteps::hint_for(std::vector<HintedNode> nodes) const {
  StepHint hint;
  hint.nodes = std::move(nodes);
  if (hint.nodes.empty()) return hint;
  const HintedNode& last = hint.nodes.back();
  const domain::Scene* scene = session_.document().scene(last.scene);
  if (scene == nullptr) return hint;
  hint.hit = hit::hit_for(*scene, last.node);
  // The document has not changed yet, so a node missing here is one the step is expected to add.
  hint.created = scene->node(last.node) == nullptr;
  return hint;
}

void HistorySteps::start_followed_run(bool follow) {
  follow_ = follow;
  // Only the marker is cleared; nodes and hit from earlier steps stay until a step replaces them
  // or the run ends without one.
  command_hints_.step = false;
}

void HistorySteps::end_followed_run(bool document_changed) {
  follow_ = false;
  if (document_changed && !command_hints_.step) command_hints_ = CommandHints{};
}

void HistorySteps::record_step_hint(StepHint hint) {
  CommandHints& state = command_hints_;
  if (hint.nodes.empty()) {
    clear_transient_records();
    // The old hit survives only if the last node is unchanged: after [A], a step naming [B, A]
    // keeps it, while [A, B] drops it. This comparison must come before the nodes are replaced.
    state.hit.reset();
  } else if (state.nodes.empty() || !(state.nodes.back() == hint.nodes.back())) {
    state.hit.reset();
  }
  // Read before the move below empties the hint's list.
  const bool named = !hint.nodes.empty();
  state.nodes = std::move(hint.nodes);
  state.created = false;
  state.step = true;
  // Fills an empty hit only, and only with one on the last node named.
  if (named && hint.hit && hint.hit->node == state.nodes.back().node && !state.hit) state.hit = hint.hit;
  if (hint.created) state.created = true;
}

void HistorySteps::clear_transient_records() {
  hover_.forget_hover();
  tools_.forget_repeat_click();
}

}  // namespace florn::renderer::window
