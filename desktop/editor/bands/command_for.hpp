#pragma once
// `bands::command_for`: the one table of panel intents that mean exactly
// what a control client could ask with one protocol `Command` (a tool, the
// history, a property of the selection, a layer row of the context menu).
// Pure: it reads the intent and touches no window state; intents it has no
// command for give none, and the band host carries them out itself.

#include <cstdint>
#include <optional>
#include <variant>

#include "protocol/codec/command.hpp"
#include "ui/intent.hpp"

namespace florn::renderer::window::bands {

// What a paint row asks of one paint of a list: a new value, its enabled
// flag, its opacity, an image's fit, a move within the list, removal, or a
// new paint appended.
struct PaintEdit {
  struct Value { domain::Paint paint; };
  struct Enabled { bool on = true; };
  struct Opacity { float value = 1.0F; };
  struct Fit { domain::ImageFit fit = domain::ImageFit::Fill; };
  struct Move { std::uint64_t from = 0; std::uint64_t to = 0; };
  struct Remove {};
  struct Add {};
  std::variant<Value, Enabled, Opacity, Fit, Move, Remove, Add> value;
};

// The command of a paint edit on the list `selector` names (-1 the fills,
// k the paints of stroke k) for the paint at `paint_index`.
[[nodiscard]] std::optional<protocol::Command> paint_command(std::int32_t selector, std::uint64_t paint_index,
                                                             const PaintEdit& edit);

// The command `intent` stands for; none for intents the host handles (menus,
// pickers, popups, edits of several nodes) and for intents that cannot be
// expressed (tool button 1, a position with both or neither axis, corner 4,
// constraints left unchanged on both axes).
[[nodiscard]] std::optional<protocol::Command> command_for(const ui::Intent& intent);

}  // namespace florn::renderer::window::bands
