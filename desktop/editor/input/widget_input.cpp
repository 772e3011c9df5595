// The widgets' input: what it is built from and the clipboard the text
// fields share. The omnibar's side is omnibar_input.cpp, the text menus'
// text_menu_input.cpp.

#include "editor/input/widget_input.hpp"

#include <utility>

#include "platform/clipboard/sdl_clipboard.hpp"

namespace florn::renderer::window {

WidgetInput::WidgetInput(EditorContext& context, Parts parts, WidgetWindowState window, WidgetHost& host)
    : context_(context), parts_(parts), window_(window), host_(host) {}

std::shared_ptr<const application::clipboard::Clipboard> WidgetInput::field_clipboard() const {
  std::shared_ptr<const application::clipboard::Clipboard> clipboard = clipboard_;
  if (!clipboard && window_.native_window) clipboard = std::make_shared<platform::SdlClipboard>();
  return clipboard;
}

}  // namespace florn::renderer::window
