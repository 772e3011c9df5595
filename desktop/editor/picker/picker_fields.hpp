#pragma once
// `PickerFields`: what the pickers ask of the fields and menus around them
// (the text fields' clipboard, the keyboard's other owners, the floating
// menus). `WidgetInput` answers it.

#include <memory>

#include "application/clipboard/clipboard.hpp"

namespace florn::renderer::window {

class PickerFields {
 public:
  // The text fields' clipboard (the system one in a native window).
  [[nodiscard]] virtual std::shared_ptr<const application::clipboard::Clipboard> picker_clipboard() const = 0;
  // The keyboard leaves the omnibar and, with `panels`, the panels' fields.
  virtual void picker_takes_keyboard(bool panels) = 0;
  // The context menu and the floating widgets close.
  virtual void picker_closes_menus() = 0;

 protected:
  ~PickerFields() = default;
};

}  // namespace florn::renderer::window
