#pragma once
// `Surface`: the floating rectangle every in-canvas widget (context menu,
// font picker, colour picker) is built on — regions named by role, keyboard
// focus, hover and press, scroll areas and single-line text fields — and
// `place_beside`, the placement of a widget next to its anchor. Geometry is
// in window points. Start with `Surface::key` and `Surface::overlay`.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::widgets::surface {

// The keys the widgets take, one byte each.
enum class WidgetKey : std::uint8_t {
  Tab = 0,  // Shift-Tab with the shift flag
  Escape = 1,
  Left = 2,
  Right = 3,
  Home = 4,  // start of the field
  End = 5,   // end of the field
  Backspace = 6,
  Delete = 7,  // forward
  SelectAll = 8,
};

// The pointer events the widgets take.
enum class PointerPhase : std::uint8_t { Move = 0, Press = 1, Release = 2 };

// What `Surface::key` answers.
enum class KeyAnswer : std::uint8_t { NotHandled = 0, Handled = 1, Close = 2 };

// Origin and size; contains its left and top edges, not its right and bottom.
struct Rect {
  base::Vec2 origin;
  base::Vec2 size;

  [[nodiscard]] bool contains(base::Vec2 point) const {
    return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + size.x && point.y < origin.y + size.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A button or row: no state of its own.
struct Plain {
  friend bool operator==(const Plain&, const Plain&) = default;
};

// A single-line field: UTF-8 text and byte offsets of caret and anchor (the
// selection lies between them).
struct TextField {
  std::string text;
  std::size_t caret = 0;
  std::size_t anchor = 0;

  // Caret motion, deletion and select all over whole UTF-8 characters
  // (defined with the field's key handling in widgets/input); false for a
  // key a field does not take.
  bool key(WidgetKey key, bool shift);

  friend bool operator==(const TextField&, const TextField&) = default;
};

// 0 ≤ offset ≤ max_offset on each axis.
struct ScrollArea {
  base::Vec2 offset;
  base::Vec2 max_offset;

  friend bool operator==(const ScrollArea&, const ScrollArea&) = default;
};

struct Region {
  std::variant<Plain, TextField, ScrollArea> kind;
  std::string_view role;  // a static text
  Rect rect;              // relative to the surface's origin

  friend bool operator==(const Region&, const Region&) = default;
};

struct Surface {
  std::vector<Region> regions;
  base::Vec2 origin;
  base::Vec2 size;
  std::optional<std::string_view> focused;
  std::optional<std::string_view> hovered;
  std::optional<std::string_view> pressed;
  bool closed = false;  // ignores all input and draws nothing

  // Tab cycles the focus (Shift-Tab backwards), wrapping; Escape asks to be
  // closed and changes nothing; other keys go to a focused text field.
  // A closed surface answers NotHandled.
  KeyAnswer key(WidgetKey key, bool shift);
  // A wheel event at a window point: true when a scroll area under it took
  // it (a non-finite delta is taken and moves nothing).
  bool scroll(base::Vec2 point, float dx, float dy);
  // Sets the closed flag and clears focus, hover and press.
  void close();

  // The surface rectangle in window points.
  [[nodiscard]] Rect rect() const { return Rect{origin, size}; }
  // The role of the last region under a window point; none outside them.
  [[nodiscard]] std::optional<std::string_view> hit(base::Vec2 point) const;
  // The first region bearing `role`, or null.
  [[nodiscard]] Region* find(std::string_view role);
  [[nodiscard]] const Region* find(std::string_view role) const;
  // The last region bearing `role`, or null.
  [[nodiscard]] Region* find_last(std::string_view role);

  // Shadow, border and background; empty when closed or of no area.
  [[nodiscard]] selection::Overlay overlay(const canvas_chrome::ChromePalette& palette) const;
};

// One axis of `place_beside`: the position relative to the area's origin
// and the size.
struct AxisPlacement {
  float position = 0.0F;
  float size = 0.0F;
};
// `anchor` and `top` relative to the area origin, `area` the area's size,
// `natural` the widget's size: the widget starts at `anchor`, or ends at
// `top` when it would stick out, and is kept inside the area.
[[nodiscard]] AxisPlacement place_axis(float anchor, float top, float area, float natural);

// An anchor: a point and the height of what it marks (the widget opens
// below it).
struct Anchor {
  base::Vec2 point;
  float height = 0.0F;
};
// The widget's rectangle beside the anchor inside `area` (window points),
// never larger than the area; NaN sizes count as 0.
[[nodiscard]] Rect place_beside(const Anchor& anchor, base::Vec2 natural, const Rect& area);

// Plain filled rectangle quad in window points.
[[nodiscard]] scene_draw::QuadDraw fill_quad(const Rect& rect, const std::array<float, 4>& color);

// The drop shadow surfaces share: a quad relative to the surface rectangle.
struct SurfaceShadow {
  base::Vec2 offset;  // added to the surface origin
  base::Vec2 grow;    // added to the surface size
  scene_draw::QuadDraw quad;  // colour, corners and blur as taken

  friend bool operator==(const SurfaceShadow&, const SurfaceShadow&) = default;
};
// The shadow of a reference omnibar overlay whose strip lies at `strip`:
// its first quad with a positive blur; none without one.
[[nodiscard]] std::optional<SurfaceShadow> shadow_from(const selection::Overlay& reference, const Rect& strip);
// The process-wide shadow, taken once from the omnibar strip's overlay.
[[nodiscard]] const std::optional<SurfaceShadow>& surface_shadow(const canvas_chrome::ChromePalette& palette);

}  // namespace florn::renderer::widgets::surface
