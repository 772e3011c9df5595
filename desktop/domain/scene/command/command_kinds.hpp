#pragma once
// The kinds of `command::Command`, one struct per kind of document edit, in
// the command's tag order. Each carries the identities it acts on and the
// new value; the larger records sit in a `Boxed` so every command stays
// small. `Batch` holds commands applied as one step. The semantics of each
// kind are in command.hpp and command.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "domain/document/library_ref.hpp"
#include "domain/document/prepared_copy.hpp"
#include "domain/prototype/prototype_device.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/scene/command/boxed.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/paint/paint.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/removal.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/scene.hpp"
#include "domain/geometry/shape.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/scene/text.hpp"
#include "domain/geometry/transform.hpp"
#include "domain/themes/theme.hpp"

namespace florn::domain::command {

class Command;

// Libraries, scenes and the node tree ---------------------------------------

// Attaches a library record at `index`.
struct AttachLibrary {
  Boxed<LibraryRef> library;
  std::optional<std::uint64_t> index;  // none appends
  friend bool operator==(const AttachLibrary&, const AttachLibrary&) = default;
};
// Detaches the library of that name.
struct DetachLibrary {
  std::string name;
  friend bool operator==(const DetachLibrary&, const DetachLibrary&) = default;
};
// Inserts a whole scene before `index`.
struct InsertScene {
  Boxed<Scene> scene;
  std::uint64_t index = 0;
  // Scenes compare by value: every field and node, not the stamp.
  friend bool operator==(const InsertScene&, const InsertScene&);
};
struct RemoveScene {
  SceneId scene;
  friend bool operator==(const RemoveScene&, const RemoveScene&) = default;
};
struct RenameScene {
  SceneId scene;
  std::string name;
  friend bool operator==(const RenameScene&, const RenameScene&) = default;
};
// Inserts a whole node record under `parent` at `index`.
struct InsertNode {
  SceneId scene;
  NodeId parent;
  std::uint64_t index = 0;
  Boxed<Node> node;
  friend bool operator==(const InsertNode&, const InsertNode&) = default;
};
// Removes the node with its subtree.
struct RemoveNode {
  SceneId scene;
  NodeId node;
  friend bool operator==(const RemoveNode&, const RemoveNode&) = default;
};
// Puts a removed subtree back where it was.
struct RestoreNode {
  SceneId scene;
  Boxed<Removal> removed;
  friend bool operator==(const RestoreNode&, const RestoreNode&) = default;
};
// Inserts a prepared copy into its target scene.
struct InsertCopy {
  Boxed<PreparedCopy> copy;
  friend bool operator==(const InsertCopy&, const InsertCopy&) = default;
};
struct ReparentNode {
  SceneId scene;
  NodeId node;
  NodeId parent;
  std::uint64_t index = 0;
  friend bool operator==(const ReparentNode&, const ReparentNode&) = default;
};
// Node properties: geometry, layout, text, appearance, prototype --------------

struct SetTransform {
  SceneId scene;
  NodeId node;
  Transform3 transform;
  friend bool operator==(const SetTransform&, const SetTransform&) = default;
};
struct SetSize {
  SceneId scene;
  NodeId node;
  float width = 0.0F;
  float height = 0.0F;
  friend bool operator==(const SetSize&, const SetSize&) = default;
};
// Scales nodes and all below them into real sizes, as one step.
struct ScaleNodes {
  SceneId scene;
  std::vector<NodeId> nodes;
  float factor_x = 1.0F;
  float factor_y = 1.0F;
  float origin_x = 0.0F;
  float origin_y = 0.0F;
  friend bool operator==(const ScaleNodes&, const ScaleNodes&) = default;
};
struct SetName {
  SceneId scene;
  NodeId node;
  std::string name;
  friend bool operator==(const SetName&, const SetName&) = default;
};
struct SetSizing {
  SceneId scene;
  NodeId node;
  Sizing sizing;
  friend bool operator==(const SetSizing&, const SetSizing&) = default;
};
struct SetExports {
  SceneId scene;
  NodeId node;
  std::vector<ExportSetting> exports;
  friend bool operator==(const SetExports&, const SetExports&) = default;
};
struct SetAutoLayout {
  SceneId scene;
  NodeId node;
  std::optional<AutoLayout> auto_layout;
  friend bool operator==(const SetAutoLayout&, const SetAutoLayout&) = default;
};
struct SetConstraints {
  SceneId scene;
  NodeId node;
  Constraints constraints;
  std::optional<LayoutPosition> layout_position;  // none leaves it
  friend bool operator==(const SetConstraints&, const SetConstraints&) = default;
};
// A text node's paragraph settings.
struct SetTextStyle {
  SceneId scene;
  NodeId node;
  TextBlock style;
  friend bool operator==(const SetTextStyle&, const SetTextStyle&) = default;
};
struct SetTextSpans {
  SceneId scene;
  NodeId node;
  std::vector<TextSpan> spans;
  friend bool operator==(const SetTextSpans&, const SetTextSpans&) = default;
};
// Replaces, inserts or deletes the message of one turn of a note's thread.
struct SetTurnMessage {
  SceneId scene;
  NodeId node;
  std::string turn;
  std::uint64_t index = 0;
  std::optional<Boxed<CommentMessage>> message;  // none deletes
  friend bool operator==(const SetTurnMessage&, const SetTurnMessage&) = default;
};
struct SetCommentState {
  SceneId scene;
  NodeId node;
  CommentState state = CommentState::Open;
  friend bool operator==(const SetCommentState&, const SetCommentState&) = default;
};
struct SetNoteText {
  SceneId scene;
  NodeId node;
  std::string text;
  friend bool operator==(const SetNoteText&, const SetNoteText&) = default;
};
struct SetText {
  SceneId scene;
  NodeId node;
  std::string text;
  friend bool operator==(const SetText&, const SetText&) = default;
};
struct SetVisible {
  SceneId scene;
  NodeId node;
  bool visible = true;
  friend bool operator==(const SetVisible&, const SetVisible&) = default;
};
struct SetLocked {
  SceneId scene;
  NodeId node;
  bool locked = false;
  friend bool operator==(const SetLocked&, const SetLocked&) = default;
};
struct SetFill {
  SceneId scene;
  NodeId node;
  std::vector<Paint> fill;
  friend bool operator==(const SetFill&, const SetFill&) = default;
};
// Replaces the first fill paints by solid paints of these colours.
struct SetFillColors {
  SceneId scene;
  NodeId node;
  std::vector<Rgba> colors;
  friend bool operator==(const SetFillColors&, const SetFillColors&) = default;
};
struct SetShape {
  SceneId scene;
  NodeId node;
  std::optional<Boxed<Shape>> shape;
  friend bool operator==(const SetShape&, const SetShape&) = default;
};
// Replaces a path node's whole payload.
struct RestorePath {
  SceneId scene;
  NodeId node;
  Boxed<Path> path;
  friend bool operator==(const RestorePath&, const RestorePath&) = default;
};
struct SetPathGeometry {
  SceneId scene;
  NodeId node;
  std::vector<Subpath> subpaths;
  friend bool operator==(const SetPathGeometry&, const SetPathGeometry&) = default;
};
struct SetStrokes {
  SceneId scene;
  NodeId node;
  std::vector<Stroke> strokes;
  friend bool operator==(const SetStrokes&, const SetStrokes&) = default;
};
struct SetCornerRadius {
  SceneId scene;
  NodeId node;
  CornerRadius radius;
  friend bool operator==(const SetCornerRadius&, const SetCornerRadius&) = default;
};
struct SetMask {
  SceneId scene;
  NodeId node;
  bool mask = false;
  friend bool operator==(const SetMask&, const SetMask&) = default;
};
struct SetClipsContent {
  SceneId scene;
  NodeId node;
  bool clips = true;
  friend bool operator==(const SetClipsContent&, const SetClipsContent&) = default;
};
struct SetFrameScroll {
  SceneId scene;
  NodeId node;
  std::optional<ScrollAxis> scroll;
  friend bool operator==(const SetFrameScroll&, const SetFrameScroll&) = default;
};
struct SetScrollBehaviour {
  SceneId scene;
  NodeId node;
  FrameScrollBehaviour behaviour;
  friend bool operator==(const SetScrollBehaviour&, const SetScrollBehaviour&) = default;
};
struct SetScrollPosition {
  SceneId scene;
  NodeId node;
  ScrollPosition position;
  friend bool operator==(const SetScrollPosition&, const SetScrollPosition&) = default;
};
struct SetPrototypeDevice {
  SceneId scene;
  Boxed<PrototypeDevice> device;
  friend bool operator==(const SetPrototypeDevice&, const SetPrototypeDevice&) = default;
};
struct SetOpacity {
  SceneId scene;
  NodeId node;
  float opacity = 1.0F;
  friend bool operator==(const SetOpacity&, const SetOpacity&) = default;
};
struct SetBlendMode {
  SceneId scene;
  NodeId node;
  BlendMode blend_mode = BlendMode::Normal;
  friend bool operator==(const SetBlendMode&, const SetBlendMode&) = default;
};
struct SetEffects {
  SceneId scene;
  NodeId node;
  std::vector<Effect> effects;
  friend bool operator==(const SetEffects&, const SetEffects&) = default;
};
struct AddInteraction {
  SceneId scene;
  NodeId node;
  std::uint64_t index = 0;
  Boxed<Interaction> interaction;
  friend bool operator==(const AddInteraction&, const AddInteraction&) = default;
};
// Component instances ---------------------------------------------------------

struct SwapInstance {
  SceneId scene;
  NodeId node;
  SceneId main;  // the scene the instance is to draw
  friend bool operator==(const SwapInstance&, const SwapInstance&) = default;
};
struct SetOverride {
  SceneId scene;
  NodeId node;
  std::vector<NodeId> path;
  Boxed<OverrideValue> value;  // its own tag is its key
  friend bool operator==(const SetOverride&, const SetOverride&) = default;
};
struct ClearOverride {
  SceneId scene;
  NodeId node;
  std::vector<NodeId> path;
  OverrideKey key = OverrideKey::Text;
  friend bool operator==(const ClearOverride&, const ClearOverride&) = default;
};
// Document flags, themes and styles -------------------------------------------

struct SetPixelGrid {
  bool on = true;
  friend bool operator==(const SetPixelGrid&, const SetPixelGrid&) = default;
};
struct SetSnapToPixel {
  bool on = false;
  friend bool operator==(const SetSnapToPixel&, const SetSnapToPixel&) = default;
};
struct SetActiveTheme {
  std::optional<std::string> theme;  // a theme name; none deactivates
  friend bool operator==(const SetActiveTheme&, const SetActiveTheme&) = default;
};
struct SetThemes {
  std::vector<Theme> themes;
  friend bool operator==(const SetThemes&, const SetThemes&) = default;
};
// A whole record of the style table.
struct InsertStyle {
  Boxed<Style> style;
  friend bool operator==(const InsertStyle&, const InsertStyle&) = default;
};
struct RemoveStyle {
  StyleId style;
  friend bool operator==(const RemoveStyle&, const RemoveStyle&) = default;
};
struct SetStyleValue {
  StyleId style;
  Boxed<StyleValue> value;
  friend bool operator==(const SetStyleValue&, const SetStyleValue&) = default;
};
struct RenameStyle {
  StyleId style;
  std::string name;
  friend bool operator==(const RenameStyle&, const RenameStyle&) = default;
};
// Binds the slot the style's kind chooses (text colour on a text node).
struct SetNodeStyle {
  SceneId scene;
  NodeId node;
  StyleId style;
  friend bool operator==(const SetNodeStyle&, const SetNodeStyle&) = default;
};
struct SetNodeStyleAt {
  SceneId scene;
  NodeId node;
  StyleKind slot = StyleKind::Color;
  StyleId style;
  friend bool operator==(const SetNodeStyleAt&, const SetNodeStyleAt&) = default;
};
struct ClearNodeStyle {
  SceneId scene;
  NodeId node;
  StyleKind slot = StyleKind::Color;
  friend bool operator==(const ClearNodeStyle&, const ClearNodeStyle&) = default;
};
// Bakes the slot's style into the node's own value and drops the reference.
struct DetachStyle {
  SceneId scene;
  NodeId node;
  StyleKind slot = StyleKind::Color;
  friend bool operator==(const DetachStyle&, const DetachStyle&) = default;
};
// Interactions taken out ------------------------------------------------------

struct RemoveInteraction {
  SceneId scene;
  NodeId node;
  std::uint64_t index = 0;
  friend bool operator==(const RemoveInteraction&, const RemoveInteraction&) = default;
};

// Several commands applied in list order as one step; a refused member
// undoes the ones applied before it.
// Move-only, as its members are: declaring so keeps every compiler from
// instantiating a member-wise copy of the list. Defined where `Command` is
// complete.
struct Batch {
  Batch();
  explicit Batch(std::vector<Command> list);
  Batch(Batch&&) noexcept;
  Batch& operator=(Batch&&) noexcept;
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;
  ~Batch();

  std::vector<Command> commands;
  friend bool operator==(const Batch&, const Batch&);
};

}  // namespace florn::domain::command
