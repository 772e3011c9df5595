#pragma once
// `CanvasCommands`: where the canvas road (canvas_input.hpp) sends the keys
// it has and what the canvas's own controls run: the shortcuts and their
// answer to a control client, the text typed on the canvas, the keyboard
// back from a panel, the zoom control, the thread button and the prompt
// field a canvas press leaves. The composition root answers it from the
// command runner, `ControlConnection`, the text entry and `AgentState`.

#include "protocol/codec/command.hpp"
#include "protocol/codec/reply.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class CanvasCommands {
 public:
  // The key as a shortcut; what it answers.
  virtual protocol::Reply handle_key(const shell::events::KeyboardInput& key) = 0;
  // A key's answer, for the control client that sent it.
  virtual void answer_key(protocol::Reply reply) = 0;
  // The input method's marked or committed text for the canvas text entry;
  // false when no entry takes it.
  virtual bool compose_text(const shell::WindowEvent& event) = 0;
  // Ends any canvas text entry, what was typed landing.
  virtual void end_text_entry() = 0;
  // Whether a panel holds the keyboard; then gives it back to the canvas.
  [[nodiscard]] virtual bool panel_keyboard() const = 0;
  virtual void restore_keyboard_focus() = 0;
  // Zooms by `factor` about the canvas's centre.
  virtual void zoom_about_centre(float factor) = 0;
  // A refusal is logged and the command dropped.
  virtual void execute_command(protocol::Command command) = 0;
  // Whether the agent's thread panel is open.
  [[nodiscard]] virtual bool thread_open() const = 0;
  // The omnibar's prompt field loses the focus, its caret's blink with it;
  // nothing when it has none.
  virtual void leave_omnibar() = 0;

 protected:
  ~CanvasCommands() = default;
};

}  // namespace florn::renderer::window
