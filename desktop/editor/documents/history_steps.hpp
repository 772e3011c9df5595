#pragma once
// `HistorySteps`: undo and redo on the document session, and the step hints:
// which nodes the last step named, for the canvas to follow. The session
// guards and carries out each step; `DocumentEdits` fans the change out
// with the hint taken before the step.

#include <expected>
#include <optional>
#include <utility>
#include <vector>

#include "domain/scene/command/command.hpp"
#include "domain/scene/command/history_entry.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/documents/selection_hints.hpp"
#include "editor/documents/step_hint.hpp"

namespace florn::renderer::window {

class CanvasDrags;
class CanvasHover;
class DocumentEdits;

class HistorySteps final : public StepHints {
 public:
  // `hover` is the canvas's hovered node, `gizmo_drag` whether a 3D gizmo
  // handle is dragged; both kept by the canvas road.
  HistorySteps(DocumentSession& session, CanvasDrags& tools, CanvasHover& hover, const bool& gizmo_drag,
               DocumentEdits& document);

  // One history step back or forward; false when there was none (checked
  // before the revision) or it changed nothing. Refused while a gesture is
  // open or a save commits; a refused revert still loses the entry.
  [[nodiscard]] std::expected<bool, MutationError> apply_undo() { return step_history(true); }
  [[nodiscard]] std::expected<bool, MutationError> apply_redo() { return step_history(false); }
  // The window's undo and redo commands: nothing while a canvas drag runs;
  // a refusal is logged "undo failed" / "redo failed".
  void undo();
  void redo();
  [[nodiscard]] bool canvas_drag_in_progress() const;

  // Set by a caller around exactly one `apply_command` whose nodes the
  // canvas should follow.
  void set_follow(bool follow) { follow_ = follow; }
  [[nodiscard]] const bool& follow() const { return follow_; }
  // The hint of `command`, taken before it changes the document: none
  // unless the canvas follows the step.
  [[nodiscard]] StepHint command_hint(const domain::command::Command& command) const;
  // Notes the nodes a recorded step named.
  void record_step_hint(StepHint hint);
  // StepHints: the hints `DocumentEdits` fans out with a step.
  [[nodiscard]] const CommandHints& command_hints() const override { return command_hints_; }
  [[nodiscard]] bool take_created() override { return std::exchange(command_hints_.created, false); }
  // The hints are dropped with the interaction state of a new document.
  void forget_command_hints() { command_hints_ = CommandHints{}; }
  // Around a client's run: whether the canvas follows its steps, and the
  // step marker cleared so that a run that changed the document without a
  // recorded step drops the hints it would leave stale.
  void start_followed_run(bool follow);
  void end_followed_run(bool document_changed);

 private:
  // Undo or redo, with the canvas following the step.
  [[nodiscard]] std::expected<bool, MutationError> step_history(bool back);
  [[nodiscard]] std::vector<HintedNode> command_hint_nodes(const domain::command::Command& command) const;
  void collect_entry_hint(const domain::command::HistoryEntry& entry, std::vector<HintedNode>& nodes) const;
  [[nodiscard]] StepHint hint_for(std::vector<HintedNode> nodes) const;
  void clear_transient_records();

  DocumentSession& session_;
  CanvasDrags& tools_;
  CanvasHover& hover_;
  const bool& gizmo_drag_;
  DocumentEdits& document_;
  bool follow_ = false;
  CommandHints command_hints_;
};

}  // namespace florn::renderer::window
