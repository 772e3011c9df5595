// The window's side of layer reorder and of path and mesh-gradient point
// editing: the rules live in reorder/ and path_edit/; here they are served
// the window's document, selection, gesture, view and control path.

#include <functional>
#include <utility>
#include <vector>

#include <spdlog/spdlog.h>

#include "domain/geometry/path.hpp"
#include "domain/geometry/path_edit.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/editor_window.hpp"
#include "editor/reorder/reorder.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {

// ---------------------------------------------------------------- reorder

void EditorWindow::reorder_selection(std::uint8_t direction) {
  if (direction > 3) return;
  // Reorder does nothing while a gesture is open, while playback runs or when no scene is open.
  // The last test is also what makes the dereference of open_scene() on the next line valid.
  if (session_.gesture() || screens_.playback().running || !session_.open_scene()) return;
  const domain::Scene* scene = session_.document().scene(*session_.open_scene());
  if (scene == nullptr) return;
  // The cast relies on the range test at the top: 0 to 3 reach it, 4 and above have already
  // returned. The moves are all worked out from the scene as it stands before the first of them is
  // applied.
  std::vector<domain::command::Command> moves =
      reorder::reorder_moves(*scene, session_.selection(), static_cast<reorder::Direction>(direction));
  // A selection that has nowhere to go yields no moves. Returning here keeps an empty batch from
  // reaching apply_command, so no undo step is added.
  if (moves.empty()) return;
  // apply_command refreshes what derives from the document on success.
  auto applied = apply_command(domain::command::Batch(std::move(moves)));
  // The method returns nothing, so a refused batch shows only in this log line.
  if (!applied) spdlog::warn("selection reorder refused error={}", applied.error().message());
}

// -------------------------------------------------------- the window side

namespace {

// The window as both editing hosts. Short-lived: made for one operation.
class WindowEditingHost final : public path_edit::PathEditHost, public path_edit::MeshEditHost {
 public:
  // The reference members bind to the window's own state, so a write through them, such as
  // resetting the session or changing the tool, takes effect in the window at once. The pointer,
  // option and scale are copies taken when the host is made, which is why a host must not be kept
  // from one input event to the next. The fields are filled by position, so their order must match
  // the list in FLORN_EDITING_HOST.
  struct Access {
    EditorWindow& window;
    std::optional<path_edit::PathEditSession>& session;
    path_edit::MeshPointEdit& mesh;
    DocumentSession& document_session;
    protocol::Tool& tool;
    const camera::Camera2d& camera;
    base::Vec2 pointer;
    bool option;
    double scale;
    // A point snapped among the children of a parent, one node left out.
    std::function<std::optional<selection::snap::SnapResult>(base::Vec2, const domain::NodeId&,
                                                             const domain::NodeId&)>
        snap;
  };
  explicit WindowEditingHost(Access access) : a_(access) {}

  // ------------------------------------------------------------- shared
  const domain::Document& document() const override { return a_.window.document(); }
  std::optional<domain::SceneId> open_scene() const override { return a_.window.open_scene(); }
  std::vector<domain::NodeId> selected_node_ids() const override { return a_.document_session.selection(); }
  // The transform comes from the hit found for the node in the drawn scene, not from walking up
  // its parents here. No open scene, or no hit for the node, gives nullopt.
  std::optional<base::Affine2> world_transform(const domain::NodeId& node) const override {
    const domain::Scene* scene = open_scene() ? document().scene(*open_scene()) : nullptr;
    if (scene == nullptr) return std::nullopt;
    // Keep this as a named local: the lookup below reads through it, and the result is copied out
    // before it goes.
    const domain::MaybeOwnedScene drawn = document().drawn(*scene, domain::Overrides{});
    const std::optional<hit::Hit> found = hit::hit_for(*drawn, node);
    if (!found) return std::nullopt;
    return found->transform;
  }
  // Combines the copied pointer with the live camera, so a pan or zoom made during the operation
  // changes the answer.
  base::Vec2 pointer_scene_position() const override { return a_.camera.screen_to_scene(a_.pointer); }
  void request_redraw() override { a_.window.request_redraw(); }

  // ------------------------------------------------------- path editing
  std::optional<path_edit::PathEditSession>& path_edit_session() override { return a_.session; }
  bool gesture_open() const override { return a_.window.gesture().has_value(); }
  // Turns a length in points into scene units, so a tolerance keeps its size on screen at any
  // zoom. With a scale of 2 and a zoom of 4, one point covers 0.5 scene units.
  float scene_units_per_point() const override {
    return static_cast<float>(a_.scale) / a_.camera.zoom;
  }
  bool option_held() const override { return a_.option; }
  // Passes the command to the window and reduces its error to the message text, the only part this
  // interface carries.
  base::Result<void, std::string> apply_command(domain::command::Command command) override {
    auto applied = a_.window.apply_command(std::move(command));
    if (!applied) return std::unexpected(applied.error().message());
    return {};
  }
  // `apply_command` has already refreshed the window; the session is kept
  // in step with the new document here.
  void document_changed() override { path_edit::settle_path_edit(*this); }
  void apply_point_kind(const domain::NodeId& node, path_edit::PointRef point, bool smooth) override {
    // The protocol edit "set_point_kind", done here as one undo step.
    const domain::Scene* scene = open_scene() ? document().scene(*open_scene()) : nullptr;
    // Each lookup hands a null on to the next, so the one test of `path` below covers no open
    // scene, an unknown node and a node that is not a path.
    const domain::Node* found = scene != nullptr ? scene->node(node) : nullptr;
    const domain::Path* path = found != nullptr ? found->data.get_if<domain::Path>() : nullptr;
    if (path == nullptr) return;
    // The result is a new set of subpaths; the document changes only through the command that
    // follows. When the change is refused, no command is sent and the history stays as it was.
    auto changed = domain::path_edit::set_point_kind(path->subpaths, point.subpath, point.point, smooth);
    if (!changed) return;
    (void)a_.window.apply_command(domain::command::SetPathGeometry{scene->id(), node, std::move(*changed)});
  }
  // Committing goes through the window's control path as a CommitGesture request, and the reply is
  // dropped. Abandoning, below, calls the window directly.
  void commit_gesture() override { (void)a_.window.control(gesture_request(protocol::Command::CommitGesture{})); }
  void abandon_gesture() override { a_.window.abandon_gesture(); }
  std::optional<selection::snap::SnapResult> snap_point(base::Vec2 point, const domain::NodeId& parent,
                                                        const domain::NodeId& node) override {
    // Calling an empty std::function throws, so an unset one is answered here as "no snap".
    return a_.snap ? a_.snap(point, parent, node) : std::nullopt;
  }
  void select_tool() override { a_.tool = protocol::Tool::Select; }
  // A node that is not in the open scene leaves `next` empty, so the call then clears the
  // selection instead of keeping the old one.
  void select_only(const domain::NodeId& node) override {
    const domain::Scene* scene = open_scene() ? document().scene(*open_scene()) : nullptr;
    std::vector<domain::NodeId> next;
    if (scene != nullptr && scene->node(node) != nullptr) next.push_back(node);
    // An unchanged selection returns before anything is replaced or settled.
    if (next == a_.document_session.selection()) return;
    a_.document_session.put_selection(std::move(next));
    // Settling comes after the selection is replaced, so that the session is checked against the
    // new one.
    path_edit::settle_path_edit(*this);
  }
  // The host keeps no click state, so there is nothing to forget.
  void forget_last_click() override {}

  // ------------------------------------------------- mesh-gradient edits
  path_edit::MeshPointEdit& mesh_point_edit() override { return a_.mesh; }
  // Reads the paints from the drawn scene and returns a copy, which stays valid after `drawn` is
  // gone. A node without the list asked for gives nullopt, which differs from an empty list of
  // paints.
  std::optional<std::vector<domain::Paint>> node_paints(const domain::NodeId& node, path_edit::MeshPaintList list,
                                                        std::uint64_t stroke_index) const override {
    const domain::Scene* scene = open_scene() ? document().scene(*open_scene()) : nullptr;
    if (scene == nullptr) return std::nullopt;
    const domain::MaybeOwnedScene drawn = document().drawn(*scene, domain::Overrides{});
    const domain::Node* found = drawn->node(node);
    if (found == nullptr) return std::nullopt;
    return std::visit(
        [&](const auto& payload) -> std::optional<std::vector<domain::Paint>> {
          // The visitor is compiled for every payload kind. The `requires` tests drop the member
          // access for kinds that have no fill or no strokes, which would not compile otherwise.
          if constexpr (requires { payload.fill; }) {
            if (list == path_edit::MeshPaintList::Fills) return payload.fill;
          }
          if constexpr (requires { payload.strokes; }) {
            // An index past the end falls through to nullopt: with two strokes, 0 and 1 are found
            // and 2 is not.
            if (list == path_edit::MeshPaintList::Strokes && stroke_index < payload.strokes.size()) {
              return payload.strokes[stroke_index].paints;
            }
          }
          return std::nullopt;
        },
        found->data.kind);
  }
  // Turns the layout's origin and size into two corners: an origin of (10, 20) with a size of 30
  // by 40 gives the bounds 10, 20, 40, 60. A node the layout has no frame for gives nullopt.
  std::optional<domain::Bounds> resolved_box(const domain::NodeId& node) const override {
    const domain::Scene* scene = open_scene() ? document().scene(*open_scene()) : nullptr;
    if (scene == nullptr) return std::nullopt;
    const domain::MaybeOwnedScene drawn = document().drawn(*scene, domain::Overrides{});
    const std::optional<domain::layout::ResolvedFrame> frame = layout::of(*drawn)->get(node);
    if (!frame) return std::nullopt;
    return domain::Bounds{frame->origin.x, frame->origin.y, frame->origin.x + frame->width,
                          frame->origin.y + frame->height};
  }
  // The reply is dropped, so a caller cannot tell from here whether the command was refused.
  void send(protocol::Command command) override { (void)a_.window.control(protocol::Request{std::move(command)}); }
  // The press is released as cancelled while the session still exists; only then is the session
  // cleared.
  void end_path_edit() override {
    path_edit::release_pointer_press(*this, true);
    a_.session.reset();
  }

 private:
  static protocol::Request gesture_request(protocol::Command command) {
    return protocol::Request{std::move(command)};
  }

  Access a_;
};

}  // namespace

// Declares a local `host` wired to this window, so it can be used only inside EditorWindow's
// member functions, once per scope. The snap function treats the point as a box of no size: (5, 7)
// becomes the bounds 5, 7, 5, 7. It captures `this`, and the host is gone when the calling method
// returns.
#define FLORN_EDITING_HOST                                                                                           \
  WindowEditingHost host(WindowEditingHost::Access{                                                                  \
      *this, path_edit_session(), mesh_point_edit(), session_, tool_, camera_, pointer_position_, option_held_,        \
      scale_factor_,                                                                                                 \
      [this](base::Vec2 snap_p, const domain::NodeId& snap_parent,                                                   \
             const domain::NodeId& snap_node) -> std::optional<selection::snap::SnapResult> {                        \
        const domain::Scene* snap_scene =                                                                            \
            session_.open_scene() ? session_.document().scene(*session_.open_scene()) : nullptr;                     \
        if (snap_scene == nullptr) return std::nullopt;                                                              \
        const domain::MaybeOwnedScene snap_drawn = session_.document().drawn(*snap_scene, domain::Overrides{});      \
        return snap_moving(snap_targets(*snap_drawn, snap_parent, {snap_node}),                                      \
                           domain::Bounds{snap_p.x, snap_p.y, snap_p.x, snap_p.y}, snap_settings());                 \
      }})

// ------------------------------------------------------ path point editing

std::optional<path_edit::PathEditTarget> EditorWindow::path_edit_target() {
  FLORN_EDITING_HOST;
  // Keep the path_edit:: prefix here and in the methods below. Without it, a name shared with a
  // member would find that member, which does not take a host.
  return path_edit::path_edit_target(host);
}

bool EditorWindow::enter_path_edit(const domain::NodeId& node) {
  FLORN_EDITING_HOST;
  return path_edit::enter_path_edit(host, node);
}

void EditorWindow::settle_path_edit() {
  FLORN_EDITING_HOST;
  path_edit::settle_path_edit(host);
}

void EditorWindow::drag_path_edit() {
  FLORN_EDITING_HOST;
  path_edit::drag_path_edit(host);
}

// `cancel` is handed on unchanged; the host's own end_path_edit makes the same call with true.
void EditorWindow::release_pointer_press(bool cancel) {
  FLORN_EDITING_HOST;
  path_edit::release_pointer_press(host, cancel);
}

// The outcome goes back to the caller, unlike in reorder_selection, which only logs a refusal.
path_edit::PathEditOutcome EditorWindow::apply_path_edit(std::vector<domain::Subpath> subpaths) {
  FLORN_EDITING_HOST;
  return path_edit::apply_path_edit(host, std::move(subpaths));
}

path_edit::PathEditOutcome EditorWindow::remove_selected_points() {
  FLORN_EDITING_HOST;
  return path_edit::remove_selected_points(host);
}

// -------------------------------------------- mesh-gradient point editing

std::optional<path_edit::MeshEditTarget> EditorWindow::mesh_edit_target() {
  FLORN_EDITING_HOST;
  return path_edit::mesh_edit_target(host);
}

// The three values together name one paint. The host's node_paints reads stroke_index only for the
// Strokes list and ignores it for Fills.
void EditorWindow::begin_mesh_point_edit(path_edit::MeshPaintList list, std::uint64_t stroke_index,
                                         std::uint64_t paint_index) {
  FLORN_EDITING_HOST;
  path_edit::begin_mesh_point_edit(host, list, stroke_index, paint_index);
}

void EditorWindow::tool_drag_mesh_point() {
  FLORN_EDITING_HOST;
  path_edit::drag_mesh_point(host);
}

void EditorWindow::finish_mesh_point_gesture(bool abort) {
  FLORN_EDITING_HOST;
  path_edit::finish_mesh_point_gesture(host, abort);
}

#undef FLORN_EDITING_HOST

}  // namespace florn::renderer::window
