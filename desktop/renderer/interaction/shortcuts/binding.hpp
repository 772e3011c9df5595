#pragma once
// The editor's keyboard shortcuts: `Binding` records, the constant table of
// 64 bindings in listing order (`bindings`), whether a key event triggers a
// binding (`Binding::matches`), its legend ("⇧⌘S") and the chord text of
// any key event (`chord`, for "unbound chord: {0}"), and the display rows
// of the settings screen's shortcuts list (`rows`).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/math/vec2.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::shortcuts {

enum class ShiftState : std::uint8_t { Up, Down, Either };

enum class Tool : std::uint8_t { Move, Rectangle, Frame, Comment, Text, Pen, Ellipse, Line, Scale };
enum class AlignEdge : std::uint8_t { Top, Left, Bottom, Right, CentreHorizontally, CentreVertically };
enum class Arrange : std::uint8_t { BringToFront, BringForward, SendBackward, SendToBack };

// What a binding triggers; the key handler interprets it.
struct Action {
  enum class Kind : std::uint8_t {
    PixelGrid,
    SnapToPixel,
    ToggleMask,
    RemoveSelectedPoints,
    ConnectEndpoints,
    NewProject,
    Open,
    Save,
    SaveAs,
    ToggleLeftPanel,
    SelectTool,
    Unavailable,  // `feature` names what is not available
    Duplicate,
    Group,
    Ungroup,
    AddAutoLayout,
    RemoveAutoLayout,
    Nudge,  // by `nudge`
    Align,
    SelectAll,
    SelectParent,
    ActualSize,
    Settings,
    FocusAgent,
    Undo,
    Redo,
    Arrange,
    ZoomIn,
    ZoomOut,
    ZoomToFit,
    ZoomToSelection,
    ZoomToPointer,
    ClearCancelLeave,
    SelectChildrenOrFinishPath,
    PanCanvas,
  };

  Kind kind = Kind::Unavailable;
  Tool tool = Tool::Move;
  AlignEdge align = AlignEdge::Top;
  Arrange arrange = Arrange::BringToFront;
  base::Vec2 nudge;
  std::string_view feature;

  friend bool operator==(const Action&, const Action&) = default;
};

struct Binding {
  std::string_view section;
  std::string_view label;
  // The first is shown; the others match too. Characters as typed, or
  // "Enter", "Space", "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp",
  // "Backspace", "Delete", "Escape".
  std::vector<std::string_view> keys;
  Action action;
  ShiftState shift = ShiftState::Up;
  bool command = false;
  bool control = false;
  bool option = false;
  bool any_modifiers = false;  // no modifier is checked

  // Whether the key event triggers the binding: modifiers as the binding
  // asks (unless any), and the key among its keys, ASCII letters folded.
  [[nodiscard]] bool matches(const shell::LogicalKey& key, shell::Modifiers modifiers) const;
  // "⌃", "⇧", "⌘", "⌥" as set, the first key's legend, " + drag" for panning.
  [[nodiscard]] std::string legend() const;
  // The legend as a person on this platform reads it (`ui::platform_legend`:
  // "⇧⌘S" reads "Ctrl+Shift+S"), for tooltips, menus and the settings list.
  [[nodiscard]] std::string shown_legend() const;
};

// The editor's 64 bindings in listing order.
[[nodiscard]] std::span<const Binding> bindings();

// One line of the shortcuts list the settings screen shows.
struct ShortcutRow {
  std::string label;
  std::string legend;
  std::string group;

  friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

// The 64 bindings in listing order (label, shown legend, section), then the 3D
// gizmo's three modes ("Translate" W, "Rotate" E, "Scale" R): 67 rows.
[[nodiscard]] std::vector<ShortcutRow> rows();

// The chord of a key event: "⌘", "⇧", "⌥", "⌃" as held, then the key.
[[nodiscard]] std::string chord(const shell::LogicalKey& key, shell::Modifiers modifiers);

}  // namespace florn::renderer::shortcuts
