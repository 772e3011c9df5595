#pragma once
// `CommandRunner`: the command and key road of the editor. Every control
// command (from the panels, the window's own keys and pointer, control
// clients) runs through `execute_command`, one handler per kind; every key
// event of the main view through `handle_key` and the canvas shortcut
// dispatcher. It also keeps where the keyboard is (omnibar, a panel, the
// canvas) and the camera fits the commands and shortcuts ask for. What it
// reaches it is handed as the interfaces of command_targets.hpp, one per
// part they play for it (the screens, the edits, the selection, the panels,
// the keyboard, the tools, the view).
// Bodies: input/commands.cpp, input/key_names.cpp, input/key_handling.cpp,
// input/view.cpp.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "domain/geometry/bounds.hpp"
#include "domain/layout/align.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/events/command_executor.hpp"
#include "editor/input/command_targets.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/tool.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// The layer-row commands ("renamelayer", "reorderlayer", ...), which the
// control handling carries out itself.
[[nodiscard]] bool is_layer_row_command(const protocol::Command& command);

// What `CommandExecutor` asks of the window.
class CommandRunnerHost {
 public:
  // One input event, in the window's routing order.
  virtual void route_window_input(const shell::WindowEvent& event) = 0;
  // The window's monotonic clock (pinned in tests).
  [[nodiscard]] virtual Instant window_now() const = 0;
  // A File shortcut of the project menu (save, open, new ...): whether the
  // key was one.
  virtual bool file_shortcut(const shell::LogicalKey& key, shell::Modifiers modifiers) = 0;
  // The save road's own shortcut (Ctrl+S and its kin): whether the key was
  // one.
  virtual bool save_shortcut_key(const shell::LogicalKey& key, shell::Modifiers modifiers) = 0;

 protected:
  ~CommandRunnerHost() = default;
};

class CommandRunner final : public CommandExecutor, public KeyboardFocus {
 public:
  CommandRunner(EditorContext& context, CommandScreens& screens, CommandEdits& edits, CommandSelection& selection,
                CommandPanels& panels, CommandKeyboard& keyboard, CommandTools& tools, CommandView& view,
                CommandRunnerHost& host);
  CommandRunner(const CommandRunner&) = delete;
  CommandRunner& operator=(const CommandRunner&) = delete;

  // Carries out one control command; a refusal is logged and the command
  // dropped. Kinds that do not apply in the current view are dropped
  // without a word.
  void execute_command(protocol::Command command) override;
  // A "key" command (with the window's modifiers or its own) pressed as
  // `press_key_by_name` does; none for any other command.
  std::optional<protocol::Reply> press_key_command(const protocol::Command& command);
  // A "select" or "selectadd" command carried out: "ok", or the refusal
  // of the node that cannot be selected (nothing changes then); none for
  // any other command, or outside the main view.
  std::optional<protocol::Reply> select_command(const protocol::Command& command);
  // A key named by a control client ("escape", "a", ...) pressed or released
  // with `modifiers`, through the window's key road; the key handling's
  // reply, or "no such key: …".
  protocol::Reply press_key_by_name(std::string_view name, bool pressed, shell::Modifiers modifiers);
  // One key event of the main view (and the settings window's Escape);
  // "ok" when taken or ignored, else the shortcut's refusal.
  protocol::Reply handle_key(const shell::events::KeyboardInput& key);
  // A key no shortcut row takes: the tool letters and the 3D gizmo keys;
  // "unbound chord: …" otherwise.
  protocol::Reply unbound_key(const shell::LogicalKey& key) override;
  // Neither the settings nor the onboarding screen is shown.
  [[nodiscard]] bool main_view() const;

  // The 2D camera frames `rect` (canvas units) in the area the panels leave.
  void fit_camera_to(domain::Bounds rect);
  void zoom_to_fit();
  void zoom_to_selection();
  // The 2D zoom times `factor`, the viewport's centre staying in place.
  void zoom_about_centre(float factor);

  void focus_omnibar() override;
  // Gives the keyboard back to the canvas (a panel's text entry loses it).
  void restore_keyboard_focus() override;
  // A panel's native text entry takes the keyboard: canvas keys then do
  // nothing until it is given back.
  void take_keyboard_from_canvas();
  [[nodiscard]] bool panel_keyboard() const { return panel_keyboard_; }

 private:
  template <typename K>
  void run_command(K kind);
  void close_omnibar_popovers();
  void select_tool(protocol::Tool tool);
  void activate_scene(std::uint64_t index);
  void select_layer_row(std::uint64_t row);
  void click_at(float x, float y, std::uint8_t count);
  void zoom_to_actual_size();
  void align_selection(domain::Align align);
  void distribute_selection(domain::Distribute axis);
  // A key press as a canvas shortcut: the binding table, then the tool
  // letters and the 3D gizmo keys.
  protocol::Reply run_shortcut(const shell::LogicalKey& key, const std::optional<std::string>& text);
  void escape_canvas();
  void set_gizmo_mode(GizmoMode mode);
  void request_redraw() { context_.redraw.request_redraw(); }

  EditorContext& context_;
  CommandScreens& screens_;
  CommandEdits& edits_;
  CommandSelection& selection_;
  CommandPanels& panels_;
  CommandKeyboard& keyboard_;
  CommandTools& tools_;
  CommandView& view_;
  CommandRunnerHost& host_;
  // A panel's native text entry holds the keyboard.
  bool panel_keyboard_ = false;
};

}  // namespace florn::renderer::window
