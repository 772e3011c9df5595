#pragma once
// The window's context menu session: the `ContextMenu` widget opened by a
// secondary press on the selection or on a layer row, the nodes its actions
// apply to and the selection context it was opened for. The window's side
// (opening, hover, presses, the chosen action as one undo step) lives in
// context_menu.cpp; this header holds the record and the pure rules.

#include <optional>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "editor/workers/operation_context.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"

namespace florn::renderer::window {

struct ContextMenuSession {
  widgets::context_menu::ContextMenu menu;
  // The selection at opening, in order, and the nodes the actions apply
  // to: those of it without a selected ancestor.
  std::vector<domain::NodeId> selected;
  std::vector<domain::NodeId> targets;
  // The rest of the selection context at opening.
  OperationContext context;
  std::optional<domain::SceneId> open_scene;
  // What the menu's rows carry, so a row of another menu is never taken
  // for one of this.
  widgets::context_menu::MenuContext stamp{};
  // A primary release marked it for closing at the next movement.
  bool closing = false;
};

// Which of the twelve actions apply to `targets` of `scene` (all present):
// Copy for exactly one target; Paste when `can_paste`; Group for two or
// more targets under the first one's parent; Ungroup when every target is a
// group; the rest always.
[[nodiscard]] widgets::context_menu::Enabled context_menu_enabled(const domain::Scene& scene,
                                                                 const std::vector<domain::NodeId>& targets,
                                                                 bool can_paste);

}  // namespace florn::renderer::window
