#pragma once
// `CommandExecutor`: the one call the other areas are handed to run a command
// as the keys and menus run it (a tool chosen, a gesture aborted or
// committed); `KeyboardFocus`: where they send the keyboard. `CommandRunner`
// (input/command_runner.hpp) carries out both.

#include "protocol/codec/command.hpp"
#include "protocol/codec/reply.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class CommandExecutor {
 public:
  // A refusal is logged and the command dropped.
  virtual void execute_command(protocol::Command command) = 0;

 protected:
  ~CommandExecutor() = default;
};

// Where the keyboard goes as the other areas move it, and the answer to a
// key that no field or shortcut row takes.
class KeyboardFocus {
 public:
  // The prompt field takes the keyboard from the panels, text entry and
  // the pan.
  virtual void focus_omnibar() = 0;
  // Gives the keyboard back to the canvas (a panel's text entry loses it).
  virtual void restore_keyboard_focus() = 0;
  // The tool letters and the 3D gizmo keys; "unbound chord: …" otherwise.
  [[nodiscard]] virtual protocol::Reply unbound_key(const shell::LogicalKey& key) = 0;

 protected:
  ~KeyboardFocus() = default;
};

}  // namespace florn::renderer::window
