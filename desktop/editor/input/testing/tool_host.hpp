#pragma once
// The canvas tools without a window: a real document session over a page
// of three frames (and the nodes a test adds), the view and the chosen tool,
// and a small host that takes the tools' changes down the session's road (a
// preview inside an open gesture, else one history step), records the edits
// and commands they send on and counts the steps, commits and refreshes.

#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "editor/documents/protocol_edits.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/selection_operations.hpp"
#include "editor/panels/picker_sync.hpp"
#include "editor/testing/context_fixture.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "editor/window_tool_wiring.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {

// The page the tools work on: frames A (100, 100)–(200, 200), B (150, 150)–
// (250, 250) and C (400, 100)–(450, 150), then the nodes a test adds.
struct ToolPage {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId a, b, c;
  std::vector<domain::NodeId> added;
};

inline ToolPage tool_page_with(std::vector<domain::Node> added) {
  ToolPage page;
  scene_draw::testing::SceneFixture fixture;
  page.a = fixture.add(scene_draw::testing::at(scene_draw::testing::frame(100, 100), 100, 100));
  page.b = fixture.add(scene_draw::testing::at(scene_draw::testing::frame(100, 100), 150, 150));
  page.c = fixture.add(scene_draw::testing::at(scene_draw::testing::frame(50, 50), 400, 100));
  for (domain::Node& node : added) page.added.push_back(fixture.add(std::move(node)));
  page.scene = fixture.scene.id();
  page.document.add_scene(fixture.scene);
  return page;
}

// The window as the tools see it. At zoom 1 with the view centred on
// (400, 300) of an 800 × 600 viewport, scene points and pixels coincide.
class ToolHost : public ControlRequests,
                   public CommandExecutor,
                   public TextTyping,
                   public ProtocolEdits,
                   public ImagePlacing,
                   public PickerSync,
                   public ToolEdits,
                   public DocumentEditsStub {
 public:
  explicit ToolHost(std::vector<domain::Node> added = {}) : ToolHost(tool_page_with(std::move(added))) {}
  explicit ToolHost(ToolPage page)
      : scene(page.scene), a(page.a), b(page.b), c(page.c), added(page.added), editor(std::move(page.document)) {
    editor.camera = camera::Camera2d{{400, 300}, {800, 600}, 1.0F};
    editor.session.put_open_scene(scene);
  }

  [[nodiscard]] ToolContext tool_context() {
    return ToolContext{editor.context, surroundings, *this, selection_operations, gizmo, *this, *this};
  }
  [[nodiscard]] DocumentSession& session() { return editor.session; }
  [[nodiscard]] const domain::Document& document() const { return editor.session.document(); }
  [[nodiscard]] const std::vector<domain::NodeId>& selection() const { return editor.session.selection(); }
  void select(std::vector<domain::NodeId> nodes) { editor.session.put_selection(std::move(nodes)); }
  [[nodiscard]] bool gesture() const { return editor.session.gesture().has_value(); }
  [[nodiscard]] camera::Camera2d& camera() { return editor.camera; }
  [[nodiscard]] std::size_t history_steps() const { return editor.session.history().undo_entries().size(); }

  // The selection's refreshes: nothing holds the document.
  [[nodiscard]] SessionLocks session_locks() const override { return {}; }

  [[nodiscard]] std::expected<void, MutationError> apply_command(domain::command::Command command) override {
    ++steps;
    auto applied = editor.session.apply_command(std::move(command), SessionLocks{});
    if (!applied) return std::unexpected(applied.error());
    return {};
  }
  [[nodiscard]] std::expected<void, MutationError> begin_gesture() override {
    return editor.session.begin_gesture(SessionLocks{});
  }
  [[nodiscard]] std::expected<void, MutationError> commit_gesture() override {
    DocumentChange change;
    auto committed = editor.session.commit_gesture(change);
    if (committed) ++commits;
    return committed;
  }
  void abandon_gesture() override {
    if (!gesture()) return;
    DocumentChange change;
    (void)editor.session.abort_gesture(change);
  }
  [[nodiscard]] std::expected<void, MutationError> restart_gesture_previews() override {
    DocumentChange change;
    return editor.session.restart_gesture_previews(change);
  }
  void document_changed() override { ++refreshes; }
  void sync_colour_picker() override {}
  // The gesture commands, the choice of a tool and a paint of the selected
  // frame's fills; nothing else comes.
  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override {
    const auto* asked = std::get_if<protocol::Command>(&request.value);
    if (asked == nullptr) {
      ADD_FAILURE() << "a request that is no command";
      return protocol::Reply{protocol::Reply::Ok{}};
    }
    const protocol::Command& command = *asked;
    if (std::holds_alternative<protocol::Command::BeginGesture>(command.value)) {
      if (!begin_gesture()) return protocol::Reply::refused("a gesture is open");
    } else if (std::holds_alternative<protocol::Command::CommitGesture>(command.value)) {
      if (!gesture()) return protocol::Reply::refused("no gesture is open");
      (void)commit_gesture();
    } else if (std::holds_alternative<protocol::Command::AbortGesture>(command.value)) {
      abandon_gesture();
    } else if (const auto* chosen = std::get_if<protocol::Command::SelectTool>(&command.value)) {
      tool = chosen->tool;
    } else if (const auto* paint = std::get_if<protocol::Command::SelectionPaint>(&command.value)) {
      EXPECT_EQ(paint->target, -1) << "only fills are edited here";
      const domain::Node* node = document().scene(scene)->node(selection().front());
      std::vector<domain::Paint> fill = node->data.get_if<domain::Frame>()->fill;
      fill.at(paint->index) = paint->paint;
      if (!apply_command(domain::command::SetFill{scene, node->id, std::move(fill)})) {
        return protocol::Reply::refused("not painted");
      }
    } else {
      ADD_FAILURE() << "an unexpected command";
    }
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void execute_command(protocol::Command command) override { (void)control(protocol::Request{std::move(command)}); }
  // A new node of any kind stands as a frame of the box asked for (a path
  // as one holding its subpaths, a text as a text of the size asked for);
  // the reply names it.
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    edits.push_back(edit);
    if (edit_refusal) return protocol::Reply::refused(*edit_refusal);
    domain::Node node = scene_draw::testing::frame(1, 1);
    if (const auto* shape = std::get_if<protocol::Edit::NewShape>(&edit.value)) {
      node = scene_draw::testing::at(scene_draw::testing::frame(shape->width, shape->height), shape->x, shape->y);
    } else if (const auto* path = std::get_if<protocol::Edit::NewPath>(&edit.value)) {
      domain::Path payload;
      payload.subpaths = path->subpaths;
      node = scene_draw::testing::at(scene_draw::new_node_owned_name("Path", domain::NodeData{payload}), path->x, path->y);
    } else if (const auto* frame = std::get_if<protocol::Edit::NewFrame>(&edit.value)) {
      node = scene_draw::testing::at(scene_draw::testing::frame(frame->width, frame->height), frame->x, frame->y);
    } else if (const auto* text = std::get_if<protocol::Edit::NewText>(&edit.value)) {
      node = scene_draw::testing::at(scene_draw::testing::text(text->text, text->size), text->x, text->y);
    } else if (std::holds_alternative<protocol::Edit::TextStyle>(edit.value) ||
               std::holds_alternative<protocol::Edit::Resize>(edit.value)) {
      // A text's box: recorded only (the edit verbs apply it).
      return protocol::Reply{protocol::Reply::Ok{}};
    } else {
      ADD_FAILURE() << "an unexpected edit";
      return std::nullopt;
    }
    const domain::NodeId id = node.id;
    const domain::NodeId root = document().scene(scene)->root();
    const std::uint64_t on_top = std::numeric_limits<std::uint64_t>::max();
    auto inserted = apply_command(domain::command::InsertNode{scene, root, on_top, std::move(node)});
    if (!inserted) return protocol::Reply::refused("not inserted");
    return protocol::Reply{protocol::Reply::Batched{{id}}};
  }
  void reorder_selection(std::uint8_t) override { ADD_FAILURE() << "the tools reorder no layers"; }
  [[nodiscard]] bool image_waiting() const override { return false; }
  void place_image(const domain::SceneId&, base::Vec2 point) override { images_placed.push_back(point); }
  // The text being typed into.
  void begin(const domain::NodeId& node) override { typed_into.push_back(node); }
  [[nodiscard]] std::optional<TypedText> typed_text() const override { return typed; }
  void place_caret(bool extend, base::Vec2 local) override { carets.push_back({extend, local}); }
  void end() override {
    ++entries_ended;
    typed.reset();
  }

  [[nodiscard]] base::Vec3 place(const domain::NodeId& node) const {
    return document().scene(scene)->node(node)->transform.translation;
  }
  [[nodiscard]] std::size_t node_count() const { return document().scene(scene)->nodes().size(); }

  domain::SceneId scene;
  domain::NodeId a, b, c;
  std::vector<domain::NodeId> added;
  ContextFixture editor;
  PendingJobs work;
  protocol::Tool tool = protocol::Tool::Select;
  int commits = 0;
  std::vector<protocol::Edit> edits;
  // When set, every edit is refused with this text (after it is recorded).
  std::optional<std::string> edit_refusal;
  std::vector<domain::NodeId> typed_into;
  std::vector<base::Vec2> images_placed;
  std::optional<TypedText> typed;
  std::vector<std::pair<bool, base::Vec2>> carets;  // each: extending, where
  int entries_ended = 0;
  int steps = 0;
  int refreshes = 0;
  // The selection and the 3D side as the window has them; the page is 2D,
  // so no orbit camera.
  import::ImportedMeshes meshes;
  // No transform drag is asked about.
  SelectionOperations selection_operations{editor.context, meshes, *this, *this, [] { return false; }};
  SceneNavigation navigation{editor.context, selection_operations, *this};
  // The tool chosen, the pending save, the placement and the navigation
  // as the window answers them to the tools.
  WindowToolSurroundings surroundings{tool, work, *this, navigation};
  std::optional<camera::Camera3d> orbit;
  // The gizmo's mode and drag as the canvas road keeps them.
  struct Gizmo final : GizmoState {
    [[nodiscard]] GizmoMode gizmo_mode() const override { return mode; }
    void set_gizmo_mode(GizmoMode to) override { mode = to; }
    [[nodiscard]] const bool& gizmo_drag() const override { return dragging; }
    void set_gizmo_drag(bool to) override { dragging = to; }
    GizmoMode mode = GizmoMode::Translate;
    bool dragging = false;
  } gizmo_state;
  std::unique_ptr<Gpu> gpu;
  GizmoDrag gizmo{editor.context, work, orbit, selection_operations, gizmo_state, meshes, gpu};
};

}  // namespace florn::renderer::window
