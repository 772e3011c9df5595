#pragma once
// What the command runner (command_runner.hpp) reaches, grouped by the part
// each plays for the commands and keys. The window's wiring answers each
// from the areas that hold it (window_command_wiring.hpp).

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "application/preferences/theme_choice.hpp"
#include "base/math/vec2.hpp"
#include "base/math/vec3.hpp"
#include "domain/scene/ids.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/pointer_state.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/codec/tool.hpp"
#include "renderer/core/camera/camera_3d.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::import {
class ImportedMeshes;
}

namespace florn::renderer::window {

struct SelectionAction;

// The document and history edits the commands make: undo and redo, edits
// and the layers' order through the history, requests run with a client's
// checks, the inspector's commands and fields, and the style library's
// commands.
class CommandEdits {
 public:
  virtual void undo() = 0;
  virtual void redo() = 0;
  // A canvas drag holds the document.
  [[nodiscard]] virtual bool canvas_drag_in_progress() const = 0;
  // The edit's reply (a refusal among them), or none.
  [[nodiscard]] virtual std::optional<protocol::Reply> apply_edit(protocol::Edit edit) = 0;
  // The selected layers moved among their siblings (0 bring forward, 1
  // send backward, 2 bring to front, 3 send to back).
  virtual void reorder_selection(std::uint8_t direction) = 0;
  // A request run with the checks a client's request meets.
  [[nodiscard]] virtual protocol::Reply control(const protocol::Request& request) = 0;
  // The inspector's selection-wide and component commands, a property and
  // a typed field (X, Y, W, H in that order).
  [[nodiscard]] virtual protocol::Reply inspector_command(const protocol::Command& command) = 0;
  [[nodiscard]] virtual protocol::Reply component_command(const protocol::Command& command) = 0;
  [[nodiscard]] virtual protocol::Reply inspector_edit(protocol::Property property) = 0;
  virtual void edit_field(std::uint8_t index, float value) = 0;
  // A style library command; the library posts its views and status itself.
  [[nodiscard]] virtual protocol::Reply style_command(const protocol::Command& command) = 0;

 protected:
  ~CommandEdits() = default;
};

// The panels and what floats over them as the commands open and close
// them: the left panel, the panels' focus and floating band, the agent's
// thread panel, its menus, model and effort, the colour and font pickers
// and the layer rows.
class CommandPanels {
 public:
  virtual void toggle_left_panel() = 0;
  // No panel keeps its focus.
  virtual void blur_panels() = 0;
  virtual void close_floating() = 0;
  virtual void set_thread_open(bool open) = 0;
  // The model, skill and zoom menus close.
  virtual void close_agent_menus() = 0;
  // The model menu's row `row` chosen, as a press on it chooses it.
  virtual void choose_agent_model(std::uint64_t row) = 0;
  virtual void set_agent_effort(std::uint8_t level) = 0;
  virtual void close_pickers() = 0;
  virtual void sync_colour_picker() = 0;
  // A key the open colour or font picker takes: true when it took it,
  // false when none is open.
  virtual bool colour_picker_key(const shell::events::KeyboardInput& key) = 0;
  virtual bool font_picker_key(const shell::events::KeyboardInput& key) = 0;
  // The left panel's layer rows posted afresh.
  virtual void post_layer_rows() = 0;

 protected:
  ~CommandPanels() = default;
};

// The screens the commands switch: whether the settings or onboarding
// screen is up and playback runs (the main view's commands wait for
// them), the settings and onboarding screens opened and closed, the theme
// chosen and prototype playback's mode.
class CommandScreens {
 public:
  // The settings band is open; the window then takes only its Escape.
  [[nodiscard]] virtual bool settings_band_open() const = 0;
  // The full-window screen up is the settings screen.
  [[nodiscard]] virtual bool settings_screen_up() const = 0;
  [[nodiscard]] virtual bool onboarding_shown() const = 0;
  [[nodiscard]] virtual bool playback_running() const = 0;
  virtual void open_settings() = 0;
  virtual void close_settings() = 0;
  // Escape leaves the settings screen: it closes and the Outbox is emptied.
  virtual void leave_settings() = 0;
  virtual void choose_theme(application::ThemeChoice theme) = 0;
  virtual void open_onboarding() = 0;
  // Playback of the frame `view` from the scene at `index` set on or off.
  [[nodiscard]] virtual protocol::Reply set_prototype_mode(std::uint64_t view, std::uint64_t index, bool running) = 0;

 protected:
  ~CommandScreens() = default;
};

// The selection the commands set and walk: by ids, the visible ones among
// a list, its entries, the selection actions (group, duplicate, nudge ...),
// where a new node goes, its parents and children, the entered container
// and the scene navigation's way back from an entered instance.
class CommandSelection {
 public:
  // `ids` selected (added with `add`); the refusal of the node that cannot
  // be selected, nothing changing then.
  [[nodiscard]] virtual std::expected<void, std::string> select_by_ids(const std::vector<domain::NodeId>& ids,
                                                                      bool add) = 0;
  virtual void set_selection(std::vector<domain::NodeId> nodes) = 0;
  virtual void select_only(const domain::NodeId& node) = 0;
  virtual void select_visible_ids(const std::vector<domain::NodeId>& ids) = 0;
  [[nodiscard]] virtual std::optional<SelectionEntry> selection_entry(const domain::NodeId& node) const = 0;
  [[nodiscard]] virtual std::vector<SelectionEntry> selection_entries() const = 0;
  virtual protocol::Reply selection_action_reply(const SelectionAction& action) = 0;
  [[nodiscard]] virtual domain::NodeId creation_parent() const = 0;
  // The children of `node`; none when there is no such node.
  [[nodiscard]] virtual std::optional<std::vector<domain::NodeId>> node_children(const domain::NodeId& node) const = 0;
  [[nodiscard]] virtual std::vector<domain::NodeId> selection_parents() const = 0;
  [[nodiscard]] virtual std::vector<domain::NodeId> selection_children() const = 0;
  [[nodiscard]] virtual std::optional<domain::NodeId> entered_container() const = 0;
  virtual void leave_container() = 0;
  [[nodiscard]] virtual bool scene_back_available() const = 0;
  virtual void scene_back() = 0;

 protected:
  ~CommandSelection() = default;
};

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
