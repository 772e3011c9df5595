#pragma once
// `bands::command_for`: the one table of panel intents that mean exactly
// what a control client could ask with one protocol `Command` (a tool, the
// history, a property of the selection, a layer row of the context menu).
// Pure: it reads the intent and touches no window state; intents it has no
// command for give none, and the band host carries them out itself.

#include <optional>

#include "protocol/codec/command.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window::bands {

// The command `intent` stands for; none for intents the host handles (menus,
// pickers, popups, edits of several nodes) and for intents that cannot be
// expressed (tool button 1, a position with both or neither axis, corner 4,
// constraints left unchanged on both axes).
[[nodiscard]] std::optional<protocol::Command> command_for(const ui::Intent& intent);

}  // namespace florn::renderer::window::bands
