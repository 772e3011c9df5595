/*
 * Holds the table of keyboard shortcuts and turns key presses and table rows into matches and
 * display text. make_table builds the rows once, bindings hands them out, and Binding::matches
 * tests one row against a key with its modifiers. For display, rows lists the whole table through
 * shown_legend and appends the gizmo keys, while chord describes an arbitrary key press without
 * consulting the table. Key names produced by ui_events_name have to agree with the strings in the
 * table, since matching compares text.
 */
#include "renderer/interaction/shortcuts/binding.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <variant>

#include "base/text/unicode.hpp"
#include "ui/widgets/key_legend.hpp"

namespace florn::renderer::shortcuts {

namespace binding_detail {

// The named keys that matches accepts. A row using another one, such as "Tab" or "F1", would not
// fire for that named key until its name is added here.
constexpr std::array<std::string_view, 9> named_keys{"Enter",      "Space",     "ArrowDown", "ArrowLeft", "ArrowRight",
                                                     "ArrowUp",    "Backspace", "Delete",    "Escape"};

// Gives each named key the text used for matching and in chord. The switch has no default and ends
// in std::unreachable, so a new enumerator needs its own case; reaching the end is undefined
// behaviour.
std::string_view ui_events_name(shell::NamedKey key) {
  using K = shell::NamedKey;
  switch (key) {
    case K::enter: return "Enter";
    case K::escape: return "Escape";
    case K::tab: return "Tab";
    case K::backspace: return "Backspace";
    case K::delete_key: return "Delete";
    case K::home: return "Home";
    case K::end: return "End";
    case K::page_up: return "PageUp";
    case K::page_down: return "PageDown";
    case K::arrow_left: return "ArrowLeft";
    case K::arrow_right: return "ArrowRight";
    case K::arrow_up: return "ArrowUp";
    case K::arrow_down: return "ArrowDown";
    case K::space: return "Space";
    case K::shift: return "Shift";
    case K::control: return "Control";
    case K::alt: return "Alt";
    case K::super: return "Meta";
    case K::f1: return "F1";
    case K::f2: return "F2";
    case K::f3: return "F3";
    case K::f4: return "F4";
    case K::f5: return "F5";
    case K::f6: return "F6";
    case K::f7: return "F7";
    case K::f8: return "F8";
    case K::f9: return "F9";
    case K::f10: return "F10";
    case K::f11: return "F11";
    case K::f12: return "F12";
    case K::unidentified: return "Unidentified";
  }
  std::unreachable();
}

// Ignores case for ASCII letters only, so "S" typed with Shift equals "s" in the table. Other
// bytes, including those of multi-byte UTF-8 characters, have to be identical.
bool fold_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// True when at least one bit of `bit` is set; the callers here pass a single modifier.
bool down(shell::Modifiers modifiers, shell::Modifiers bit) { return (modifiers & bit) != 0; }

using Kind = Action::Kind;

// These helpers set the kind and at most the one payload that belongs to it; the other fields of
// Action keep their defaults.
Action act(Kind kind) { return Action{.kind = kind}; }
Action tool(Tool t) { return Action{.kind = Kind::SelectTool, .tool = t}; }
Action unavailable(std::string_view feature) { return Action{.kind = Kind::Unavailable, .feature = feature}; }
// Positive y is down: "Nudge up" in the table passes −1.
Action nudge(float x, float y) { return Action{.kind = Kind::Nudge, .nudge = {x, y}}; }
Action align(AlignEdge edge) { return Action{.kind = Kind::Align, .align = edge}; }
Action arrange(Arrange direction) { return Action{.kind = Kind::Arrange, .arrange = direction}; }

// Modifier sets of the table.
struct Mods {
  ShiftState shift = ShiftState::Up;
  bool command = false;
  bool control = false;
  bool option = false;
  // When set, matches skips every modifier check and the other fields have no effect on matching.
  bool any = false;
};
constexpr Mods up{};
constexpr Mods shifted{ShiftState::Down};
constexpr Mods cmd{ShiftState::Up, true};
constexpr Mods shift_cmd{ShiftState::Down, true};
constexpr Mods opt{ShiftState::Up, false, false, true};
// ShiftState::Up is only a placeholder here, because `any` switches the Shift test off.
constexpr Mods any{ShiftState::Up, false, false, false, true};

// Spreads the modifier set over the fields of Binding. The initialiser is positional, with the
// modifiers after the action in the order shift, command, control, option, any.
Binding row(std::string_view section, std::string_view label, std::vector<std::string_view> keys, Mods mods,
            Action action) {
  return Binding{section, label,        std::move(keys), action,       mods.shift,
                 mods.command, mods.control, mods.option, mods.any};
}

// Builds the rows in the order in which the shortcut list shows them. Several rows share a key and
// differ only in modifiers: "g" groups with Command, ungroups with Shift added, and stands for the
// unavailable wrap with Command and Option. A new row therefore needs a combination of key and
// modifiers not yet taken.
std::vector<Binding> make_table() {
  const Mods cmd_ctrl{ShiftState::Up, true, true};
  const Mods cmd_opt{ShiftState::Up, true, false, true};
  const Mods shift_opt{ShiftState::Down, false, false, true};
  // Zooming accepts Shift up or down, because "+" and "_" need Shift on many keyboard layouts
  // while "=" and "-" do not.
  const Mods cmd_either{ShiftState::Either, true};
  // The first key of a row is the one its legend shows; the rest are alternatives that only
  // matching sees. Rows with Shift list both symbols of a key, such as "1" and "!", because case
  // folding cannot relate the two.
  return {
      row("View", "Pixel grid", {"'"}, cmd, act(Kind::PixelGrid)),
      row("View", "Snap to pixel", {"'", "\""}, shift_cmd, act(Kind::SnapToPixel)),
      row("Editing", "Toggle mask", {"m"}, cmd_ctrl, act(Kind::ToggleMask)),
      row("Path editing", "Remove selected points", {"x", "Backspace", "Delete"}, up,
          act(Kind::RemoveSelectedPoints)),
      row("Path editing", "Connect endpoints", {"j"}, cmd, act(Kind::ConnectEndpoints)),
      row("File", "New project…", {"n"}, cmd, act(Kind::NewProject)),
      row("File", "Open…", {"o"}, cmd, act(Kind::Open)),
      row("File", "Save", {"s"}, cmd, act(Kind::Save)),
      row("File", "Save as…", {"s"}, shift_cmd, act(Kind::SaveAs)),
      row("View", "Toggle left panel", {"\\"}, cmd, act(Kind::ToggleLeftPanel)),
      row("Canvas tools (2D)", "Move", {"v"}, up, tool(Tool::Move)),
      row("Canvas tools (2D)", "Rectangle", {"r"}, up, tool(Tool::Rectangle)),
      row("Canvas tools (2D)", "Frame", {"f"}, up, tool(Tool::Frame)),
      row("Canvas tools (2D)", "Comment", {"c"}, up, tool(Tool::Comment)),
      row("Canvas tools (2D)", "Text", {"t"}, up, tool(Tool::Text)),
      row("Canvas tools (2D)", "Pen", {"p"}, up, tool(Tool::Pen)),
      row("Canvas tools (2D)", "Hand (unavailable)", {"h"}, up, unavailable("Hand tool")),
      row("Canvas tools (2D)", "Ellipse", {"o"}, up, tool(Tool::Ellipse)),
      row("Canvas tools (2D)", "Line", {"l"}, up, tool(Tool::Line)),
      row("Canvas tools (2D)", "Scale", {"k"}, up, tool(Tool::Scale)),
      row("Canvas tools (2D)", "Hold zoom (unavailable)", {"z"}, up, unavailable("Zoom tool")),
      row("Editing", "Duplicate", {"d"}, cmd, act(Kind::Duplicate)),
      row("Editing", "Group", {"g"}, cmd, act(Kind::Group)),
      row("Editing", "Ungroup", {"g"}, shift_cmd, act(Kind::Ungroup)),
      row("Editing", "Wrap in frame (unavailable)", {"g"}, cmd_opt, unavailable("Wrap in frame")),
      row("Layout", "Add auto layout", {"a"}, shifted, act(Kind::AddAutoLayout)),
      row("Layout", "Remove auto layout", {"a"}, shift_opt, act(Kind::RemoveAutoLayout)),
      row("Transform", "Flip horizontal (unavailable)", {"h"}, shifted, unavailable("Flip horizontal")),
      row("Transform", "Flip vertical (unavailable)", {"v"}, shifted, unavailable("Flip vertical")),
      row("Transform", "Nudge left", {"ArrowLeft"}, up, nudge(-1, 0)),
      row("Transform", "Nudge right", {"ArrowRight"}, up, nudge(1, 0)),
      row("Transform", "Nudge up", {"ArrowUp"}, up, nudge(0, -1)),
      row("Transform", "Nudge down", {"ArrowDown"}, up, nudge(0, 1)),
      row("Transform", "Nudge left 10", {"ArrowLeft"}, shifted, nudge(-10, 0)),
      row("Transform", "Nudge right 10", {"ArrowRight"}, shifted, nudge(10, 0)),
      row("Transform", "Nudge up 10", {"ArrowUp"}, shifted, nudge(0, -10)),
      row("Transform", "Nudge down 10", {"ArrowDown"}, shifted, nudge(0, 10)),
      row("Align", "Align top", {"w"}, opt, align(AlignEdge::Top)),
      row("Align", "Align left", {"a"}, opt, align(AlignEdge::Left)),
      row("Align", "Align bottom", {"s"}, opt, align(AlignEdge::Bottom)),
      row("Align", "Align right", {"d"}, opt, align(AlignEdge::Right)),
      row("Align", "Centre horizontally", {"h"}, opt, align(AlignEdge::CentreHorizontally)),
      row("Align", "Centre vertically", {"v"}, opt, align(AlignEdge::CentreVertically)),
      row("Selection", "Select all", {"a"}, cmd, act(Kind::SelectAll)),
      row("Selection", "Select parent", {"Enter"}, shifted, act(Kind::SelectParent)),
      row("Components", "Make component (unavailable)", {"k"}, cmd_opt, unavailable("Make component")),
      row("Components", "Detach instance (unavailable)", {"x"}, cmd_opt, unavailable("Detach instance")),
      row("View", "Actual size", {"0"}, cmd, act(Kind::ActualSize)),
      row("Application", "Settings", {","}, cmd, act(Kind::Settings)),
      row("Agent", "Focus agent", {"k"}, cmd, act(Kind::FocusAgent)),
      row("Editing", "Undo", {"z"}, cmd, act(Kind::Undo)),
      row("Editing", "Redo", {"z"}, shift_cmd, act(Kind::Redo)),
      row("Arrange", "Bring to front", {"]"}, up, arrange(Arrange::BringToFront)),
      row("Arrange", "Bring forward", {"]"}, cmd, arrange(Arrange::BringForward)),
      row("Arrange", "Send backward", {"["}, cmd, arrange(Arrange::SendBackward)),
      row("Arrange", "Send to back", {"["}, up, arrange(Arrange::SendToBack)),
      row("View", "Zoom in (2D)", {"+", "="}, cmd_either, act(Kind::ZoomIn)),
      row("View", "Zoom out (2D)", {"-", "_"}, cmd_either, act(Kind::ZoomOut)),
      row("View", "Zoom to fit", {"1", "!"}, shifted, act(Kind::ZoomToFit)),
      row("View", "Zoom to selection", {"2", "@"}, shifted, act(Kind::ZoomToSelection)),
      row("View", "Zoom to pointer (2D)", {"3", "#"}, shifted, act(Kind::ZoomToPointer)),
      row("Navigation", "Clear / cancel / leave container", {"Escape"}, any, act(Kind::ClearCancelLeave)),
      row("Pen", "Select children / finish open path", {"Enter"}, up, act(Kind::SelectChildrenOrFinishPath)),
      row("Navigation", "Pan canvas", {"Space"}, any, act(Kind::PanCanvas)),
  };
}

}  // namespace binding_detail

using namespace binding_detail;

// Decides whether this row answers a key press. With Command+Shift+S, "Save" fails because it
// wants Shift up, while "Save as…" passes the modifier checks and "S" then folds to its "s".
bool Binding::matches(const shell::LogicalKey& key, shell::Modifiers modifiers) const {
  std::string_view name;
  if (const auto* named = std::get_if<shell::NamedKey>(&key)) {
    name = ui_events_name(*named);
    // Named keys outside the list are refused before modifiers or `keys` are looked at.
    if (std::ranges::find(named_keys, name) == named_keys.end()) return false;
  } else {
    // `name` only views the string inside `key`, which outlives this call.
    name = std::get<std::string>(key);
  }
  if (!any_modifiers) {
    // Command, Control and Option have to equal the row's flags exactly, so an extra modifier
    // prevents a match just as a missing one does.
    if (down(modifiers, shell::Modifier::command) != command) return false;
    if (down(modifiers, shell::Modifier::control) != control) return false;
    if (down(modifiers, shell::Modifier::alt) != option) return false;
    const bool shift_down = down(modifiers, shell::Modifier::shift);
    // ShiftState::Either passes both tests.
    if (shift == ShiftState::Up && shift_down) return false;
    if (shift == ShiftState::Down && !shift_down) return false;
  }
  return std::ranges::any_of(keys, [&](std::string_view k) { return fold_equal(k, name); });
}

// Writes the modifiers in the fixed order ⌃ ⇧ ⌘ ⌥, then the first key: "Save as…" gives "⇧⌘S" and
// "Toggle mask" gives "⌃⌘M". Shift is shown only when required, so the zoom rows, which take
// either state, show just ⌘.
std::string Binding::legend() const {
  std::string out;
  if (control) out += "⌃";
  if (shift == ShiftState::Down) out += "⇧";
  if (command) out += "⌘";
  if (option) out += "⌥";
  // `keys` must not be empty, since front() on an empty vector is undefined behaviour.
  const std::string_view first = keys.front();
  // The hyphen is replaced by a true minus sign, so "Zoom out (2D)" reads "⌘−".
  if (first == "-") {
    out += "−";
  } else if (first == "Escape") {
    out += "Esc";
  } else if (first == "Space" || first == "Enter" || first == "ArrowUp" || first == "ArrowDown" ||
             first == "ArrowLeft" || first == "ArrowRight") {
    // Appended unchanged, because the upper-casing in the next branch is meant for single
    // characters.
    out += first;
  } else {
    out += base::to_upper(first);
  }
  // Panning needs a drag as well as the key, so its legend reads "Space + drag".
  if (action.kind == Action::Kind::PanCanvas) out += " + drag";
  return out;
}

// legend() returns the same text everywhere; this passes it through the platform step, and the
// shortcut list uses the result.
std::string Binding::shown_legend() const { return ui::platform_legend(legend()); }

std::span<const Binding> bindings() {
  // A function-local static is built on the first call, with thread-safe initialisation, and lives
  // until the program exits, so spans returned earlier stay valid.
  static const std::vector<Binding> table = make_table();
  return table;
}

// Makes owned strings for each row, so the result does not depend on the table's storage.
std::vector<ShortcutRow> rows() {
  std::vector<ShortcutRow> out;
  out.reserve(64);
  for (const Binding& binding : bindings()) {
    out.push_back({std::string(binding.label), binding.shown_legend(), std::string(binding.section)});
  }
  // The gizmo's modes: display name and key, in the order translate,
  // rotate, scale.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kGizmoModes{
      {{"Translate", "w"}, {"Rotate", "e"}, {"Scale", "r"}}};
  // These keys are added for display only. They are not in bindings(), so matches never tests
  // them, and "r" can also stand for Rectangle in the table.
  for (const auto& [name, key] : kGizmoModes) {
    out.push_back({std::string(name), base::to_upper(key), "3D gizmo"});
  }
  return out;
}

// Describes any key press, bound or not. The order is ⌘ ⇧ ⌥ ⌃, which differs from legend():
// Command+Shift+s gives "⌘⇧S" here but "⇧⌘S" there, so the two texts cannot be compared to find a
// binding.
std::string chord(const shell::LogicalKey& key, shell::Modifiers modifiers) {
  std::string out;
  if (down(modifiers, shell::Modifier::command)) out += "⌘";
  if (down(modifiers, shell::Modifier::shift)) out += "⇧";
  if (down(modifiers, shell::Modifier::alt)) out += "⌥";
  if (down(modifiers, shell::Modifier::control)) out += "⌃";
  if (const auto* named = std::get_if<shell::NamedKey>(&key)) {
    // Named keys keep their full name and are not filtered, so Escape reads "Escape" where
    // legend() has "Esc", and F5 appears although matches refuses it.
    out += ui_events_name(*named);
  } else {
    // Relies on the key holding a string whenever it is not a NamedKey; std::get throws
    // std::bad_variant_access otherwise.
    out += base::to_upper(std::get<std::string>(key));
  }
  return out;
}

}  // namespace florn::renderer::shortcuts
