// The edit verbs: every protocol `Edit` checked against the open document
// and applied as one undo step, or refused with one sentence. The library,
// scene, style, grid, history, scaling and interaction verbs are handled
// here; every other node verb goes through the executor (edit_executor.cpp).

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/unicode.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene_kind.hpp"
#include "editor/edits/edit_outcome.hpp"
#include "editor/documents/canvas_hover.hpp"
#include "editor/documents/edit_texts.hpp"
#include "editor/edits/node_scaling.hpp"
#include "editor/documents/node_description.hpp"
#include "editor/control/read_queries.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/edits/edit_verbs.hpp"
#include "editor/documents/history_steps.hpp"
#include "editor/documents/selection_changes.hpp"
#include "editor/documents/text_typing.hpp"
#include "editor/screens/playback.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

namespace cmd = domain::command;
using protocol::Edit;
using protocol::Reply;

// ------------------------------------------------------------------ texts

constexpr char kPlayback[] = "authoring is disabled during prototype playback";
// The limit is spelled out in this text, while the check compares with edit_texts::kMaxNameChars,
// so both have to change together.
constexpr char kSceneName[] = "a scene name may contain at most 256 characters";
// The placeholders are filled in order by refuse, which is handed the style first and the user
// count second; the other texts with two placeholders depend on their argument order in the same
// way.
constexpr char kStyleNamed[] =
    "style {} is still named by {} node(s); detach each of them first, or point them at another style";
constexpr char kSceneUsed[] =
    "scene {} is still used by {} node(s) and cannot be deleted; get_scene_instances lists them";
constexpr char kGridNeedsFlag[] = "set_document_grid requires pixel_grid or snap_to_pixel";
constexpr char kGridGesture[] = "set_document_grid: a gesture is in progress";
constexpr char kDragInFlight[] = "a drag is in flight";
constexpr char kUndoFailed[] = "undo failed: {}";
constexpr char kRedoFailed[] = "redo failed: {}";
constexpr char kNothingToUndo[] = "there is nothing to undo";
constexpr char kNothingToRedo[] = "there is nothing to redo";
constexpr char kInteractionsOnlyIn2dScene[] = "interactions can only be authored in a 2D scene";
constexpr char kRootInteractions[] = "the scene root cannot carry interactions";
constexpr char kInteractionPastEnd[] = "interaction index {} is past the end of {} rows";
constexpr char kNoInteraction[] = "no interaction at index {}; the node has {} rows";
constexpr char kScaleNeedsHandles[] = "scale_nodes requires handles";
constexpr char kNoScalableBounds[] = "node {} has no scalable bounds";

Reply ok_reply() { return Reply{Reply::Ok{}}; }

// The scene list and style list replies; the control side's listing
// helpers take their place once they exist.
Reply scene_list_of(const domain::Document& document, const std::optional<domain::SceneId>& open) {
  // Reads the document at the moment of the call, so an edit has to be applied before its list is
  // built.
  Reply::SceneList list;
  list.open = open;
  for (const domain::Scene& scene : document.scenes()) {
    protocol::SceneHandleRow row;
    row.id = scene.id();
    row.three_d = scene.kind() == domain::SceneKind::ThreeD;
    row.name = scene.name();
    row.main = document.scene_main_ref(scene.id());
    list.rows.push_back(std::move(row));
  }
  return Reply{std::move(list)};
}

Reply style_list_of(const domain::Document& document, std::optional<domain::StyleId> subject) {
  Reply::Styles styles;
  for (const auto& [id, style] : document.styles()) {
    protocol::StyleRow row;
    row.id = style.id;
    row.kind = style.value.value_kind();
    // The same count that blocks EraseStyle, so a row with users above 0 is a style that verb
    // would refuse to remove.
    row.users = document.style_references(style.id).size();
    row.value = style.value;
    row.name = style.name;
    styles.rows.push_back(std::move(row));
  }
  // The subject is filled in only for a style the document holds; callers with no single style to
  // point at pass nullopt.
  if (subject && document.style(*subject) != nullptr) styles.subject = subject;
  return Reply{std::move(styles)};
}

// The node an interaction's action leads to (a frame to show, an overlay to
// open, a node to scroll to) when the open scene lacks it; none otherwise.
std::optional<domain::NodeId> missing_action_node(const domain::Scene& scene, const domain::Action& action) {
  // Stays empty for a Navigate whose target is not an Artboard and for the action kinds not tested
  // here, and an empty value means there is no node to look up.
  std::optional<domain::NodeId> named;
  if (const auto* navigate = std::get_if<domain::Action::Navigate>(&action.kind)) {
    if (const auto* artboard = std::get_if<domain::InteractionTarget::Artboard>(&navigate->to.kind)) {
      named = artboard->node;
    }
  } else if (const auto* overlay = std::get_if<domain::Action::OpenOverlay>(&action.kind)) {
    named = overlay->overlay;
  } else if (const auto* scroll = std::get_if<domain::Action::ScrollTo>(&action.kind)) {
    named = scroll->to;
  }
  if (named && scene.node(*named) == nullptr) return named;
  return std::nullopt;
}

}  // namespace

// The collaborators are kept by reference and must outlive this object. The canvas state is
// copied, but its members are themselves references, so the copy still shows the live hover,
// entered container and drag flag.
EditVerbs::EditVerbs(EditorContext& context, const PendingJobs& work, const Playback& playback,
                     const ReadQueries& reads, LayerRows& layer_rows, const PanelRequests& panel_controller,
                     SelectionChanges& selection, EditCanvasState canvas, HistorySteps& history, TextTyping& typing,
                     DocumentEdits& document)
    : context_(context),
      session_(context.session),
      work_(work),
      playback_(playback),
      reads_(reads),
      layer_rows_(layer_rows),
      panel_controller_(panel_controller),
      selection_(selection),
      canvas_(canvas),
      history_(history),
      typing_(typing),
      document_(document) {}

// ------------------------------------------------------------ apply_edit

std::optional<protocol::Reply> EditVerbs::apply_edit(protocol::Edit edit) {
  // A pending text entry lands first, as its own edit, and is taken out of
  // the window with input-method text off, as ending the entry does.
  typing_.end();
  // Tested after the typing has ended, so an edit refused during playback has still closed the
  // pending text entry.
  if (playback_.running) return Reply::refused(kPlayback);

  // Applies one command (which ends in the refresh) and answers `reply()`.
  const auto applied = [this](cmd::Command command, const auto& reply) -> Reply {
    // The reply is passed as a callable and run only once the command has succeeded, so it
    // describes the changed document. On failure it is not run, and the error is worded against
    // the document and the open scene instead.
    auto done = document_.apply_command(std::move(command));
    if (!done) return Reply::refused(edit_texts::refusal(done.error(), session_.document(), session_.open_scene()));
    return reply();
  };
  const auto project = [this] { return document_.project_context(); };
  const auto scenes = [this] { return scene_list_of(session_.document(), session_.open_scene()); };
  // Returns a second callable that holds the id by value, because the list is built later, after
  // the command, when this lambda's own parameter is gone.
  const auto styles = [this](std::optional<domain::StyleId> id) {
    return [this, id] { return style_list_of(session_.document(), id); };
  };

  // Each verb is visited by mutable reference inside the by-value edit, so a branch may move its
  // fields into a command. Any check that reads a field has to come before that move. The type
  // tests are if constexpr because each alternative has different members.
  return std::visit(
      [&](auto& verb) -> Reply {
        using V = std::decay_t<decltype(verb)>;
        // ------------------------------------ verbs without an open scene
        if constexpr (std::is_same_v<V, Edit::AttachLibrary>) {
          return applied(cmd::AttachLibrary{std::move(verb.library), std::nullopt}, project);
        } else if constexpr (std::is_same_v<V, Edit::DetachLibrary>) {
          return applied(cmd::DetachLibrary{std::move(verb.name)}, project);
        } else if constexpr (std::is_same_v<V, Edit::NewScene>) {
          // A name of exactly kMaxNameChars passes. The test has to stay above the next statement,
          // which moves the name into the scene.
          if (base::char_count(verb.name) > edit_texts::kMaxNameChars) return Reply::refused(kSceneName);
          domain::Scene scene = domain::Scene::new_with_root(
              std::move(verb.name), domain::SceneCamera{domain::SceneCamera::Orthographic{}});
          return applied(cmd::InsertScene{std::move(scene), verb.index}, scenes);
        } else if constexpr (std::is_same_v<V, Edit::EraseScene>) {
          // Existence is settled before the uses are counted, so an unknown id gets the answer
          // that no such scene exists.
          if (session_.document().scene(verb.scene) == nullptr) return refuse(edit_texts::kNoSceneNamed, verb.scene.to_string());
          // Nodes elsewhere may refer to this scene. With 2 such references the edit is refused
          // with the count 2, and the document stays as it was; only a count of 0 reaches the
          // remove command.
          if (const std::size_t users = session_.document().references_to(verb.scene).size(); users > 0) {
            return refuse(kSceneUsed, verb.scene.to_string(), users);
          }
          return applied(cmd::RemoveScene{verb.scene}, scenes);
        } else if constexpr (std::is_same_v<V, Edit::RenameScene>) {
          if (session_.document().scene(verb.scene) == nullptr) return refuse(edit_texts::kNoSceneNamed, verb.scene.to_string());
          if (base::char_count(verb.name) > edit_texts::kMaxNameChars) return Reply::refused(kSceneName);
          return applied(cmd::RenameScene{verb.scene, std::move(verb.name)}, scenes);
        } else if constexpr (std::is_same_v<V, Edit::NewStyle>) {
          // The id is made here rather than left to the command, so that the reply can name the
          // new style as its subject.
          const domain::StyleId id = domain::StyleId::fresh();
          return applied(cmd::InsertStyle{domain::Style{id, std::move(verb.name), std::move(verb.value)}},
                         styles(id));
        } else if constexpr (std::is_same_v<V, Edit::SetStyle>) {
          return applied(cmd::SetStyleValue{verb.style, std::move(verb.value)}, styles(verb.style));
        } else if constexpr (std::is_same_v<V, Edit::RenameStyle>) {
          return applied(cmd::RenameStyle{verb.style, std::move(verb.name)}, styles(verb.style));
        } else if constexpr (std::is_same_v<V, Edit::EraseStyle>) {
          const std::size_t users = session_.document().style_references(verb.style).size();
          if (users > 0) return refuse(kStyleNamed, verb.style, users);
          // No subject is passed, since the style is gone by the time the list is built.
          return applied(cmd::RemoveStyle{verb.style}, styles(std::nullopt));
        } else if constexpr (std::is_same_v<V, Edit::DocumentGrid>) {
          return set_document_grid(verb);
        } else if constexpr (std::is_same_v<V, Edit::Undo> || std::is_same_v<V, Edit::Redo>) {
          // Both directions share this branch, and the flag picks the call and the texts at
          // compile time.
          constexpr bool back = std::is_same_v<V, Edit::Undo>;
          if (canvas_.gizmo_drag) return Reply::refused(kDragInFlight);
          auto stepped = back ? history_.apply_undo() : history_.apply_redo();
          // The result has two layers: an error means the step failed, while a successful false
          // means the history had no step in that direction. Testing the outer layer first is what
          // makes the dereference below valid.
          if (!stepped) return refuse(back ? kUndoFailed : kRedoFailed, stepped.error().message());
          if (!*stepped) return Reply::refused(back ? kNothingToUndo : kNothingToRedo);
          return ok_reply();
        } else {
          // ----------------------------------- verbs that need the scene
          const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
          // Null covers two cases, no scene open and an open id the document does not hold, and
          // both get the same refusal.
          if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
          // The ids are copied out of the scene so that they stay usable after a command has
          // changed the document; the scene pointer itself is read only before one is applied.
          const domain::SceneId scene_id = scene->id();
          const domain::NodeId root = scene->root();
          if constexpr (std::is_same_v<V, Edit::ScaleNodes>) {
            return scale_nodes(verb);
          } else if constexpr (std::is_same_v<V, Edit::Batch>) {
            // Each member is translated with the earlier ones applied; the
            // whole batch lands as one undo step or not at all.
            return apply_batch_edit(std::move(verb.edits), [this, scene_id, root](Edit member) -> EditTranslation {
              // The outcome's value is handed on as it is: a subject with its command for the
              // batch to apply, or a reply that ends the batch.
              EditOutcome outcome = edit_command(std::move(member), scene_id, root);
              return std::move(outcome.value);
            });
          } else if constexpr (std::is_same_v<V, Edit::AddInteraction> ||
                               std::is_same_v<V, Edit::RemoveInteraction>) {
            if (scene->kind() != domain::SceneKind::TwoD) return Reply::refused(kInteractionsOnlyIn2dScene);
            // Tested before the node lookup, because the root would otherwise be treated like any
            // other node of the scene.
            if (verb.node == root) return Reply::refused(kRootInteractions);
            const domain::Node* node = scene->node(verb.node);
            if (node == nullptr) return refuse(edit_texts::kNoNode, verb.node);
            const std::size_t rows = node->interactions.size();
            // Copied for the listing, which runs after the command and must not depend on the
            // verb.
            const domain::NodeId subject = verb.node;
            const auto listing = [this, subject] { return reads_.interactions_reply(subject); };
            if constexpr (std::is_same_v<V, Edit::AddInteraction>) {
              // An index equal to the row count is allowed and appends. With 3 rows, 0 to 3 pass
              // and 4 is refused as past the end of 3 rows.
              if (verb.index > rows) return refuse(kInteractionPastEnd, verb.index, rows);
              // A frame the action leads to is named as the client sent it.
              if (const auto missing = missing_action_node(*scene, verb.interaction.action)) {
                return refuse(edit_texts::kNoNode, *missing);
              }
              return applied(cmd::AddInteraction{scene_id, verb.node, verb.index, std::move(verb.interaction)},
                             listing);
            } else {
              // Here the index must name an existing row, so the test is stricter than for adding.
              // With 3 rows, 0 to 2 pass and 3 is refused; with no rows every index is refused.
              if (verb.index >= rows) return refuse(kNoInteraction, verb.index, rows);
              return applied(cmd::RemoveInteraction{scene_id, verb.node, verb.index}, listing);
            }
          } else {
            // Hiding or locking conceals nodes the selection may name.
            bool conceals = false;
            // Read now because the verb is moved into the executor's edit below. Showing or
            // unlocking a node leaves the flag false, as do the other verbs.
            if constexpr (std::is_same_v<V, Edit::Visible>) conceals = !verb.visible;
            if constexpr (std::is_same_v<V, Edit::Locked>) conceals = verb.locked;
            EditOutcome outcome = edit_command(Edit{std::move(verb)}, scene_id, root);
            // A reply here is either a refusal or the answer of a verb that has applied its own
            // command, such as erase or paste, so nothing more may be applied. Past this line the
            // outcome holds a command.
            if (const Reply* reply = outcome.reply()) return *reply;
            EditCommand& change = *outcome.command();
            auto done = document_.apply_command(std::move(change.command));
            if (!done) return Reply::refused(edit_texts::refusal(done.error(), session_.document(), scene_id));
            // The refresh ran with the command; once more when the
            // selection let go of concealed nodes.
            if (conceals) {
              // Must follow the command, since it judges nodes by the visible and locked flags now
              // stored in the document.
              forget_concealed_nodes(scene_id);
              document_.document_changed();
            }
            // Only the command was moved out of the change, so its subject can still be read.
            return describe_node_reply(scene_id, change.subject);
          }
        }
      },
      edit.value);
}

// ------------------------------------------------------------- the grid

protocol::Reply EditVerbs::set_document_grid(const protocol::Edit::DocumentGrid& grid) {
  // This asks whether a flag was sent, not what it says: pixel_grid sent as false is a valid
  // request to turn the grid off.
  if (!grid.pixel_grid && !grid.snap_to_pixel) return Reply::refused(kGridNeedsFlag);
  if (session_.gesture() || canvas_.gizmo_drag) return Reply::refused(kGridGesture);
  std::vector<cmd::Command> changes;
  // A value equal to the current one adds no command. If the grid is already on and both flags
  // arrive as true while snapping is off, only the snapping command is built.
  if (grid.pixel_grid && *grid.pixel_grid != session_.document().pixel_grid()) {
    changes.emplace_back(cmd::SetPixelGrid{*grid.pixel_grid});
  }
  if (grid.snap_to_pixel && *grid.snap_to_pixel != session_.document().snap_to_pixel()) {
    changes.emplace_back(cmd::SetSnapToPixel{*grid.snap_to_pixel});
  }
  // Nothing differs, so the current settings are answered without applying an empty batch, which
  // keeps the request out of the undo history.
  if (changes.empty()) return document_.project_context();
  // One batch command carries both settings, so a single undo takes them back together.
  auto done = document_.apply_command(cmd::Batch(std::move(changes)));
  if (!done) return Reply::refused(done.error().message());
  return document_.project_context();
}

// ------------------------------------------------------------- scaling

protocol::Reply EditVerbs::scale_nodes(const protocol::Edit::ScaleNodes& edit) {
  const domain::Scene* scene = session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;
  if (scene == nullptr) return Reply::refused(edit_texts::kNoScene);
  base::Vec2 origin;
  // A given origin is used as it stands, and no bounds are measured; without one, the centre of
  // all the named nodes is worked out.
  if (edit.origin) {
    origin = *edit.origin;
  } else {
    const domain::MaybeOwnedScene drawn = session_.document().drawn(*scene, domain::Overrides{});
    // An empty list would leave the united box unset, and the centre below reads it without a
    // further test.
    if (edit.nodes.empty()) return Reply::refused(kScaleNeedsHandles);
    std::optional<domain::Bounds> united;
    for (const domain::NodeId& handle : edit.nodes) {
      const std::optional<domain::Bounds> box = scalable_bounds(*drawn, handle);
      // One node without bounds refuses the whole request, and nothing has been changed at this
      // point.
      if (!box) return refuse(kNoScalableBounds, handle);
      // The first box is taken whole and later ones widen it. Boxes from (0, 0) to (10, 10) and
      // from (20, -5) to (30, 5) unite to (0, -5) to (30, 10), whose centre is (15, 2.5).
      united = united ? domain::Bounds{std::min(united->min_x, box->min_x), std::min(united->min_y, box->min_y),
                                       std::max(united->max_x, box->max_x), std::max(united->max_y, box->max_y)}
                      : *box;
    }
    origin = {(united->min_x + united->max_x) * 0.5F, (united->min_y + united->max_y) * 0.5F};
  }
  auto built =
      scale_nodes_command(session_.document(), scene->id(), edit.nodes, edit.factor_x, edit.factor_y, origin);
  // The builder answers either a refusal or a command; returning the refusal here is what lets the
  // std::get below succeed.
  if (auto* refused = std::get_if<Reply>(&built)) return std::move(*refused);
  auto done = document_.apply_command(std::move(std::get<cmd::Command>(built)));
  if (!done) return Reply::refused(done.error().message());
  return Reply{Reply::Batched{edit.nodes}};
}

// ------------------------------------------------------- concealed nodes

void EditVerbs::forget_concealed_nodes(const domain::SceneId& scene_id) {
  const domain::Scene* scene = session_.document().scene(scene_id);
  if (scene == nullptr) return;
  // A chain of parents without a cycle cannot hold more nodes than the scene does, so this many
  // steps are enough to reach the root.
  const std::size_t bound = scene->nodes().size();
  // Bounded, so that a parent cycle only validation would see cannot hang.
  const auto concealed = [&](const domain::NodeId& id) {
    domain::NodeId at = id;
    for (std::size_t step = 0; step <= bound; ++step) {
      // The root ends the walk before its own flags are read, so a hidden or locked root does not
      // conceal its descendants, and the root itself never counts as concealed.
      if (at == scene->root()) return false;
      const domain::Node* node = scene->node(at);
      // One hidden or locked node anywhere on the way up is enough. A node that no longer exists,
      // or a chain that ends before the root, counts as concealed too, so stale ids are dropped as
      // well.
      if (node == nullptr || !node->visible || node->locked || !node->parent) return true;
      at = *node->parent;
    }
    // Reached only when the steps ran out without meeting the root, as in a parent cycle.
    return true;
  };
  std::vector<domain::NodeId> kept;
  for (const domain::NodeId& id : session_.selection()) {
    if (!concealed(id)) kept.push_back(id);
  }
  // The order of the selection is kept, so the lists differ only if an entry was dropped, and an
  // unaffected selection is not set again.
  if (kept != session_.selection()) selection_.set_selection(std::move(kept));
  if (canvas_.hover.hover() && concealed(canvas_.hover.hover()->node)) canvas_.hover.forget_hover();
  if (canvas_.entered_container && concealed(*canvas_.entered_container)) {
    // The container is a reference to state kept elsewhere, which leaving it may reset, so the id
    // is copied before the call.
    const domain::NodeId entered = *canvas_.entered_container;
    selection_.leave_entered(entered);
  }
}

// ----------------------------------------------------------- node report

protocol::Reply EditVerbs::describe_node_reply(const domain::SceneId& scene, const domain::NodeId& node) const {
  // Looked up again by id because this runs after a command, when an earlier scene pointer may no
  // longer hold.
  const domain::Scene* stored = session_.document().scene(scene);
  if (stored == nullptr) return Reply::refused(edit_texts::kNoScene);
  const domain::MaybeOwnedScene drawn = session_.document().drawn(*stored, domain::Overrides{});
  // The description draws on both the stored scene and its drawn form, while the depth is counted
  // in the stored one. An empty view is answered as an unknown node.
  std::optional<protocol::NodeView> view = describe_node(session_.document(), *stored, *drawn, node, node_depth(*stored, node));
  if (!view) return refuse(edit_texts::kNoNode, node);
  protocol::Event::Node event{base::Shared<protocol::NodeView>(std::move(*view))};
  return Reply{Reply::State{{protocol::Event{std::move(event)}}}};
}

}  // namespace florn::renderer::window
