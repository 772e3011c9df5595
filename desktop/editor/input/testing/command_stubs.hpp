#pragma once
// Recording stand-ins for what the command runner reaches
// (command_targets.hpp) and for its host, for the runner tested without a
// window: each keeps the state the runner reads as plain fields a test sets,
// and records what the runner asked of it. A test overrides a call it wants
// answered otherwise.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/input/command_runner.hpp"
#include "editor/input/command_targets.hpp"
#include "renderer/passes/import/imported_meshes.hpp"

namespace florn::renderer::window {

// The settings and onboarding screens as two flags the openings set, and
// playback as a flag the test sets.
struct CommandScreensStub : CommandScreens {
  bool settings_band = false;
  bool settings_screen = false;
  bool onboarding = false;
  bool playback = false;
  int settings_opened = 0;
  int outbox_resets = 0;
  std::vector<application::ThemeChoice> themes;
  struct PrototypeMode {
    std::uint64_t view, index;
    bool running;
  };
  std::vector<PrototypeMode> prototype_modes;

  [[nodiscard]] bool settings_band_open() const override { return settings_band; }
  [[nodiscard]] bool settings_screen_up() const override { return settings_screen; }
  [[nodiscard]] bool onboarding_shown() const override { return onboarding; }
  [[nodiscard]] bool playback_running() const override { return playback; }
  void open_settings() override {
    settings_band = true;
    ++settings_opened;
  }
  void close_settings() override { settings_band = false; }
  void leave_settings() override {
    settings_band = false;
    ++outbox_resets;
  }
  void choose_theme(application::ThemeChoice theme) override { themes.push_back(theme); }
  void open_onboarding() override { onboarding = true; }
  [[nodiscard]] protocol::Reply set_prototype_mode(std::uint64_t view, std::uint64_t index, bool running) override {
    prototype_modes.push_back({view, index, running});
    return protocol::Reply{protocol::Reply::Ok{}};
  }
};

// Counts the history steps asked for and records every edit and command
// handed on; each is answered "ok" (an edit with no reply) unless the test
// sets the answer. `drag` stands for a canvas drag holding the document.
struct CommandEditsStub : CommandEdits {
  int undos = 0;
  int redos = 0;
  bool drag = false;
  std::vector<protocol::Edit> edits;
  std::optional<protocol::Reply> edit_reply;
  std::vector<std::uint8_t> reorders;
  std::vector<protocol::Request> requests;
  std::vector<protocol::Command> commands;
  protocol::Reply command_reply{protocol::Reply::Ok{}};
  std::vector<protocol::Property> properties;
  std::vector<std::pair<std::uint8_t, float>> fields;

  void undo() override { ++undos; }
  void redo() override { ++redos; }
  [[nodiscard]] bool canvas_drag_in_progress() const override { return drag; }
  [[nodiscard]] std::optional<protocol::Reply> apply_edit(protocol::Edit edit) override {
    edits.push_back(std::move(edit));
    return edit_reply;
  }
  void reorder_selection(std::uint8_t direction) override { reorders.push_back(direction); }
  [[nodiscard]] protocol::Reply control(const protocol::Request& request) override {
    requests.push_back(request);
    return command_reply;
  }
  [[nodiscard]] protocol::Reply inspector_command(const protocol::Command& command) override {
    commands.push_back(command);
    return command_reply;
  }
  [[nodiscard]] protocol::Reply component_command(const protocol::Command& command) override {
    commands.push_back(command);
    return command_reply;
  }
  [[nodiscard]] protocol::Reply inspector_edit(protocol::Property property) override {
    properties.push_back(std::move(property));
    return command_reply;
  }
  void edit_field(std::uint8_t index, float value) override { fields.emplace_back(index, value); }
  [[nodiscard]] protocol::Reply style_command(const protocol::Command& command) override {
    commands.push_back(command);
    return command_reply;
  }
};

// The panels' state the commands open and close, as fields: the thread
// panel, the agent's menus, the effort and the models chosen; the calls
// that change nothing here are counted. No picker is open.
struct CommandPanelsStub : CommandPanels {
  int left_panel_toggles = 0;
  int blurs = 0;
  int floating_closes = 0;
  std::optional<bool> thread_open;
  bool agent_menus_open = false;
  std::vector<std::uint64_t> models_chosen;
  std::optional<std::uint8_t> effort;
  int picker_closes = 0;
  int colour_picker_syncs = 0;
  int layer_row_posts = 0;
  bool colour_picker_takes_keys = false;
  bool font_picker_takes_keys = false;

  void toggle_left_panel() override { ++left_panel_toggles; }
  void blur_panels() override { ++blurs; }
  void close_floating() override { ++floating_closes; }
  void set_thread_open(bool open) override { thread_open = open; }
  void close_agent_menus() override { agent_menus_open = false; }
  void choose_agent_model(std::uint64_t row) override { models_chosen.push_back(row); }
  void set_agent_effort(std::uint8_t level) override { effort = level; }
  void close_pickers() override { ++picker_closes; }
  void sync_colour_picker() override { ++colour_picker_syncs; }
  bool colour_picker_key(const shell::events::KeyboardInput& /*key*/) override { return colour_picker_takes_keys; }
  bool font_picker_key(const shell::events::KeyboardInput& /*key*/) override { return font_picker_takes_keys; }
  void post_layer_rows() override { ++layer_row_posts; }
};

// Where the keyboard is, as fields: no text entry, the omnibar's focus and
// caret, the comment reply field, the native keyboard. The keys the omnibar
// and the reply field take are recorded and answered "ok"; a key reply is
// the one the test's key road leaves in `key_reply`.
struct CommandKeyboardStub : CommandKeyboard {
  bool entry_open = false;
  bool entry_fits = false;
  bool entry_takes_keys = false;
  int text_entry_ends = 0;
  bool omnibar_focus = false;
  std::vector<shell::LogicalKey> omnibar_keys;
  bool reply_focused = false;
  std::vector<shell::LogicalKey> reply_keys;
  bool native_keyboard = false;
  std::optional<Instant> caret_blink_epoch;
  int canvas_view_focuses = 0;
  std::optional<std::string> canvas_view_failure;
  protocol::Reply key_reply{protocol::Reply::Ok{}};

  void end_text_entry() override {
    entry_open = false;
    ++text_entry_ends;
  }
  [[nodiscard]] bool text_entry_open() const override { return entry_open; }
  [[nodiscard]] bool text_entry_fits() const override { return entry_fits; }
  bool text_entry_key(const shell::events::KeyboardInput& /*key*/) override { return entry_open && entry_takes_keys; }
  [[nodiscard]] bool omnibar_focused() const override { return omnibar_focus; }
  void set_omnibar_focus(bool focused) override { omnibar_focus = focused; }
  protocol::Reply omnibar_key(const shell::LogicalKey& key, const std::optional<std::string>& /*text*/,
                              shell::Modifiers /*modifiers*/) override {
    omnibar_keys.push_back(key);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  [[nodiscard]] bool comment_reply_focused() const override { return reply_focused; }
  protocol::Reply comment_reply_key(const shell::LogicalKey& key, const std::optional<std::string>& /*text*/,
                                    shell::Modifiers /*modifiers*/) override {
    reply_keys.push_back(key);
    return protocol::Reply{protocol::Reply::Ok{}};
  }
  void set_native_keyboard(bool held) override { native_keyboard = held; }
  void set_caret_blink_epoch(std::optional<Instant> epoch) override { caret_blink_epoch = epoch; }
  [[nodiscard]] std::optional<std::string> focus_canvas_view() override {
    ++canvas_view_focuses;
    return canvas_view_failure;
  }
  [[nodiscard]] protocol::Reply catch_key_reply(const std::function<void()>& route) override {
    key_reply = protocol::Reply{protocol::Reply::Ok{}};
    route();
    return key_reply;
  }
};

// The canvas tools as fields: the tool chosen (the select tool first), no
// path or mesh point editing, pen, transform or marquee unless the test
// sets them; the cancels, the pans and the run of clicks are recorded.
struct CommandToolsStub : CommandTools {
  protocol::Tool chosen = protocol::Tool::Select;
  bool path_edit = false;
  std::size_t points_selected = 0;
  std::vector<domain::NodeId> path_edits_asked;
  int path_edit_ends = 0;
  std::optional<std::string> points_refusal;
  bool mesh_points = false;
  int mesh_drags_abandoned = 0;
  int creates_cancelled = 0;
  bool pen = false;
  int pens_finished = 0;
  bool transform = false;
  int transforms_cancelled = 0;
  bool marquee = false;
  int marquees_cancelled = 0;
  int marquees_dropped = 0;
  bool space_held = false;
  int space_pans_ended = 0;
  std::vector<bool> pan_stops;  // keep_middle of each
  struct RepeatClick {
    base::Vec2 position;
    std::optional<Instant> at;
  };
  std::vector<RepeatClick> repeat_clicks;
  int repeat_clicks_forgotten = 0;

  [[nodiscard]] protocol::Tool tool() const override { return chosen; }
  void set_tool(protocol::Tool tool) override { chosen = tool; }
  [[nodiscard]] bool path_editing() const override { return path_edit; }
  [[nodiscard]] std::size_t path_points_selected() const override { return points_selected; }
  void settle_path_edit() override {}
  bool enter_path_edit(const domain::NodeId& node) override {
    path_edits_asked.push_back(node);
    return false;
  }
  void end_path_edit(bool /*cancel*/) override {
    path_edit = false;
    ++path_edit_ends;
  }
  [[nodiscard]] std::optional<std::string> remove_selected_points() override { return points_refusal; }
  [[nodiscard]] bool mesh_point_editing() const override { return mesh_points; }
  void abandon_mesh_point_drag() override { ++mesh_drags_abandoned; }
  void leave_mesh_point_edit() override { mesh_points = false; }
  void cancel_create() override { ++creates_cancelled; }
  [[nodiscard]] bool pen_in_progress() const override { return pen; }
  void finish_pen() override {
    pen = false;
    ++pens_finished;
  }
  [[nodiscard]] bool transform_active() const override { return transform; }
  void cancel_transform() override {
    transform = false;
    ++transforms_cancelled;
  }
  [[nodiscard]] bool marquee_active() const override { return marquee; }
  void cancel_marquee() override {
    marquee = false;
    ++marquees_cancelled;
  }
  void drop_marquee() override {
    marquee = false;
    ++marquees_dropped;
  }
  void set_space_held(bool held) override { space_held = held; }
  void end_space_pan() override { ++space_pans_ended; }
  void stop_pan(bool keep_middle) override { pan_stops.push_back(keep_middle); }
  void expect_repeat_click(base::Vec2 position, std::optional<Instant> at) override {
    repeat_clicks.push_back({position, at});
  }
  void forget_repeat_click() override { ++repeat_clicks_forgotten; }
};

// The view as fields: the pointer and its modifiers, a window of 1280 × 800
// with the left panel shown, the gizmo's mode (moving first) and no orbit
// camera unless the test gives one; the orbit's aims and the scene resets
// are recorded.
struct CommandViewStub : CommandView {
  CursorPosition pointer;
  shell::Modifiers held = 0;
  shell::PhysicalSize size{1280, 800};
  bool left_panel = true;
  GizmoMode gizmo = GizmoMode::Translate;
  std::optional<camera::Camera3d> orbit_camera;
  struct Aim {
    base::Vec3 target;
    float distance;
  };
  std::vector<Aim> aims;
  import::ImportedMeshes meshes;
  int scene_resets = 0;

  [[nodiscard]] CursorPosition cursor() const override { return pointer; }
  [[nodiscard]] shell::Modifiers modifiers() const override { return held; }
  void set_modifiers(shell::Modifiers modifiers) override { held = modifiers; }
  [[nodiscard]] shell::PhysicalSize window_size() const override { return size; }
  [[nodiscard]] bool left_panel_shown() const override { return left_panel; }
  [[nodiscard]] GizmoMode gizmo_mode() const override { return gizmo; }
  void set_gizmo_mode(GizmoMode mode) override { gizmo = mode; }
  [[nodiscard]] std::optional<camera::Camera3d> orbit() const override { return orbit_camera; }
  void aim_orbit(base::Vec3 target, float distance) override { aims.push_back({target, distance}); }
  [[nodiscard]] const import::ImportedMeshes& imported_meshes() const override { return meshes; }
  void reset_for_scene() override { ++scene_resets; }
};

// The window's side of the runner: the input it routes is recorded and
// handed to `route` when set, the clock reads `now`, and no key is a File
// or save shortcut unless the test says so (the keys asked are recorded).
struct CommandRunnerHostStub : CommandRunnerHost {
  std::vector<shell::WindowEvent> routed;
  std::function<void(const shell::WindowEvent&)> route;
  Instant now{};
  bool file_shortcuts = false;
  bool save_shortcuts = false;
  std::vector<shell::LogicalKey> shortcut_keys_asked;

  void route_window_input(const shell::WindowEvent& event) override {
    routed.push_back(event);
    if (route) route(event);
  }
  [[nodiscard]] Instant window_now() const override { return now; }
  bool file_shortcut(const shell::LogicalKey& key, shell::Modifiers /*modifiers*/) override {
    shortcut_keys_asked.push_back(key);
    return file_shortcuts;
  }
  bool save_shortcut_key(const shell::LogicalKey& /*key*/, shell::Modifiers /*modifiers*/) override {
    return save_shortcuts;
  }
};

}  // namespace florn::renderer::window
