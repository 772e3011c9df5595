// Command::apply, kind by kind. Every kind finds what it names, runs the
// scene's or the document's own validated operation and answers the command
// that puts back what that operation replaced.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/command/command.hpp"
#include "domain/scene/command/internal/command_steps.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/instance_edits.hpp"
#include "domain/scene/interaction_edits.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/text_setters.hpp"

namespace florn::domain::command {

namespace {

using internal::find_scene;
using Answer = base::Result<Command, DocumentError>;

// The shape most node setters share: find the scene, run `setter` on the
// node with the new value, and answer the same kind carrying the value it
// replaced.
template <typename K, typename V, typename Setter>
Answer set_node_value(Document& document, K kind, V K::*field, Setter&& setter) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // The new value moves into the setter and the old one then takes its place, so `kind` turns into
  // its own reversal. Setting opacity 0.5 on a node at 1.0 answers a `SetOpacity` carrying 1.0. On
  // a refusal the function returns here and answers the error.
  FLORN_TRY(V previous, setter(*scene, kind.node, std::move(kind.*field)));
  kind.*field = std::move(previous);
  return kind;
}

// A node of the scene, or `NodeNotFound`.
base::Result<const Node*, DocumentError> find_node(const Scene& scene, const NodeId& id) {
  const Node* node = scene.node(id);
  if (node == nullptr) return std::unexpected(SceneError::NodeNotFound{id});
  return node;
}

// A copy of the node's path payload, none for other kinds or a missing node.
std::optional<Path> path_payload(const Scene& scene, const NodeId& id) {
  const Node* node = scene.node(id);
  const Path* path = node != nullptr ? node->data.get_if<Path>() : nullptr;
  if (path == nullptr) return std::nullopt;
  // Returned as a copy, because the caller goes on to change the payload in the scene.
  return *path;
}

// ---------------------------------------------------------------------------
// Libraries and scenes

Answer apply_kind(AttachLibrary kind, Document& document) {
  // Without an index the library goes to the end: in a document with 3 libraries it gets index 3.
  const std::uint64_t index = kind.index.value_or(document.libraries().size());
  // Copied before the library is moved away on the next line, since the reversal finds the library
  // by its name.
  std::string name = kind.library->name;
  FLORN_TRY_VOID(document.attach_library(index, std::move(*kind.library)));
  return DetachLibrary{std::move(name)};
}

Answer apply_kind(DetachLibrary kind, Document& document) {
  FLORN_TRY(Document::DetachedLibrary detached, document.detach_library(kind.name));
  // The index goes along with the library, so undoing also restores its place in the list.
  return AttachLibrary{std::move(detached.library), detached.index};
}

Answer apply_kind(InsertScene kind, Document& document) {
  // The id is taken from the document's answer, because the scene itself has been moved into the
  // document by then.
  FLORN_TRY(SceneId inserted, document.insert_scene(kind.index, std::move(*kind.scene)));
  return RemoveScene{inserted};
}

Answer apply_kind(RemoveScene kind, Document& document) {
  FLORN_TRY(Document::RemovedScene removed, document.remove_scene_with_index(kind.scene));
  // The removed scene moves into the reversal whole, with the index it had.
  return InsertScene{std::move(removed.scene), removed.index};
}

Answer apply_kind(RenameScene kind, Document& document) {
  FLORN_TRY(std::string previous, document.rename_scene(kind.scene, std::move(kind.name)));
  return RenameScene{kind.scene, std::move(previous)};
}

// ---------------------------------------------------------------------------
// The node tree

Answer apply_kind(InsertNode kind, Document& document) {
  // Which scene may be shown inside which is a question for the whole document, so it is asked
  // here, before the scene's own insert and while the command still holds the node.
  if (const auto* instance = kind.node->data.get_if<SceneInstance>()) {
    FLORN_TRY_VOID(document.check_instantiable(kind.scene, instance->scene));
  }
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // Read before the node is moved into the scene below; the reversal needs it.
  const NodeId id = kind.node->id;
  FLORN_TRY_VOID(scene->insert(kind.parent, std::move(*kind.node), kind.index));
  return RemoveNode{kind.scene, id};
}

Answer apply_kind(RemoveNode kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // The `Removal` holds the nodes taken out with their parent and index, so undoing puts the same
  // nodes back and has nothing to rebuild.
  FLORN_TRY(Removal removed, scene->remove(kind.node));
  return RestoreNode{kind.scene, std::move(removed)};
}

Answer apply_kind(RestoreNode kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(NodeId root, scene->restore(std::move(*kind.removed)));
  return RemoveNode{kind.scene, root};
}

// The scenes the copy makes its target draw, in node order: those its
// scene instances show and those its meshes take textures from.
std::vector<SceneId> copy_dependencies(const PreparedCopy& copy) {
  // A scene can be listed more than once, as when two instances show the same one; it is then
  // simply checked again.
  std::vector<SceneId> scenes;
  for (const Node& node : copy.nodes) {
    if (const auto* instance = node.data.get_if<SceneInstance>()) scenes.push_back(instance->scene);
    if (const auto* mesh = node.data.get_if<Mesh>()) {
      // Only a texture taken from a scene counts; a mesh with another texture source adds nothing.
      if (const auto* texture = std::get_if<TextureSource::Scene>(&mesh->material.base_color_texture.kind)) {
        scenes.push_back(texture->scene);
      }
    }
  }
  return scenes;
}

Answer apply_kind(InsertCopy kind, Document& document) {
  PreparedCopy& copy = *kind.copy;
  // All drawn scenes are checked before a node leaves the copy, so a refusal leaves the document
  // unchanged. If the copy goes into scene A and holds an instance of B, it is refused when B
  // already draws A, because the two would then draw each other without end.
  for (const SceneId& drawn : copy_dependencies(copy)) {
    if (document.scene(copy.scene) == nullptr) return std::unexpected(DocumentError::UnknownScene{copy.scene});
    if (document.scene(drawn) == nullptr) return std::unexpected(DocumentError::UnknownScene{drawn});
    if (document.would_create_cycle(copy.scene, drawn)) {
      return std::unexpected(DocumentError::InstanceCycle{copy.scene, drawn});
    }
  }
  // A copy that draws no other scene skips the loop above, so this lookup is what catches an
  // unknown target scene.
  FLORN_TRY(Scene * scene, find_scene(document, copy.scene));
  // A prepared copy has the same form as a removal, nodes with a parent and an index, so the
  // operation that undoes a removal also inserts a copy. Only the nodes are moved out;
  // `copy.scene` is still needed for the answer.
  FLORN_TRY(NodeId root, scene->restore(Removal{std::move(copy.nodes), copy.parent, copy.index}));
  return RemoveNode{copy.scene, root};
}

Answer apply_kind(ReparentNode kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(const Node* node, find_node(*scene, kind.node));
  // The root has no parent and so no old place that a reversal could name.
  if (!node->parent) return std::unexpected(SceneError::RootNode{});
  // The old parent and index must be noted before the move, after which the scene no longer shows
  // them.
  const NodeId old_parent = *node->parent;
  FLORN_TRY(const Node* parent, find_node(*scene, old_parent));
  const auto at = std::find(parent->children.begin(), parent->children.end(), kind.node);
  // The place among the siblings while the node is still in the list: for children a, b, c and
  // node c it is 2. If the parent does not list the node, 0 stands in.
  const std::uint64_t old_index =
      at == parent->children.end() ? 0 : static_cast<std::uint64_t>(std::distance(parent->children.begin(), at));
  FLORN_TRY_VOID(scene->reparent(kind.node, kind.parent, kind.index));
  return ReparentNode{kind.scene, kind.node, old_parent, old_index};
}

// ---------------------------------------------------------------------------
// Geometry

Answer apply_kind(SetTransform kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetTransform::transform, set_transform);
}

Answer apply_kind(SetSize kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // A path is undone by its whole payload and not by its old size, so the payload has to be copied
  // before the resize. For other kinds this stays empty and the previous width and height are
  // enough.
  std::optional<Path> kept = path_payload(*scene, kind.node);
  FLORN_TRY(base::Vec2 previous, set_size(*scene, kind.node, base::Vec2{kind.width, kind.height}));
  if (kept) return RestorePath{kind.scene, kind.node, std::move(*kept)};
  return SetSize{kind.scene, kind.node, previous.x, previous.y};
}

// Declared ahead of its definition at the end of the namespace, because the kinds in between that
// expand into a batch call it.
Answer apply_kind(Batch kind, Document& document);

Answer apply_kind(ScaleNodes kind, Document& document) {
  // The scaling is first worked out as a batch and then applied like any other. Its reversal is
  // therefore a batch too, and a refusal halfway through is rolled back by the batch code.
  FLORN_TRY(Batch batch, internal::scale_batch(document, kind));
  return apply_kind(std::move(batch), document);
}

Answer apply_kind(SetShape kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(const Node* node, find_node(*scene, kind.node));
  // Filled before `set_shape` runs, because the reversal restores the payload as it was before the
  // change.
  std::optional<Path> kept;
  if (const auto* path = node->data.get_if<Path>()) kept = *path;
  std::optional<Shape> shape;
  // The shape is a box inside an optional, so the first star opens the optional and the second the
  // box. An absent shape is passed on as absent.
  if (kind.shape) shape = std::move(**kind.shape);
  // A node that is not a path has to be refused here. The unreachable mark below relies on it, so
  // a `set_shape` that accepted a further kind would need that line changed too.
  FLORN_TRY_VOID(set_shape(*scene, kind.node, std::move(shape)));
  // Only a path takes a shape, so the payload was kept.
  if (!kept) std::unreachable();
  return RestorePath{kind.scene, kind.node, std::move(*kept)};
}

Answer apply_kind(RestorePath kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(const Node* node, find_node(*scene, kind.node));
  const Path* path = node->data.get_if<Path>();
  if (path == nullptr) {
    return std::unexpected(SceneError::PropertyNotStored{std::string(node->data.kind_name()), "shape", kind.node});
  }
  // The current payload is kept so that the reversal is a `RestorePath` again; undo and redo swap
  // the two payloads back and forth.
  Path kept = *path;
  FLORN_TRY_VOID(scene->replace_path_data(kind.node, std::move(*kind.path)));
  return RestorePath{kind.scene, kind.node, std::move(kept)};
}

Answer apply_kind(SetPathGeometry kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetPathGeometry::subpaths, set_path_geometry);
}

// ---------------------------------------------------------------------------
// Layout

Answer apply_kind(SetSizing kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetSizing::sizing, set_sizing);
}

Answer apply_kind(SetAutoLayout kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetAutoLayout::auto_layout, set_auto_layout);
}

Answer apply_kind(SetConstraints kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // Constraints and layout position are set by one call and answered as a pair, so the reversal
  // restores both together.
  FLORN_TRY(Scene::PreviousConstraints previous,
            scene->set_constraints(kind.node, kind.constraints, kind.layout_position));
  return SetConstraints{kind.scene, kind.node, previous.constraints, previous.layout_position};
}

// ---------------------------------------------------------------------------
// Text and notes

Answer apply_kind(SetTextStyle kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetTextStyle::style, set_text_style);
}

Answer apply_kind(SetTextSpans kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetTextSpans::spans, set_text_spans);
}

Answer apply_kind(SetText kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // The reversal is a `SetTextSpans`, since the old text alone would not tell how it was divided
  // into spans. For a missing node or another kind the list stays empty and `set_text` is left to
  // judge the node.
  std::vector<TextSpan> spans;
  if (const Node* node = scene->node(kind.node)) {
    if (const auto* text = node->data.get_if<Text>()) spans = text->spans;
  }
  FLORN_TRY_VOID(set_text(*scene, kind.node, std::move(kind.text)));
  return SetTextSpans{kind.scene, kind.node, std::move(spans)};
}

// A given message replaces its turn's message in place, or goes in at
// `index` when the turn has none; an absent one deletes the turn's message.
Answer apply_kind(SetTurnMessage kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(const Node* node, find_node(*scene, kind.node));
  // The work is done on a copy of the thread, so the scene keeps its own until
  // `set_comment_thread` accepts the result. A node that is not a note starts with an empty thread
  // and is left for that setter to judge.
  std::vector<CommentMessage> thread;
  if (const auto* note = node->data.get_if<Note>()) thread = note->thread;

  std::uint64_t position = kind.index;
  std::optional<Boxed<CommentMessage>> taken;
  // A message without a turn matches no turn, so it is not replaced or deleted here.
  const auto same_turn = [&](const CommentMessage& message) { return message.turn && *message.turn == kind.turn; };
  if (const auto at = std::find_if(thread.begin(), thread.end(), same_turn); at != thread.end()) {
    // The place of the existing message wins over `kind.index`: if the turn sits at 2 and the
    // index says 0, the new message still goes in at 2.
    position = static_cast<std::uint64_t>(std::distance(thread.begin(), at));
    // Moved out before the erase destroys it; the reversal carries it.
    taken = std::move(*at);
    thread.erase(at);
  }
  // Limited after the erase, when the size is final. Index 9 on a thread of 3 becomes 3, which
  // appends; a larger value would give `insert` an iterator past the end.
  position = std::min<std::uint64_t>(position, thread.size());
  if (kind.message) {
    CommentMessage message = std::move(**kind.message);
    // The message is filed under the command's turn whatever turn it came with, because the
    // reversal looks it up by `kind.turn`.
    message.turn = kind.turn;
    thread.insert(thread.begin() + static_cast<std::ptrdiff_t>(position), std::move(message));
  }
  FLORN_TRY_VOID(set_comment_thread(*scene, kind.node, std::move(thread)));
  // If the turn had no message, `taken` is empty and the reversal deletes the new one. After a
  // deletion it holds the old message, which goes back in at `position`.
  return SetTurnMessage{kind.scene, kind.node, std::move(kind.turn), position, std::move(taken)};
}

Answer apply_kind(SetCommentState kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetCommentState::state, set_comment_state);
}

Answer apply_kind(SetNoteText kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetNoteText::text, set_note_text);
}

// ---------------------------------------------------------------------------
// Node properties and appearance

Answer apply_kind(SetName kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetName::name, set_name);
}

Answer apply_kind(SetExports kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetExports::exports, set_node_exports);
}

Answer apply_kind(SetVisible kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetVisible::visible, set_visible);
}

Answer apply_kind(SetLocked kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetLocked::locked, set_locked);
}

Answer apply_kind(SetFill kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetFill::fill, set_fill);
}

// Colour k replaces fill paint k and the paints past the colours stay; a
// colour style in the fill slot is detached, its paints taken as the fill.
Answer apply_kind(SetFillColors kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(const Node* node, find_node(*scene, kind.node));
  // Stays empty for a node that has no colour style and is neither a frame nor a path; `set_fill`
  // then refuses it for its kind.
  std::vector<Paint> base;
  const std::optional<StyleId> named = node->styles.get(StyleKind::Color);
  if (named) {
    const Style* style = document.style(*named);
    if (style == nullptr) return std::unexpected(DocumentError::UnknownStyle{*named});
    const auto* colors = std::get_if<StyleValue::Color>(&style->value.kind);
    if (colors == nullptr) {
      return std::unexpected(DocumentError::StyleKindMismatch{*named, StyleKind::Color, style->value.value_kind()});
    }
    // A copy of the style's paints. The style itself is not changed, so other nodes that use it
    // are not affected.
    base = colors->paints;
  } else if (const auto* frame = node->data.get_if<Frame>()) {
    base = frame->fill;
  } else if (const auto* path = node->data.get_if<Path>()) {
    base = path->fill;
  }

  std::vector<Paint> fill;
  // With paints red, image, blue and the single colour green, the fill becomes green, image, blue.
  // An empty colour list is a case of its own: it empties the fill and keeps none of the old
  // paints.
  if (!kind.colors.empty()) {
    fill.reserve(std::max(kind.colors.size(), base.size()));
    // The result is a solid paint, whatever kind of paint stood at that place before.
    for (const Rgba& color : kind.colors) fill.push_back(Paint{Paint::Solid{color, true}});
    for (std::size_t i = kind.colors.size(); i < base.size(); ++i) fill.push_back(std::move(base[i]));
  }
  Batch batch;
  // The reference is cleared first and the fill set second. The reversal runs the other way round:
  // the node's own fill returns first, then the reference to the style.
  if (named) batch.commands.emplace_back(ClearNodeStyle{kind.scene, kind.node, StyleKind::Color});
  batch.commands.emplace_back(SetFill{kind.scene, kind.node, std::move(fill)});
  // Run as a batch so that a refused fill also brings back the style reference cleared just before
  // it.
  return apply_kind(std::move(batch), document);
}

Answer apply_kind(SetStrokes kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetStrokes::strokes, set_strokes);
}

Answer apply_kind(SetCornerRadius kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetCornerRadius::radius, set_corner_radius);
}

Answer apply_kind(SetMask kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetMask::mask, set_mask);
}

Answer apply_kind(SetClipsContent kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetClipsContent::clips, set_clips_content);
}

Answer apply_kind(SetOpacity kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetOpacity::opacity, set_opacity);
}

Answer apply_kind(SetBlendMode kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetBlendMode::blend_mode, set_blend_mode);
}

Answer apply_kind(SetEffects kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetEffects::effects, set_effects);
}

// ---------------------------------------------------------------------------
// Prototype: scrolling, devices, interactions

Answer apply_kind(SetFrameScroll kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetFrameScroll::scroll, set_frame_scroll);
}

Answer apply_kind(SetScrollBehaviour kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetScrollBehaviour::behaviour, set_frame_scroll_behaviour);
}

Answer apply_kind(SetScrollPosition kind, Document& document) {
  return set_node_value(document, std::move(kind), &SetScrollPosition::position, set_scroll_position);
}

Answer apply_kind(SetPrototypeDevice kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // The device belongs to the scene and not to a node, so `set_node_value` does not fit and its
  // steps are written out here.
  FLORN_TRY(PrototypeDevice previous, set_prototype_device(*scene, std::move(*kind.device)));
  return SetPrototypeDevice{kind.scene, std::move(previous)};
}

Answer apply_kind(AddInteraction kind, Document& document) {
  // The action is checked while the interaction is still whole; it is moved into the scene only by
  // the last step.
  FLORN_TRY_VOID(document.check_action(kind.scene, kind.node, kind.interaction->action));
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  // The reversal removes by the index that `add_interaction` answers, not by the one that was
  // asked for.
  FLORN_TRY(std::uint64_t used, add_interaction(*scene, kind.node, kind.index, std::move(*kind.interaction)));
  return RemoveInteraction{kind.scene, kind.node, used};
}

Answer apply_kind(RemoveInteraction kind, Document& document) {
  FLORN_TRY(Scene * scene, find_scene(document, kind.scene));
  FLORN_TRY(Interaction removed, remove_interaction(*scene, kind.node, kind.index));
  // The removed interaction moves into the reversal and goes back in at the same index.
  return AddInteraction{kind.scene, kind.node, kind.index, std::move(removed)};
}

// ---------------------------------------------------------------------------
// Component instances

Answer apply_kind(SwapInstance kind, Document& document) {
  // Called for its check alone: the scene pointer is not needed, but an unknown scene is refused
  // before the document's operation runs.
  FLORN_TRY_VOID(find_scene(document, kind.scene));
  FLORN_TRY(SceneId previous, document.swap_instance(kind.scene, kind.node, kind.main));
  return SwapInstance{kind.scene, kind.node, previous};
}

Answer apply_kind(SetOverride kind, Document& document) {
  FLORN_TRY_VOID(find_scene(document, kind.scene));
  // Taken before the value is moved away; if the override turns out to be new, the reversal needs
  // the key to clear it.
  const OverrideKey key = kind.value->key();
  FLORN_TRY(std::optional<OverrideValue> previous,
            document.set_override(kind.scene, kind.node, kind.path, std::move(*kind.value)));
  // No previous value means that this edit added the override, so undoing it is a clear and not
  // another set.
  if (!previous) return ClearOverride{kind.scene, kind.node, std::move(kind.path), key};
  return SetOverride{kind.scene, kind.node, std::move(kind.path), std::move(*previous)};
}

Answer apply_kind(ClearOverride kind, Document& document) {
  FLORN_TRY(std::optional<OverrideValue> removed,
            document.clear_override(kind.scene, kind.node, kind.path, kind.key));
  // Nothing was there to clear, so nothing changed, and the same clear serves as the reversal.
  if (!removed) return kind;
  return SetOverride{kind.scene, kind.node, std::move(kind.path), std::move(*removed)};
}

// ---------------------------------------------------------------------------
// Document flags and themes

Answer apply_kind(SetPixelGrid kind, Document& document) { return SetPixelGrid{document.set_pixel_grid(kind.on)}; }

Answer apply_kind(SetSnapToPixel kind, Document& document) {
  // The setter answers the old flag directly; there is no refusal to pass on.
  return SetSnapToPixel{document.set_snap_to_pixel(kind.on)};
}

Answer apply_kind(SetActiveTheme kind, Document& document) {
  // Having no active theme is a value like any other here, so the reversal may set none again.
  FLORN_TRY(std::optional<std::string> previous, document.set_active_theme(std::move(kind.theme)));
  return SetActiveTheme{std::move(previous)};
}

Answer apply_kind(SetThemes kind, Document& document) {
  // The list is exchanged as a whole, so one reversal restores all the earlier themes.
  FLORN_TRY(std::vector<Theme> previous, document.set_themes(std::move(kind.themes)));
  return SetThemes{std::move(previous)};
}

// ---------------------------------------------------------------------------
// Styles

Answer apply_kind(InsertStyle kind, Document& document) {
  FLORN_TRY(StyleId inserted, document.insert_style(std::move(*kind.style)));
  return RemoveStyle{inserted};
}

Answer apply_kind(RemoveStyle kind, Document& document) {
  FLORN_TRY(Style removed, document.remove_style(kind.style));
  return InsertStyle{std::move(removed)};
}

Answer apply_kind(SetStyleValue kind, Document& document) {
  FLORN_TRY(StyleValue previous, document.set_style_value(kind.style, std::move(*kind.value)));
  return SetStyleValue{kind.style, std::move(previous)};
}

Answer apply_kind(RenameStyle kind, Document& document) {
  FLORN_TRY(std::string previous, document.rename_style(kind.style, std::move(kind.name)));
  return RenameStyle{kind.style, std::move(previous)};
}

Answer apply_kind(SetNodeStyleAt kind, Document& document) {
  FLORN_TRY(std::optional<StyleId> previous,
            document.set_node_style_at(kind.scene, kind.node, kind.style, kind.slot));
  // If the slot was empty before, the reversal empties it again; otherwise it names the earlier
  // style.
  if (!previous) return ClearNodeStyle{kind.scene, kind.node, kind.slot};
  return SetNodeStyleAt{kind.scene, kind.node, kind.slot, *previous};
}

Answer apply_kind(SetNodeStyle kind, Document& document) {
  // The command names no slot, so it is worked out first and the edit continues as a
  // `SetNodeStyleAt`. The reversal names the slot outright and does not depend on working it out
  // again.
  FLORN_TRY(StyleKind slot, internal::node_style_slot(document, kind.scene, kind.node, kind.style));
  return apply_kind(SetNodeStyleAt{kind.scene, kind.node, slot, kind.style}, document);
}

Answer apply_kind(ClearNodeStyle kind, Document& document) {
  FLORN_TRY(std::optional<StyleId> removed, document.clear_node_style(kind.scene, kind.node, kind.slot));
  // Clearing an empty slot is not an error; the same command is answered as its own reversal.
  if (!removed) return kind;
  return SetNodeStyleAt{kind.scene, kind.node, kind.slot, *removed};
}

// The reversal puts the node's own value back first, then the reference.
Answer apply_kind(DetachStyle kind, Document& document) {
  // Has to be built before `detach_style` runs, while the node still has the value that the
  // reversal will set.
  FLORN_TRY(std::optional<Command> own, internal::own_value_command(document, kind.scene, kind.node, kind.slot));
  FLORN_TRY(std::optional<StyleId> detached, document.detach_style(kind.scene, kind.node, kind.slot));
  Batch batch;
  if (own) batch.commands.push_back(std::move(*own));
  if (detached) {
    batch.commands.emplace_back(SetNodeStyleAt{kind.scene, kind.node, kind.slot, *detached});
  } else {
    // Nothing was detached, so there is no reference to restore and the reversal leaves the slot
    // empty.
    batch.commands.emplace_back(ClearNodeStyle{kind.scene, kind.node, kind.slot});
  }
  return batch;
}

// ---------------------------------------------------------------------------
// Batches

Answer apply_kind(Batch kind, Document& document) {
  std::vector<Command> reversals;
  reversals.reserve(kind.commands.size());
  for (Command& member : kind.commands) {
    // Members go through `Command::apply`, so a nested batch is handled by this same function and
    // reverts its own members before the outer one reverts the rest.
    Answer applied = Command::apply(std::move(member), document);
    if (!applied) {
      // Back to the state before the batch; a reversal that fails now has
      // nothing better to fall back on, so its answer is dropped.
      for (auto at = reversals.rbegin(); at != reversals.rend(); ++at) {
        static_cast<void>(Command::apply(std::move(*at), document));
      }
      // The caller gets the error of the member that was refused, whatever happened while
      // reverting.
      return std::unexpected(std::move(applied).error());
    }
    // Noted as soon as its member has been applied, so on a later refusal the list covers exactly
    // the edits to revert.
    reversals.push_back(std::move(*applied));
  }
  // Undoing has to start with the last edit: members A, B, C answer undo C, undo B, undo A. Each
  // reversal was built for the document as it stood right after its own member, so another order
  // could meet nodes that are not there. An empty batch answers an empty batch.
  std::reverse(reversals.begin(), reversals.end());
  return Batch{std::move(reversals)};
}

}  // namespace

base::Result<Command, DocumentError> Command::apply(Command command, Document& document) {
  // The type held by the variant picks the overload of `apply_kind`, so a new kind needs an
  // overload above before this compiles. The kind is moved out, so the command is used up even
  // when the edit is refused.
  return std::visit([&](auto&& kind) { return apply_kind(std::move(kind), document); }, std::move(command.value_));
}

}  // namespace florn::domain::command
