/*
 * Translates window key presses and input method commits into the key events of the ui kit.
 * field_key decides in a fixed order: named keys first, then Select All, then shortcuts, and last
 * the text that a plain key typed. screen_key_event hands it a raw key press after dropping
 * releases, while committed_text bypasses it, since a commit has no key to interpret. No state is
 * kept between calls.
 */
#include "editor/panels/field_keys.hpp"

#include "editor/panels/input_rules.hpp"

#include <cctype>
#include <utility>
#include <variant>

namespace florn::renderer::window {

ui::Modifiers ui_modifiers(shell::Modifiers bits) {
  const auto held = [&](shell::Modifiers bit) { return (bits & bit) != 0; };
  // The values are given by position, so this order has to match the one ui::Modifiers expects.
  return ui::Modifiers{held(shell::Modifier::shift), held(shell::Modifier::command), held(shell::Modifier::control),
                       held(shell::Modifier::alt)};
}

std::optional<ui::KeyEvent> field_key(const shell::LogicalKey& key, const std::optional<std::string>& typed,
                                      ui::Modifiers modifiers, SpaceKey space) {
  if (const auto* named = std::get_if<shell::NamedKey>(&key)) {
    switch (*named) {
      case shell::NamedKey::enter: return ui::KeyEvent::named(ui::KeyName::Enter, modifiers);
      case shell::NamedKey::escape: return ui::KeyEvent::named(ui::KeyName::Escape, modifiers);
      case shell::NamedKey::tab: return ui::KeyEvent::named(ui::KeyName::Tab, modifiers);
      case shell::NamedKey::backspace: return ui::KeyEvent::named(ui::KeyName::Backspace, modifiers);
      case shell::NamedKey::delete_key: return ui::KeyEvent::named(ui::KeyName::Delete, modifiers);
      case shell::NamedKey::arrow_left: return ui::KeyEvent::named(ui::KeyName::ArrowLeft, modifiers);
      case shell::NamedKey::arrow_right: return ui::KeyEvent::named(ui::KeyName::ArrowRight, modifiers);
      case shell::NamedKey::arrow_up: return ui::KeyEvent::named(ui::KeyName::ArrowUp, modifiers);
      case shell::NamedKey::arrow_down: return ui::KeyEvent::named(ui::KeyName::ArrowDown, modifiers);
      case shell::NamedKey::space:
        return space == SpaceKey::Named ? ui::KeyEvent::named(ui::KeyName::Space, modifiers)
                                        : ui::KeyEvent::typed(" ", modifiers);
      case shell::NamedKey::home:
      case shell::NamedKey::end:
      case shell::NamedKey::page_up:
      case shell::NamedKey::page_down:
      case shell::NamedKey::shift:
      case shell::NamedKey::control:
      case shell::NamedKey::alt:
      case shell::NamedKey::super:
      case shell::NamedKey::f1:
      case shell::NamedKey::f2:
      case shell::NamedKey::f3:
      case shell::NamedKey::f4:
      case shell::NamedKey::f5:
      case shell::NamedKey::f6:
      case shell::NamedKey::f7:
      case shell::NamedKey::f8:
      case shell::NamedKey::f9:
      case shell::NamedKey::f10:
      case shell::NamedKey::f11:
      case shell::NamedKey::f12:
      case shell::NamedKey::unidentified: return std::nullopt;
    }
    // Each case above returns, so a NamedKey value without a case would arrive here, which is
    // undefined behaviour; a new key needs its own case.
    std::unreachable();
  }
  const auto& characters = std::get<std::string>(key);
  // This has to come before the shortcut branch, which would turn command A into a typed "a".
  if (modifiers.command && (characters == "a" || characters == "A")) {
    return ui::KeyEvent::named(ui::KeyName::SelectAll, modifiers);
  }
  // A shortcut types nothing: it reaches the field as its key's character
  // under its modifiers (copy, cut, paste, undo).
  if (modifiers.command || modifiers.control) {
    if (characters.empty()) return std::nullopt;
    return ui::KeyEvent::typed(characters, modifiers);
  }
  // A key that typed nothing was taken by the input method.
  if (!typed || typed->empty()) return std::nullopt;
  // Typed text holding a control character stands for the key itself.
  if (!typed_text_insertable(*typed)) {
    // Falls back to the key's own character, not to a filtered form of the text: key "i" with
    // typed "a\tb" gives "i".
    if (characters.empty()) return std::nullopt;
    return ui::KeyEvent::typed(characters, modifiers);
  }
  return ui::KeyEvent::typed(*typed, modifiers);
}

bool field_takes_command_letter(const std::string& characters) {
  // size() counts bytes, so a letter outside ASCII, two or more bytes in UTF-8, is refused here
  // along with empty text.
  if (characters.size() != 1) return false;
  // std::tolower is undefined for negative values other than EOF, and a plain char may be
  // negative, hence the cast through unsigned char.
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(characters[0])));
  return lower == 'a' || lower == 'c' || lower == 'v' || lower == 'x' || lower == 'z';
}

std::optional<ui::KeyEvent> screen_key_event(const shell::events::KeyboardInput& input) {
  if (!input.pressed) return std::nullopt;
  return field_key(input.key, input.text, ui_modifiers(input.modifiers), SpaceKey::Named);
}

std::optional<ui::KeyEvent> committed_text(const shell::events::ImeCommit& commit) {
  if (commit.text.empty()) return std::nullopt;
  // No modifiers are attached, so the text is not marked as a shortcut.
  return ui::KeyEvent::typed(commit.text, ui::Modifiers{});
}

}  // namespace florn::renderer::window
