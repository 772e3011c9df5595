#pragma once
// `EditVerbs`: the control surface's edit road. One protocol `Edit` checked
// against the open document and applied as one undo step (inside the open
// gesture when one is open), or refused with one sentence; "batch" as one
// step or nothing; the clipboard verbs; "scalenodes"; the layer-row
// commands. Whether a gizmo drag is open it reads from the canvas state it
// is handed.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/ids.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/context/mutation_error.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::renderer::window {

class DocumentEdits;

class PanelRequests;
struct DocumentChange;
class HistorySteps;
class DocumentSession;
struct EditorContext;
class CanvasHover;
class LayerRows;
class ReadQueries;
struct Playback;
class SelectionChanges;
class PendingJobs;
class TextTyping;

// The node "copy" named, by scene and id; a paste copies it as it is then.
struct CopiedNode {
  domain::SceneId scene;
  domain::NodeId node;
  bool operator==(const CopiedNode&) const = default;
};

// One edit of a batch translated against the document: the node it acts on
// and the scene command that carries it out, or a reply of its own (a
// refusal or a finished answer), which ends the batch.
using TranslatedEdit = EditCommand;
using EditTranslation = std::variant<TranslatedEdit, protocol::Reply>;
// Translates one member of a batch against the document as it is when
// called (the earlier members applied).
using EditTranslator = std::function<EditTranslation(protocol::Edit)>;

// What the edit verbs ask of the window.
// The canvas state the verbs read or let go of, kept by the canvas road
// and the selection.
struct EditCanvasState {
  CanvasHover& hover;
  const std::optional<domain::NodeId>& entered_container;
  // A step whose nodes the canvas follows is being applied.
  const bool& follow;
  // A gizmo handle is dragged, by the local pointer or under control.
  const bool& gizmo_drag;
};

class EditVerbs final : public ProtocolEdits {
 public:
  // The layer commands check `PanelController`'s context fingerprint; the
  // selection is kept to what `selection` can still select.
  EditVerbs(EditorContext& context, const PendingJobs& work, const Playback& playback, const ReadQueries& reads,
            LayerRows& layer_rows, const PanelRequests& panel_controller, SelectionChanges& selection, EditCanvasState canvas,
            HistorySteps& history, TextTyping& typing, DocumentEdits& document);

  // One protocol edit on the open document as one undo step (inside the
  // open gesture when one is open): its reply, or none.
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override;
  // Layer reorder of the selection (reorder_verbs.cpp).
  void reorder_selection(std::uint8_t direction) override;
  // "batch": every member translated with the earlier ones applied, all
  // applied as one undo step or none; "batched" with the subjects. A
  // client's batch carries at most 256 edits; the window's own panels batch
  // one edit per selected node, with no such limit.
  [[nodiscard]] protocol::Reply apply_batch_edit(std::vector<protocol::Edit> edits, const EditTranslator& translate);
  // The inspector's own "batch", one edit per selected node, down
  // `ProtocolEdits` without a client's size limit.
  [[nodiscard]] std::optional<protocol::Reply> inspector_batch(std::vector<protocol::Edit> edits);
  // The control-surface executor: one node edit of `scene` (whose root is
  // `root`) as a subject and one command for the caller to apply, or a
  // finished reply; it changes nothing itself but for "erase", "duplicate"
  // and "paste", which apply their own command (edit_executor.cpp).
  [[nodiscard]] EditOutcome edit_command(protocol::Edit edit, const domain::SceneId& scene,
                                         const domain::NodeId& root);
  // Drops the selection entries, hover and entered container whose node is
  // hidden or locked (itself or an ancestor) in that scene.
  void forget_concealed_nodes(const domain::SceneId& scene);
  // A layer-row command ("renamelayer" … "selectlayermodified") against the
  // layer view its fingerprint names, the rows of the last "layers" event; a
  // stale view is refused after the fresh rows are posted.
  [[nodiscard]] protocol::Reply apply_layer_command(const protocol::Command& command);
  // The same from the left panel, whose rows are its own list (every node,
  // topmost first) under the context fingerprint.
  [[nodiscard]] protocol::Reply apply_panel_layer_command(const protocol::Command& command);
  // Drops `dragged` into `target` (into) or beside it, after it in its
  // parent's children when `after`: one undo step, or "ok" for no move.
  [[nodiscard]] protocol::Reply drop_layer(const domain::NodeId& dragged, const domain::NodeId& target, bool into,
                                           bool after);
  // What "copy" remembered: the scene and node a "paste" copies.
  [[nodiscard]] const std::optional<CopiedNode>& copied_node() const { return copied_node_; }

 private:
  [[nodiscard]] protocol::Reply apply_layer_rows(const protocol::Command& command, std::uint64_t subject_row,
                                                 const std::vector<domain::NodeId>& rows,
                                                 const std::vector<bool>& expandable, bool current);
  // The answer to an edit that changed (or looked at) one node: a "state"
  // reply carrying one "node" event, the node as it now reads.
  [[nodiscard]] protocol::Reply describe_node_reply(const domain::SceneId& scene, const domain::NodeId& node) const;
  [[nodiscard]] protocol::Reply set_document_grid(const protocol::Edit::DocumentGrid& grid);
  [[nodiscard]] protocol::Reply scale_nodes(const protocol::Edit::ScaleNodes& edit);
  // "copy", "paste", "duplicate" and "erase": the verbs that apply their own
  // command and answer a finished reply (clipboard_verbs.cpp).
  [[nodiscard]] protocol::Reply edit_copy(const domain::NodeId& node);
  [[nodiscard]] protocol::Reply edit_paste(const std::optional<domain::NodeId>& parent, std::uint64_t index);
  [[nodiscard]] protocol::Reply edit_duplicate(const domain::NodeId& node);
  [[nodiscard]] protocol::Reply edit_erase(const domain::NodeId& node);

  EditorContext& context_;
  DocumentSession& session_;
  const PendingJobs& work_;
  const Playback& playback_;
  const ReadQueries& reads_;
  LayerRows& layer_rows_;
  const PanelRequests& panel_controller_;
  SelectionChanges& selection_;
  EditCanvasState canvas_;
  HistorySteps& history_;
  // A pending text entry lands first, as its own edit.
  TextTyping& typing_;
  DocumentEdits& document_;
  std::optional<CopiedNode> copied_node_;
  // Set while a layer-row drop adopts its node where it is drawn.
  bool adopt_in_place_ = false;
  // Set while the inspector applies its selection-wide batch.
  bool panel_batch_ = false;
};

}  // namespace florn::renderer::window
