#pragma once
// The canvas context menu: the `ContextMenu` widget opened by a secondary
// press on the selection or on a layer row, the nodes its actions apply to
// and the selection context it was opened for (`ContextMenuSession`), and
// `CanvasContextMenu`, which opens it, takes its hover and presses and
// carries out the chosen action as one undo step. What the fields and the
// selection around it answer it asks of its `ContextMenuFields`.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/documents/selection_entry.hpp"
#include "editor/picker/stale_menu.hpp"
#include "editor/events/operation_context.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/edit.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "renderer/canvas/widgets/context_menu/context_menu.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class ControlRequests;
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
[[nodiscard]] widgets::context_menu::Enabled context_menu_enabled(const domain::Scene &scene,
                                                                  const std::vector<domain::NodeId> &targets,
                                                                  bool can_paste);

class PanelRequests;
class Bands;
class CommandExecutor;
class ProtocolEdits;
class SelectionChanges;
class KeyboardFocus;
struct EditorContext;

// What the context menu asks of the fields and the selection around it.
class ContextMenuFields {
 public:
  // Ends a text entry in progress; false when the editor is in a state
  // that opens no menu (playback, a save being committed, a drag, a pan,
  // the colour picker, a 3D scene's orbit camera).
  virtual bool prepare_context_menu() = 0;
  // Whether a node the chosen action created may be selected.
  [[nodiscard]] virtual bool menu_selectable(const domain::NodeId &node) const = 0;
  // Whether the copied node is still there to paste.
  [[nodiscard]] virtual bool menu_can_paste() const = 0;
  // The menu takes the keyboard from the prompt field and the canvas pan.
  virtual void menu_leave_fields() = 0;

 protected:
  ~ContextMenuFields() = default;
};

class CanvasContextMenu final : public StaleMenu {
 public:
  CanvasContextMenu(EditorContext &context, Bands &bands, PanelRequests &panel_controller, SelectionChanges &selection,
                    ProtocolEdits &edits, CommandExecutor &commands, KeyboardFocus &keys, ControlRequests &requests,
                    ContextMenuFields &fields);

  // A secondary press at `cursor` (window pixels) in a window of `window`
  // pixels: the menu for the selected nodes, shown as the floating band;
  // nothing in a blocked state, on empty canvas or in the top band.
  void open(base::Vec2 cursor, shell::PhysicalSize window);
  // Pointer movement (window points) while the menu is shown.
  void hover(float x, float y);
  // A press or release (window points) the menu's rows did not take.
  void pointer(bool pressed, bool primary, base::Vec2 point);
  // A row of the shown menu was picked (its stamp and action); a row of
  // another menu changes nothing.
  void choose(const widgets::context_menu::MenuContext &stamp, std::uint8_t action);
  // One action (0 to 11) on `targets`, one undo step; a refusal of any of
  // its edits rolls the whole action back and is logged.
  void run(std::uint8_t action, std::vector<domain::NodeId> targets);
  // Whether the selection context is still the one `session` opened for.
  [[nodiscard]] bool current(const ContextMenuSession &session) const;
  // Drops the menu with its floating band.
  void drop();
  void drop_if_stale() override {
    if (session_ && !current(*session_)) drop();
  }
  // Forgets the menu, whose band has gone already or is being replaced.
  void forget() { session_.reset(); }
  [[nodiscard]] const std::optional<ContextMenuSession> &session() const { return session_; }
  // Moved each time the shown menu changes: it opens, closes, or a hover or
  // press reached it.
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

 private:
  EditorContext &context_;
  Bands &bands_;
  PanelRequests &panel_controller_;
  SelectionChanges &selection_;
  ProtocolEdits &edits_;
  CommandExecutor &commands_;
  KeyboardFocus &keys_;
  ControlRequests &requests_;
  ContextMenuFields &fields_;
  std::optional<ContextMenuSession> session_;
  std::uint64_t serial_ = 0;
  ShownStamp shown_;
};

}  // namespace florn::renderer::window
