#pragma once
// The small widgets panels are made of: `Label`, `Button`, `Swatch`, the
// `Menu` (rows with shortcut legends and unavailable rows) and the two drop
// indicators shown while a layer row or a stack row is dragged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/intent.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

struct Label {
  std::string text;
  bool mono = false;

  // One span: "Inter" 12, or "JetBrains Mono" 11.5 when mono, `foreground`.
  // Not moved: the parent's layout places it.
  static NodeId build(Builder& builder, const NodeId& parent, std::string_view role, const Label& label);
};

struct Button {
  // The field box (28 high, `muted`) keeping its auto layout, with the label
  // under "{role}/label".
  static NodeId build(Builder& builder, const NodeId& parent, std::string_view role, const std::string& label,
                      float width);
};

struct Swatch {
  // A 28 × 28 frame filled with `colour`.
  static NodeId build(Builder& builder, const NodeId& parent, std::string_view role, domain::Rgba colour);
};

struct MenuItem {
  std::string label;
  Intent intent;
};

// The rows a menu hands back: (row id, what choosing it asks for).
using MenuControls = std::vector<std::pair<NodeId, Intent>>;

// A label split into its text and an optional shortcut legend.
struct LegendSplit {
  std::string text;
  std::optional<std::string> legend;
};

struct Menu {
  // Rows of 32 high (menus up to 168 wide, gap 2) or 28 (wider, no gap);
  // `Intent::Unavailable` rows look disabled and are no control.
  static MenuControls build(Builder& builder, const NodeId& parent, std::string_view role,
                            const std::vector<MenuItem>& items, float width);
  // The legend is the last word when it is modifiers followed by a key
  // ("⌘X", "⇧⌘S"), or only "⌘⇧⌥⌃[]" and digits with at least one modifier
  // or bracket. It keeps the marks; rows show it as `platform_legend`.
  [[nodiscard]] static LegendSplit split_legend(std::string_view label);
};

struct DropIndicator {
  std::uint32_t depth = 0;
  float y = 0.0F;
  bool into = false;  // onto the row rather than between rows

  static NodeId build(Builder& builder, const NodeId& parent, std::string_view role, const DropIndicator& indicator);
};

struct StackDropIndicator {
  // A 248 × 2 `foreground` bar "inspector/stack-drop-indicator" at (x, y),
  // outside its parent's auto layout.
  static NodeId build(Builder& builder, const NodeId& parent, float x, float y);
};

}  // namespace florn::ui
