#pragma once
// `TextMenuFields`: the text fields outside the panels that the text
// fields' Cut, Copy and Paste menu (widget_input.hpp) reaches: the colour
// picker's, the font picker's filter, the onboarding screen's key field,
// the welcome screen's project name and the open comment's reply; the
// full-window screens they may lie on. The composition root answers it
// from the pickers, the screens, the onboarding screen, the welcome flow,
// the comments and the frame.

#include <optional>

#include "base/math/vec2.hpp"
#include "editor/input/text_menu.hpp"
#include "ui/events.hpp"

namespace florn::application::clipboard {
class Clipboard;
}  // namespace florn::application::clipboard

namespace florn::renderer::window {

class TextMenuFields {
 public:
  // Whether the field `field` is shown: the pickers' while they are open,
  // the screens' while they are up; false for the panels' and the
  // omnibar's, which the widgets find themselves.
  [[nodiscard]] virtual bool field_shown(TextFocus field) const = 0;
  // Whether a full-window screen (onboarding, welcome, settings) is up.
  [[nodiscard]] virtual bool screen_shown() const = 0;
  // The window as drawn, in pixels: what a screen fills.
  [[nodiscard]] virtual base::Vec2 drawn_viewport() const = 0;
  // Whether `p` (in points) lies on `field`, none when not; then whether
  // its text has a selection. A screen's field shows the menu's target.
  virtual std::optional<bool> text_context(TextFocus field, base::Vec2 p) = 0;
  // A menu row's key, as pressed with the command key, for `field`.
  virtual void menu_key(TextFocus field, const ui::KeyEvent& key,
                        const application::clipboard::Clipboard* clipboard) = 0;
  // The full-window screens are rebuilt after a menu's edit.
  virtual void rebuild_screens() = 0;

 protected:
  ~TextMenuFields() = default;
};

}  // namespace florn::renderer::window
