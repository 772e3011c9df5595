#pragma once
// What the command runner reaches (input/command_targets.hpp), answered
// from the window's areas: each class below answers one part from the
// areas that hold it. `EditorWindow::Areas` owns one of each beside the
// runner.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "editor/agent/comment_threads.hpp"
#include "editor/agent/text_entry_desk.hpp"
#include "editor/control/control_desk.hpp"
#include "editor/documents/document_road.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/command_targets.hpp"
#include "editor/input/create_drag.hpp"
#include "editor/input/gizmo_drag.hpp"
#include "editor/input/widget_input.hpp"
#include "editor/panels/agent_desk_state.hpp"
#include "editor/panels/omnibar_field.hpp"
#include "platform/window/window_furniture.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {

// The pointer's state and the gizmo mode the canvas input keeps, the
// window's size, orbit camera and meshes, and the document's and the
// gizmo's reset for a newly open scene.
class WindowCommandView final : public CommandView {
 public:
  WindowCommandView(PointerState& pointer, GizmoMode& gizmo_mode, const shell::PhysicalSize& window_size,
                    std::optional<camera::Camera3d>& orbit, const import::ImportedMeshes& meshes,
                    DocumentRoad& document, GizmoDrag& gizmo)
      : pointer_(pointer),
        gizmo_mode_(gizmo_mode),
        window_size_(window_size),
        orbit_(orbit),
        meshes_(meshes),
        document_(document),
        gizmo_(gizmo) {}

  [[nodiscard]] CursorPosition cursor() const override { return pointer_.cursor; }
  [[nodiscard]] shell::Modifiers modifiers() const override { return pointer_.modifiers; }
  void set_modifiers(shell::Modifiers modifiers) override { pointer_.modifiers = modifiers; }
  [[nodiscard]] shell::PhysicalSize window_size() const override { return window_size_; }
  [[nodiscard]] bool left_panel_shown() const override { return pointer_.left_panel_shown; }
  [[nodiscard]] GizmoMode gizmo_mode() const override { return gizmo_mode_; }
  void set_gizmo_mode(GizmoMode mode) override { gizmo_mode_ = mode; }
  [[nodiscard]] std::optional<camera::Camera3d> orbit() const override { return orbit_; }
  void aim_orbit(base::Vec3 target, float distance) override {
    if (!orbit_) return;
    orbit_->target = target;
    orbit_->distance = distance;
  }
  [[nodiscard]] const import::ImportedMeshes& imported_meshes() const override { return meshes_; }
  void reset_for_scene() override {
    document_.reset_interaction_state();
    gizmo_.reset_orbit();
  }

 private:
  PointerState& pointer_;
  GizmoMode& gizmo_mode_;
  const shell::PhysicalSize& window_size_;
  std::optional<camera::Camera3d>& orbit_;
  const import::ImportedMeshes& meshes_;
  DocumentRoad& document_;
  GizmoDrag& gizmo_;
};

// Native text entry, the prompt field and its caret, the comment reply
// field (with the widgets' clipboard), the control desk's key replies and
// the native window.
class WindowCommandKeyboard final : public CommandKeyboard {
 public:
  WindowCommandKeyboard(TextEntryDesk& text_entry, AgentComposer& composer, OmnibarInput& omnibar,
                        CommentThreads& comments, WidgetInput& widgets, ControlDesk& control,
                        std::optional<Instant>& caret_blink_epoch, const std::shared_ptr<shell::Window>& native_window)
      : text_entry_(text_entry),
        composer_(composer),
        omnibar_(omnibar),
        comments_(comments),
        widgets_(widgets),
        control_(control),
        caret_blink_epoch_(caret_blink_epoch),
        native_window_(native_window) {}

  void end_text_entry() override { text_entry_.end(); }
  [[nodiscard]] bool text_entry_open() const override { return text_entry_.entry() != nullptr; }
  [[nodiscard]] bool text_entry_fits() const override { return text_entry_.fits(); }
  bool text_entry_key(const shell::events::KeyboardInput& key) override { return text_entry_.key(key); }

  [[nodiscard]] bool omnibar_focused() const override { return composer_.omnibar_focus; }
  void set_omnibar_focus(bool focused) override { composer_.omnibar_focus = focused; }
  protocol::Reply omnibar_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                              shell::Modifiers modifiers) override {
    return omnibar_.key(key, text, modifiers);
  }
  [[nodiscard]] bool comment_reply_focused() const override {
    return comments_.replies().focused && comments_.replies().target.has_value();
  }
  protocol::Reply comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                    shell::Modifiers modifiers) override {
    return comments_.comment_reply_key(key, text, modifiers, widgets_.clipboard().get());
  }

  void set_native_keyboard(bool held) override { composer_.native_keyboard = held; }
  void set_caret_blink_epoch(std::optional<Instant> epoch) override { caret_blink_epoch_ = epoch; }
  [[nodiscard]] std::optional<std::string> focus_canvas_view() override {
    if (!native_window_) return std::nullopt;
    if (auto focused = platform::focus_content_view(*native_window_); !focused) return focused.error().message();
    return std::nullopt;
  }
  [[nodiscard]] protocol::Reply catch_key_reply(const std::function<void()>& route) override {
    return control_.catch_key_reply(route);
  }

 private:
  TextEntryDesk& text_entry_;
  AgentComposer& composer_;
  OmnibarInput& omnibar_;
  CommentThreads& comments_;
  WidgetInput& widgets_;
  ControlDesk& control_;
  std::optional<Instant>& caret_blink_epoch_;
  const std::shared_ptr<shell::Window>& native_window_;
};

// The canvas tools, the window's tool and the pointer's Space.
class WindowCommandTools final : public CommandTools {
 public:
  WindowCommandTools(CanvasTools& tools, protocol::Tool& tool, bool& space_held)
      : tools_(tools), tool_(tool), space_held_(space_held) {}

  [[nodiscard]] protocol::Tool tool() const override { return tool_; }
  void set_tool(protocol::Tool tool) override { tool_ = tool; }

  [[nodiscard]] bool path_editing() const override { return tools_.path_edit().session().has_value(); }
  [[nodiscard]] std::size_t path_points_selected() const override {
    return tools_.path_edit().session() ? tools_.path_edit().session()->selected.size() : 0;
  }
  void settle_path_edit() override { tools_.path_edit().settle(); }
  bool enter_path_edit(const domain::NodeId& node) override { return tools_.path_edit().enter(node); }
  void end_path_edit(bool cancel) override { tools_.path_edit().end(cancel); }
  [[nodiscard]] std::optional<std::string> remove_selected_points() override {
    auto removed = tools_.path_edit().remove_selected_points();
    if (!removed) return removed.error().message();
    return std::nullopt;
  }

  [[nodiscard]] bool mesh_point_editing() const override { return tools_.mesh_point().edit().on(); }
  void abandon_mesh_point_drag() override {
    if (tools_.mesh_point().active()) tools_.mesh_point().finish_gesture(true);
  }
  void leave_mesh_point_edit() override {
    abandon_mesh_point_drag();
    tools_.mesh_point().edit() = path_edit::MeshPointEdit{};
  }

  void cancel_create() override { tools_.create().cancel(); }
  [[nodiscard]] bool pen_in_progress() const override { return tools_.create().pen_in_progress(); }
  void finish_pen() override { tools_.create().finish_pen(false); }

  [[nodiscard]] bool transform_active() const override { return tools_.transform().active(); }
  void cancel_transform() override { tools_.transform().cancel(); }
  [[nodiscard]] bool marquee_active() const override { return tools_.marquee().active(); }
  void cancel_marquee() override { tools_.marquee().cancel(); }
  void drop_marquee() override { tools_.marquee().drop(); }

  void set_space_held(bool held) override { space_held_ = held; }
  void end_space_pan() override { (void)tools_.pan().end_space(); }
  void stop_pan(bool keep_middle) override { tools_.pan().stop(keep_middle); }

  void expect_repeat_click(base::Vec2 position, std::optional<Instant> at) override {
    tools_.expect_repeat_click(position, at);
  }
  void forget_repeat_click() override { tools_.forget_repeat_click(); }

 private:
  CanvasTools& tools_;
  protocol::Tool& tool_;
  bool& space_held_;
};

}  // namespace florn::renderer::window
