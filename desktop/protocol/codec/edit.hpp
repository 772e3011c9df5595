#pragma once
// `Edit`: one change to the open document on the control wire, with its line
// codec. An edit is its verb followed by US-separated fields; a batch is
// "batch" US count, then RS and each nested edit's own text. The history
// steps travel as the bare verbs "undo" and "redo". Readers give the edit or
// nothing, never a message; the writer never fails and checks no ranges.
//
// The kinds follow the wire table's order (the variant index is stable):
// libraries, scenes, creation, instances and overrides, styles, exports,
// shapes and paths, path points, node properties, paints, strokes and
// effects, alignment, the batch, structure, interactions and history.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/document/library_ref.hpp"
#include "domain/geometry/path_handle.hpp"
#include "domain/geometry/path_op.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/layout/align.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text.hpp"
#include "domain/scene/z_order.hpp"
#include "protocol/codec/wire_value.hpp"
#include "protocol/json/prototype_bodies.hpp"

namespace florn::protocol {

// The most edits in one batch and ids in one id list.
inline constexpr std::size_t kMaxBatchEdits = 256;
inline constexpr std::size_t kMaxEditIds = 256;

struct Edit {
  using NodeId = domain::NodeId;
  using SceneId = domain::SceneId;
  using StyleId = domain::StyleId;
  // Empty on the wire: the top level of the open scene.
  using Parent = std::optional<domain::NodeId>;

  // --- libraries and scenes
  struct AttachLibrary {
    domain::LibraryRef library;
    bool operator==(const AttachLibrary&) const = default;
  };
  struct DetachLibrary {
    std::string name;
    bool operator==(const DetachLibrary&) const = default;
  };
  // A flat 2D scene at `index` (past the end appends).
  struct NewScene {
    std::uint64_t index = 0;
    std::string name;
    bool operator==(const NewScene&) const = default;
  };
  struct EraseScene {
    SceneId scene;
    bool operator==(const EraseScene&) const = default;
  };
  struct RenameScene {
    SceneId scene;
    std::string name;
    bool operator==(const RenameScene&) const = default;
  };

  // --- creation
  struct NewFrame {
    Parent parent;
    float x = 0, y = 0, width = 0, height = 0;
    std::string name;
    bool operator==(const NewFrame&) const = default;
  };
  struct NewNote {
    Parent parent;
    domain::NoteKind kind = domain::NoteKind::Comment;
    float x = 0, y = 0;
    std::string text;
    bool operator==(const NewNote&) const = default;
  };
  // Empty text clears the note.
  struct NoteText {
    NodeId node;
    std::string text;
    bool operator==(const NoteText&) const = default;
  };
  struct NewText {
    Parent parent;
    float x = 0, y = 0, size = 0;
    std::string text;
    bool operator==(const NewText&) const = default;
  };
  struct NewGroup {
    Parent parent;
    std::uint64_t index = 0;
    float x = 0, y = 0;
    std::string name;
    bool operator==(const NewGroup&) const = default;
  };
  struct Group {
    std::string name;
    std::vector<NodeId> nodes;
    bool operator==(const Group&) const = default;
  };
  struct Ungroup {
    NodeId node;
    bool operator==(const Ungroup&) const = default;
  };

  // --- instances and overrides
  struct NewInstance {
    SceneId scene;
    Parent parent;
    std::uint64_t index = 0;
    float x = 0, y = 0, width = 0, height = 0;
    std::string name;
    bool operator==(const NewInstance&) const = default;
  };
  struct SwapInstance {
    NodeId node;
    SceneId scene;
    bool operator==(const SwapInstance&) const = default;
  };
  // The key is the value's own.
  struct SetOverride {
    NodeId node;
    domain::OverridePath path;
    domain::OverrideValue value;
    bool operator==(const SetOverride&) const = default;
  };
  struct ClearOverride {
    NodeId node;
    domain::OverridePath path;
    domain::OverrideKey key = domain::OverrideKey::Text;
    bool operator==(const ClearOverride&) const = default;
  };

  // --- styles
  struct NewStyle {
    domain::StyleValue value;
    std::string name;
    bool operator==(const NewStyle&) const = default;
  };
  struct SetStyle {
    StyleId style;
    domain::StyleValue value;
    bool operator==(const SetStyle&) const = default;
  };
  struct RenameStyle {
    StyleId style;
    std::string name;
    bool operator==(const RenameStyle&) const = default;
  };
  struct EraseStyle {
    StyleId style;
    bool operator==(const EraseStyle&) const = default;
  };
  // The window chooses where the style applies.
  struct SetNodeStyle {
    NodeId node;
    StyleId style;
    bool operator==(const SetNodeStyle&) const = default;
  };
  // A colour style on one slot: colour ("fill"), stroke colour ("stroke") or
  // text colour ("text"); every other kind is written "fill".
  struct SetNodeStyleSlot {
    NodeId node;
    StyleId style;
    domain::StyleKind slot = domain::StyleKind::Color;
    bool operator==(const SetNodeStyleSlot&) const = default;
  };
  struct ClearNodeStyle {
    NodeId node;
    domain::StyleKind kind = domain::StyleKind::Color;
    bool operator==(const ClearNodeStyle&) const = default;
  };
  struct DetachStyle {
    NodeId node;
    domain::StyleKind kind = domain::StyleKind::Color;
    bool operator==(const DetachStyle&) const = default;
  };
  // Replaces the node's export settings (empty clears them).
  struct NodeExports {
    NodeId node;
    std::vector<domain::ExportSetting> settings;
    bool operator==(const NodeExports&) const = default;
  };

  // --- shapes and paths
  // "newiconstyle" when `stroke_style` is present: the colour style the
  // icon's stroke follows.
  struct NewIcon {
    Parent parent;
    std::uint64_t index = 0;
    float x = 0, y = 0, size = 0;
    domain::Rgba colour;
    std::optional<float> stroke_width;  // none: the default width
    std::string icon;
    std::string name;
    std::optional<StyleId> stroke_style;
    bool operator==(const NewIcon&) const = default;
  };
  struct NewShape {
    Parent parent;
    domain::Shape shape;
    float x = 0, y = 0, width = 0, height = 0;
    std::string name;
    bool operator==(const NewShape&) const = default;
  };
  // None clears the parametric shape.
  struct SetShape {
    NodeId node;
    std::optional<domain::Shape> shape;
    bool operator==(const SetShape&) const = default;
  };
  struct Outline {
    float width = 0;
    domain::Rgba colour;
    bool operator==(const Outline&) const = default;
  };
  struct NewPath {
    Parent parent;
    std::uint64_t index = 0;
    float x = 0, y = 0;
    std::optional<domain::Rgba> fill;
    std::optional<Outline> stroke;
    std::vector<domain::Subpath> subpaths;
    std::string name;
    bool operator==(const NewPath&) const = default;
  };
  // The first node is the path the others are combined into.
  struct Boolean {
    domain::PathOp op = domain::PathOp::Union;
    std::vector<NodeId> nodes;
    std::string name;
    bool operator==(const Boolean&) const = default;
  };

  // --- path points (indices are the path's own; coordinates local)
  struct PathPoint {
    NodeId node;
    std::uint64_t subpath = 0, point = 0;
    float x = 0, y = 0;
    bool operator==(const PathPoint&) const = default;
  };
  struct PathHandle {
    NodeId node;
    std::uint64_t subpath = 0, segment = 0;
    domain::PathHandle handle = domain::PathHandle::Outgoing;
    float x = 0, y = 0;
    bool operator==(const PathHandle&) const = default;
  };
  struct AddPathPoint {
    NodeId node;
    std::uint64_t subpath = 0, point = 0;
    float x = 0, y = 0;
    bool operator==(const AddPathPoint&) const = default;
  };
  struct DelPathPoint {
    NodeId node;
    std::uint64_t subpath = 0, point = 0;
    bool operator==(const DelPathPoint&) const = default;
  };
  struct SetPointKind {
    NodeId node;
    std::uint64_t subpath = 0, point = 0;
    bool smooth = false;
    bool operator==(const SetPointKind&) const = default;
  };
  struct ConnectPoints {
    NodeId node;
    std::uint64_t first_subpath = 0, first_point = 0, second_subpath = 0, second_point = 0;
    bool operator==(const ConnectPoints&) const = default;
  };
  // `t` is carried as read (NaN and infinities too); the path refuses
  // values outside (0, 1) when the edit is applied.
  struct InsertPathPoint {
    NodeId node;
    std::uint64_t subpath = 0, segment = 0;
    float t = 0;
    bool operator==(const InsertPathPoint&) const = default;
  };

  // --- node properties
  struct Move {
    NodeId node;
    float x = 0, y = 0;
    bool operator==(const Move&) const = default;
  };
  struct Resize {
    NodeId node;
    float width = 0, height = 0;
    bool operator==(const Resize&) const = default;
  };
  // Scales the nodes about their centre (`origin` none) or a scene point.
  struct ScaleNodes {
    std::vector<NodeId> nodes;
    float factor_x = 1, factor_y = 1;
    std::optional<base::Vec2> origin;
    bool operator==(const ScaleNodes&) const = default;
  };
  struct Rotate {
    NodeId node;
    float degrees = 0;
    bool operator==(const Rotate&) const = default;
  };
  // The node's transform scale, not its size.
  struct Scale {
    NodeId node;
    float x = 1, y = 1;
    bool operator==(const Scale&) const = default;
  };
  struct Visible {
    NodeId node;
    bool visible = true;
    bool operator==(const Visible&) const = default;
  };
  struct Locked {
    NodeId node;
    bool locked = false;
    bool operator==(const Locked&) const = default;
  };
  // None leaves that setting as it is.
  struct DocumentGrid {
    std::optional<bool> pixel_grid;
    std::optional<bool> snap_to_pixel;
    bool operator==(const DocumentGrid&) const = default;
  };
  struct Mask {
    NodeId node;
    bool mask = false;
    bool operator==(const Mask&) const = default;
  };
  struct Clips {
    NodeId node;
    bool clips = false;
    bool operator==(const Clips&) const = default;
  };
  struct PrototypeSettings {
    PrototypeEdit change;
    bool operator==(const PrototypeSettings&) const = default;
  };
  // None takes the scroll axis away.
  struct FrameScroll {
    NodeId node;
    std::optional<domain::ScrollAxis> axis;
    bool operator==(const FrameScroll&) const = default;
  };
  struct Rename {
    NodeId node;
    std::string name;
    bool operator==(const Rename&) const = default;
  };
  struct Retext {
    NodeId node;
    std::string text;
    bool operator==(const Retext&) const = default;
  };
  struct TextStyle {
    NodeId node;
    domain::TextBlock paragraph;
    bool operator==(const TextStyle&) const = default;
  };
  struct TextSpans {
    NodeId node;
    std::vector<domain::TextSpan> spans;
    bool operator==(const TextSpans&) const = default;
  };

  // --- paints, strokes and effects (lists bottom first; empty removes)
  struct Fill {
    NodeId node;
    std::vector<domain::Rgba> colours;
    bool operator==(const Fill&) const = default;
  };
  struct Paints {
    NodeId node;
    std::vector<domain::Paint> paints;
    bool operator==(const Paints&) const = default;
  };
  // A stroke whose paints are solid colours.
  struct ColourStroke {
    float width = 0;
    domain::StrokeAlignment alignment = domain::StrokeAlignment::Center;
    domain::StrokeCap cap = domain::StrokeCap::Butt;
    domain::StrokeJoin join = domain::StrokeJoin::Miter;
    float miter_limit = 4;
    float dash_offset = 0;
    std::vector<float> dashes;
    std::vector<domain::Rgba> colours;
    bool operator==(const ColourStroke&) const = default;
  };
  // None removes every stroke.
  struct Stroke {
    NodeId node;
    std::optional<ColourStroke> stroke;
    bool operator==(const Stroke&) const = default;
  };
  // None removes every stroke.
  struct StrokePaints {
    NodeId node;
    std::optional<domain::Stroke> stroke;
    bool operator==(const StrokePaints&) const = default;
  };
  struct Strokes {
    NodeId node;
    std::vector<domain::Stroke> strokes;
    bool operator==(const Strokes&) const = default;
  };
  struct Opacity {
    NodeId node;
    float opacity = 1;
    bool operator==(const Opacity&) const = default;
  };
  struct Effects {
    NodeId node;
    std::vector<domain::Effect> effects;
    bool operator==(const Effects&) const = default;
  };
  // Modes without a wire word are written "normal".
  struct Blend {
    NodeId node;
    domain::BlendMode mode = domain::BlendMode::Normal;
    bool operator==(const Blend&) const = default;
  };
  struct Radius {
    NodeId node;
    domain::CornerRadius radii;
    bool operator==(const Radius&) const = default;
  };
  struct Sizing {
    NodeId node;
    domain::Sizing sizing;
    bool operator==(const Sizing&) const = default;
  };
  // None removes the auto layout.
  struct AutoLayout {
    NodeId node;
    std::optional<domain::AutoLayout> layout;
    bool operator==(const AutoLayout&) const = default;
  };
  // No position keeps the stored one.
  struct Constraints {
    NodeId node;
    domain::Constraints constraints;
    std::optional<domain::LayoutPosition> position;
    bool operator==(const Constraints&) const = default;
  };

  // --- alignment, batch and structure
  struct Align {
    domain::Align alignment = domain::Align::Left;
    std::vector<NodeId> nodes;
    bool operator==(const Align&) const = default;
  };
  struct Distribute {
    domain::Distribute axis = domain::Distribute::Horizontally;
    std::vector<NodeId> nodes;
    bool operator==(const Distribute&) const = default;
  };
  // Up to 256 edits, none of them a batch, applied in order.
  struct Batch {
    std::vector<Edit> edits;
    bool operator==(const Batch&) const;
  };
  struct Erase {
    NodeId node;
    bool operator==(const Erase&) const = default;
  };
  struct Duplicate {
    NodeId node;
    bool operator==(const Duplicate&) const = default;
  };
  // Remembered for pasting.
  struct Copy {
    NodeId node;
    bool operator==(const Copy&) const = default;
  };
  struct Paste {
    Parent parent;
    std::uint64_t index = 0;
    bool operator==(const Paste&) const = default;
  };
  struct AddInteraction {
    NodeId node;
    std::uint64_t index = 0;
    domain::Interaction interaction;
    bool operator==(const AddInteraction&) const = default;
  };
  struct RemoveInteraction {
    NodeId node;
    std::uint64_t index = 0;
    bool operator==(const RemoveInteraction&) const = default;
  };
  struct Restack {
    NodeId node;
    domain::ZOrder order = domain::ZOrder::Forward;
    bool operator==(const Restack&) const = default;
  };
  // Moves the node under `parent` (none: the top level) at `index`.
  struct Adopt {
    NodeId node;
    Parent parent;
    std::uint64_t index = 0;
    bool operator==(const Adopt&) const = default;
  };
  struct Undo {
    bool operator==(const Undo&) const = default;
  };
  struct Redo {
    bool operator==(const Redo&) const = default;
  };

  using Variant =
      std::variant<AttachLibrary, DetachLibrary, NewScene, EraseScene, RenameScene, NewFrame, NewNote, NoteText,
                   NewText, NewGroup, Group, Ungroup, NewInstance, SwapInstance, SetOverride, ClearOverride, NewStyle,
                   SetStyle, RenameStyle, EraseStyle, SetNodeStyle, SetNodeStyleSlot, ClearNodeStyle, DetachStyle,
                   NodeExports, NewIcon, NewShape, SetShape, NewPath, Boolean, PathPoint, PathHandle, AddPathPoint,
                   DelPathPoint, SetPointKind, ConnectPoints, InsertPathPoint, Move, Resize, ScaleNodes, Rotate,
                   Scale, Visible, Locked, DocumentGrid, Mask, Clips, PrototypeSettings, FrameScroll, Rename,
                   Retext, TextStyle, TextSpans, Fill, Paints, Stroke, StrokePaints, Strokes, Opacity, Effects,
                   Blend, Radius, Sizing, AutoLayout, Constraints, Align, Distribute, Batch, Erase, Duplicate, Copy,
                   Paste, AddInteraction, RemoveInteraction, Restack, Adopt, Undo, Redo>;

  // Nothing when the text is no edit.
  static std::optional<Edit> decode(std::string_view text);
  // The verbs an edit's text may start with, "newiconstyle" included; a text
  // starting "batch" may be one too. Other texts are never edits.
  static std::span<const std::string_view> verbs();
  std::string encode() const;
  // The verb the edit is written with: the encoded text up to its first US
  // ("batch" for a batch, "newiconstyle" for a styled icon).
  std::string verb() const;

  Edit() = default;
  FLORN_WIRE_VALUE_MEMBERS(Edit);

  Variant value;
  bool operator==(const Edit&) const;
};

inline bool Edit::Batch::operator==(const Batch& other) const { return edits == other.edits; }

}  // namespace florn::protocol
