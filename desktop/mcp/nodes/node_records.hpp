#pragma once
// The parameter records of the 33 node tools, one per tool or per group of
// tools that take the same arguments (CopyNode: copy, duplicate, ungroup;
// ClearSelection: the four argument-less tools). Each is declared once in
// its spec, which gives its decoder and its published form. Bounds and
// patterns live in the forms; the decoders do not test them, and an
// optional member absent or null is not given.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mcp/nodes/node_names.hpp"
#include "mcp/nodes/node_paints.hpp"
#include "mcp/nodes/node_strokes.hpp"
#include "mcp/nodes/shape_arguments.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::nodes {

using params::Handle;
using session_params::PasteNodeParent;

// --- selection, arrangement and hierarchy

// copy_node, duplicate_node, ungroup_node.
struct CopyNode {
  Handle node;
  static const RecordSpec<CopyNode>& spec();
  bool operator==(const CopyNode&) const = default;
};

struct MoveNode {
  Handle node;
  double x = 0;
  double y = 0;
  static const RecordSpec<MoveNode>& spec();
  bool operator==(const MoveNode&) const = default;
};

// No parent: the top level of the scene.
struct PasteNode {
  std::optional<PasteNodeParent> parent;
  std::optional<std::int64_t> index;
  static const RecordSpec<PasteNode>& spec();
  bool operator==(const PasteNode&) const = default;
};

struct AlignNodes {
  std::vector<Handle> nodes;
  AlignNodesAlign align = AlignNodesAlign::Left;
  static const RecordSpec<AlignNodes>& spec();
  bool operator==(const AlignNodes&) const = default;
};

struct GroupNodes {
  std::vector<Handle> nodes;
  std::optional<std::string> name;
  static const RecordSpec<GroupNodes>& spec();
  bool operator==(const GroupNodes&) const = default;
};

struct ResizeNode {
  Handle node;
  double width = 0;
  double height = 0;
  static const RecordSpec<ResizeNode>& spec();
  bool operator==(const ResizeNode&) const = default;
};

// One factor for both axes, or a factor per axis (the checks ask for
// exactly one of the two).
struct ScaleNodes {
  std::vector<Handle> handles;
  std::optional<double> factor;
  std::optional<ScaleNodesFactors> factors;
  ScaleNodesOrigin origin;
  static const RecordSpec<ScaleNodes>& spec();
  bool operator==(const ScaleNodes&) const = default;
};

struct CreateGroup {
  std::optional<PasteNodeParent> parent;
  std::int64_t index = 0;
  double x = 0;
  double y = 0;
  std::optional<std::string> name;
  static const RecordSpec<CreateGroup>& spec();
  bool operator==(const CreateGroup&) const = default;
};

struct ReparentNode {
  Handle node;
  std::optional<PasteNodeParent> parent;
  std::optional<std::int64_t> index;
  static const RecordSpec<ReparentNode>& spec();
  bool operator==(const ReparentNode&) const = default;
};

// Duplicates are kept.
struct AddToSelection {
  std::vector<Handle> nodes;
  static const RecordSpec<AddToSelection>& spec();
  bool operator==(const AddToSelection&) const = default;
};

// clear_selection, get_selection, undo, redo: no members.
struct ClearSelection {
  static const RecordSpec<ClearSelection>& spec();
  bool operator==(const ClearSelection&) const = default;
};

struct DistributeNodes {
  std::vector<Handle> nodes;
  DistributeNodesAlong along = DistributeNodesAlong::Horizontally;
  static const RecordSpec<DistributeNodes>& spec();
  bool operator==(const DistributeNodes&) const = default;
};

// The checks ask for at least one of the two.
struct SetDocumentGrid {
  std::optional<bool> pixel_grid;
  std::optional<bool> snap_to_pixel;
  static const RecordSpec<SetDocumentGrid>& spec();
  bool operator==(const SetDocumentGrid&) const = default;
};

// --- one property of one node

// Names its node `handle`.
struct SetNodeMask {
  Handle handle;
  bool mask = false;
  static const RecordSpec<SetNodeMask>& spec();
  bool operator==(const SetNodeMask&) const = default;
};

struct SetNodeLocked {
  Handle node;
  bool locked = false;
  static const RecordSpec<SetNodeLocked>& spec();
  bool operator==(const SetNodeLocked&) const = default;
};

struct SetNodeOpacity {
  Handle node;
  double opacity = 0;
  static const RecordSpec<SetNodeOpacity>& spec();
  bool operator==(const SetNodeOpacity&) const = default;
};

struct SetNodeRotation {
  Handle node;
  double degrees = 0;
  static const RecordSpec<SetNodeRotation>& spec();
  bool operator==(const SetNodeRotation&) const = default;
};

struct SetNodeScale {
  Handle node;
  double x = 0;
  double y = 0;
  static const RecordSpec<SetNodeScale>& spec();
  bool operator==(const SetNodeScale&) const = default;
};

struct SetNodeBlendMode {
  Handle node;
  SetNodeBlendModeMode mode = SetNodeBlendModeMode::Normal;
  static const RecordSpec<SetNodeBlendMode>& spec();
  bool operator==(const SetNodeBlendMode&) const = default;
};

struct SetNodeVisibility {
  Handle node;
  bool visible = false;
  static const RecordSpec<SetNodeVisibility>& spec();
  bool operator==(const SetNodeVisibility&) const = default;
};

struct SetNodeClipsContent {
  Handle node;
  bool clips_content = false;
  static const RecordSpec<SetNodeClipsContent>& spec();
  bool operator==(const SetNodeClipsContent&) const = default;
};

// --- shapes and notes

struct CreateShape {
  std::optional<PasteNodeParent> parent;
  CreateShapeShape shape;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<std::string> name;
  static const RecordSpec<CreateShape>& spec();
  bool operator==(const CreateShape&) const = default;
};

// A null shape is a value of its own: the shape is cleared.
struct SetShape {
  Handle handle;
  SetShapeShape shape;
  static const RecordSpec<SetShape>& spec();
  bool operator==(const SetShape&) const = default;
};

struct CreateNote {
  std::optional<PasteNodeParent> parent;
  session_params::CreateNoteKind kind = session_params::CreateNoteKind::Prompt;
  std::string text;
  double x = 0;
  double y = 0;
  static const RecordSpec<CreateNote>& spec();
  bool operator==(const CreateNote&) const = default;
};

struct SetNoteText {
  Handle node;
  std::string text;
  static const RecordSpec<SetNoteText>& spec();
  bool operator==(const SetNoteText&) const = default;
};

// --- paints and strokes

// An empty list draws no fill.
struct SetNodePaints {
  Handle node;
  std::vector<SetNodePaintsPaintsItem> paints;
  static const RecordSpec<SetNodePaints>& spec();
  bool operator==(const SetNodePaints&) const = default;
};

// No stroke (absent or null) removes the node's stroke.
struct SetNodeStroke {
  Handle node;
  std::optional<SetNodeStrokeStroke> stroke;
  static const RecordSpec<SetNodeStroke>& spec();
  bool operator==(const SetNodeStroke&) const = default;
};

struct SetNodeStrokePaints {
  Handle node;
  std::optional<SetNodeStrokePaintsStroke> stroke;
  static const RecordSpec<SetNodeStrokePaints>& spec();
  bool operator==(const SetNodeStrokePaints&) const = default;
};

}  // namespace florn::mcp::nodes
