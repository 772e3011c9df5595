// Key presses named by control clients ("Escape", "Enter", "a", ...): the
// named key becomes a key event and takes the window's key road.

#include <array>
#include <string_view>
#include <utility>

#include "editor/editor_window.hpp"

namespace florn::renderer::window {

namespace {

constexpr std::array<std::pair<std::string_view, shell::NamedKey>, 17> kNamedKeys{{
    {"Enter", shell::NamedKey::enter},
    {"Escape", shell::NamedKey::escape},
    {"Tab", shell::NamedKey::tab},
    {"Backspace", shell::NamedKey::backspace},
    {"Delete", shell::NamedKey::delete_key},
    {"Home", shell::NamedKey::home},
    {"End", shell::NamedKey::end},
    {"PageUp", shell::NamedKey::page_up},
    {"PageDown", shell::NamedKey::page_down},
    {"ArrowLeft", shell::NamedKey::arrow_left},
    {"ArrowRight", shell::NamedKey::arrow_right},
    {"ArrowUp", shell::NamedKey::arrow_up},
    {"ArrowDown", shell::NamedKey::arrow_down},
    {"Space", shell::NamedKey::space},
    {"Shift", shell::NamedKey::shift},
    {"Control", shell::NamedKey::control},
    {"Alt", shell::NamedKey::alt},
}};

}  // namespace

protocol::Reply EditorWindow::press_key_by_name(std::string_view name, bool pressed, shell::Modifiers modifiers) {
  shell::events::KeyboardInput key;
  key.pressed = pressed;
  key.modifiers = modifiers;
  key.key = std::string(name);
  for (const auto& [word, named] : kNamedKeys) {
    if (word == name) key.key = named;
  }
  if (name == " ") key.key = shell::NamedKey::space;
  const bool command = (modifiers & shell::Modifier::command) != 0;
  if (const auto* text = std::get_if<std::string>(&key.key); text != nullptr && !command) key.text = *text;
  if (name.empty()) return protocol::Reply::refused("a key needs a name");
  route_window_input(shell::WindowEvent{std::move(key)});
  return protocol::Reply{protocol::Reply::Ok{}};
}

}  // namespace florn::renderer::window
