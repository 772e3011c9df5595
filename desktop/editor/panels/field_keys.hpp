#pragma once
// How a window key reaches a text field or a screen's band: the named
// editing keys by name, Select All, shortcuts as their key's character under
// their modifiers, and plain keys as the text they typed.

#include <optional>
#include <string>

#include "shell/shell.hpp"
#include "ui/events.hpp"

namespace florn::renderer::window {

// The kit's modifiers for the window's modifier bits.
[[nodiscard]] ui::Modifiers ui_modifiers(shell::Modifiers bits);

// Space is a named key where it presses buttons, a typed space where only
// text is edited.
enum class SpaceKey { Named, Typed };

// The field key a window key stands for, or none for keys that edit
// nothing. `typed` is what a plain key typed (none: it typed nothing).
[[nodiscard]] std::optional<ui::KeyEvent> field_key(const shell::LogicalKey& key, const std::optional<std::string>& typed,
                                                    ui::Modifiers modifiers, SpaceKey space);

// Whether a character key held with the command key is one a text field
// edits itself: Select All, Copy, Cut, Paste and Undo (A, C, X, V, Z in
// either case). Other command chords are the window's.
[[nodiscard]] bool field_takes_command_letter(const std::string& characters);

// A key press for a full-window screen or a sheet (Space a named key);
// none for a release or a key that edits nothing.
[[nodiscard]] std::optional<ui::KeyEvent> screen_key_event(const shell::events::KeyboardInput& input);
// What the input method committed, typed as one key; none when empty.
[[nodiscard]] std::optional<ui::KeyEvent> committed_text(const shell::events::ImeCommit& commit);

}  // namespace florn::renderer::window
