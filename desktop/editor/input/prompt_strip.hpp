#pragma once
// `PromptStrip`: the omnibar's prompt strip as the widgets (widget_input.hpp)
// show and press it: the composer's prompt, focus and connection, the
// prompt field and its caret, the model and zoom menus it opens and its
// send button. The composition root answers it from `AgentState`, the
// omnibar's field, the agent menus and the agent pump.

#include <optional>

#include "renderer/canvas/omnibar/field.hpp"
#include "ui/events.hpp"

namespace florn::renderer::window {

struct AgentComposer;

class PromptStrip {
 public:
  // The prompt's text, focus and the agent's connection.
  [[nodiscard]] virtual const AgentComposer& composer() const = 0;
  // The prompt field gives up the keyboard.
  virtual void drop_omnibar_focus() = 0;
  // The prompt field once reached; none before.
  [[nodiscard]] virtual const std::optional<omnibar::Field>& reached_field() const = 0;
  // Whether the prompt field's text has a selection (the field reached).
  [[nodiscard]] virtual bool field_has_selection() = 0;
  // Places the caret `offset` pixels into the text at `scale`.
  virtual void place_caret(float offset, float scale, bool extend, bool double_press) = 0;
  // The field is reached again the next time, with the clipboard then set.
  virtual void drop_field() = 0;
  // A text menu row's key for the prompt field.
  virtual void menu_key(const ui::KeyEvent& key) = 0;
  // Whether a menu raised the strip above its place.
  [[nodiscard]] virtual bool raised() const = 0;
  virtual void open_model_menu() = 0;
  virtual void open_zoom_menu() = 0;
  // Whether the send button lies at (x, y) in window pixels; then the
  // prompt is sent, or the running work stopped.
  [[nodiscard]] virtual bool send_button_hit(float x, float y) const = 0;
  virtual void send_prompt() = 0;

 protected:
  ~PromptStrip() = default;
};

}  // namespace florn::renderer::window
