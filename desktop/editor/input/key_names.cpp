// Key presses named by control clients ("escape", "enter", "a", ...): the
// named key becomes a key event and takes the window's key road under the
// modifiers the caller gives.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "base/text/format.hpp"
#include "base/text/utf8.hpp"
#include "editor/input/command_runner.hpp"

namespace florn::renderer::window {

namespace {

// The names, matched exactly and in lower case, of the named keys.
constexpr std::array<std::pair<std::string_view, shell::NamedKey>, 12> kNamedKeys{{
    {"enter", shell::NamedKey::enter},
    {"tab", shell::NamedKey::tab},
    {"space", shell::NamedKey::space},
    {"arrowdown", shell::NamedKey::arrow_down},
    {"arrowleft", shell::NamedKey::arrow_left},
    {"arrowright", shell::NamedKey::arrow_right},
    {"arrowup", shell::NamedKey::arrow_up},
    {"end", shell::NamedKey::end},
    {"home", shell::NamedKey::home},
    {"backspace", shell::NamedKey::backspace},
    {"delete", shell::NamedKey::delete_key},
    {"escape", shell::NamedKey::escape},
}};

}  // namespace

protocol::Reply CommandRunner::press_key_by_name(std::string_view name, bool pressed, shell::Modifiers modifiers) {
  shell::events::KeyboardInput key;
  key.pressed = pressed;
  key.modifiers = modifiers;
  const auto* named = std::ranges::find_if(kNamedKeys, [&](const auto& row) { return row.first == name; });
  if (named != kNamedKeys.end()) {
    key.key = named->second;
    if (named->second == shell::NamedKey::space) key.text = " ";
  } else if (base::is_valid_utf8(name) && base::count_chars(name) == 1) {
    key.key = std::string(name);
    // Under Command a key keeps its character and types nothing.
    if ((modifiers & shell::Modifier::command) == 0) key.text = std::string(name);
  } else {
    return protocol::Reply::refused(fmt::format("no such key: {}", name));
  }
  const shell::Modifiers before = view_.modifiers();
  protocol::Reply answer =
      keyboard_.catch_key_reply([&] { host_.route_window_input(shell::WindowEvent{std::move(key)}); });
  view_.set_modifiers(before);
  return answer;
}

}  // namespace florn::renderer::window
