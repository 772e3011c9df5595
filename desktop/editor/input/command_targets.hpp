#pragma once
// What the command runner (command_runner.hpp) reaches, grouped by the part
// each plays for the commands and keys. The window's wiring answers each
// from the areas that hold it (window_command_wiring.hpp).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "domain/scene/ids.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/pointer_state.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::import {
class ImportedMeshes;
}

namespace florn::renderer::window {

// The view the commands read and move: the pointer over the window and its
// modifiers, the window's size and left panel, the open 3D scene's orbit
// camera, its meshes and the gizmo's mode.
class CommandView {
 public:
  [[nodiscard]] virtual CursorPosition cursor() const = 0;
  [[nodiscard]] virtual shell::Modifiers modifiers() const = 0;
  virtual void set_modifiers(shell::Modifiers modifiers) = 0;
  [[nodiscard]] virtual shell::PhysicalSize window_size() const = 0;
  [[nodiscard]] virtual bool left_panel_shown() const = 0;
  [[nodiscard]] virtual GizmoMode gizmo_mode() const = 0;
  virtual void set_gizmo_mode(GizmoMode mode) = 0;
  // The orbit camera of the open 3D scene; none without one.
  [[nodiscard]] virtual std::optional<camera::Camera3d> orbit() const = 0;
  // The orbit camera looks at `target` from `distance`.
  virtual void aim_orbit(base::Vec3 target, float distance) = 0;
  [[nodiscard]] virtual const import::ImportedMeshes& imported_meshes() const = 0;
  // A newly open scene: the selection, drags, caret, scene navigation and
  // text entry are reset and the orbit camera starts afresh.
  virtual void reset_for_scene() = 0;

 protected:
  ~CommandView() = default;
};

// What takes the keys before the canvas shortcuts (native text entry on
// the canvas, the omnibar's prompt field, an open comment's reply field),
// and where the keyboard goes when the commands move it.
class CommandKeyboard {
 public:
  virtual void end_text_entry() = 0;
  [[nodiscard]] virtual bool text_entry_open() const = 0;
  // The open entry still edits what it began on.
  [[nodiscard]] virtual bool text_entry_fits() const = 0;
  // A key the open entry takes: true when it took it.
  virtual bool text_entry_key(const shell::events::KeyboardInput& key) = 0;

  [[nodiscard]] virtual bool omnibar_focused() const = 0;
  virtual void set_omnibar_focus(bool focused) = 0;
  virtual protocol::Reply omnibar_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                      shell::Modifiers modifiers) = 0;
  // The open comment's reply field has the keyboard.
  [[nodiscard]] virtual bool comment_reply_focused() const = 0;
  virtual protocol::Reply comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& text,
                                            shell::Modifiers modifiers) = 0;

  // A panel's native text entry holds the keyboard, or no longer does.
  virtual void set_native_keyboard(bool held) = 0;
  // When the prompt field's caret started blinking; none stops it.
  virtual void set_caret_blink_epoch(std::optional<Instant> epoch) = 0;
  // The native window's canvas view takes the keyboard back from a panel;
  // the failure's text, if any.
  [[nodiscard]] virtual std::optional<std::string> focus_canvas_view() = 0;
  // The key handling's reply to a key that `route` sends down the window's
  // key road.
  [[nodiscard]] virtual protocol::Reply catch_key_reply(const std::function<void()>& route) = 0;

 protected:
  ~CommandKeyboard() = default;
};

// The canvas tools the commands choose, end and cancel: the tool chosen,
// path and mesh point editing, the creation drag and the pen, the
// transform and marquee drags, the pan and the run of clicks.
class CommandTools {
 public:
  [[nodiscard]] virtual protocol::Tool tool() const = 0;
  virtual void set_tool(protocol::Tool tool) = 0;

  // Path editing: whether a session is open, its selected points.
  [[nodiscard]] virtual bool path_editing() const = 0;
  [[nodiscard]] virtual std::size_t path_points_selected() const = 0;
  // The session follows its path (gone with it, or keeping the points
  // that still exist).
  virtual void settle_path_edit() = 0;
  // Opens the points of `node`; false when it has none to edit.
  virtual bool enter_path_edit(const domain::NodeId& node) = 0;
  virtual void end_path_edit(bool cancel) = 0;
  // The selected points removed as one step; the refusal's text, if any.
  [[nodiscard]] virtual std::optional<std::string> remove_selected_points() = 0;

  // Mesh point editing is on.
  [[nodiscard]] virtual bool mesh_point_editing() const = 0;
  // The mesh point drag that runs, if any, is abandoned.
  virtual void abandon_mesh_point_drag() = 0;
  // Mesh point editing ends (its drag abandoned first).
  virtual void leave_mesh_point_edit() = 0;

  virtual void cancel_create() = 0;
  [[nodiscard]] virtual bool pen_in_progress() const = 0;
  // The pen's open path is finished as it stands.
  virtual void finish_pen() = 0;

  [[nodiscard]] virtual bool transform_active() const = 0;
  virtual void cancel_transform() = 0;
  [[nodiscard]] virtual bool marquee_active() const = 0;
  virtual void cancel_marquee() = 0;
  // The marquee drag is forgotten without selecting.
  virtual void drop_marquee() = 0;

  // Space held for panning, and the pan it began ended.
  virtual void set_space_held(bool held) = 0;
  virtual void end_space_pan() = 0;
  // Any pan stops; `keep_middle` keeps a middle-button pan.
  virtual void stop_pan(bool keep_middle) = 0;

  // The next press at `position` is the second click of a run when `at`
  // is set; `forget_repeat_click` starts the run afresh.
  virtual void expect_repeat_click(base::Vec2 position, std::optional<Instant> at) = 0;
  virtual void forget_repeat_click() = 0;

 protected:
  ~CommandTools() = default;
};

}  // namespace florn::renderer::window
