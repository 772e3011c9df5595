#pragma once
// `PickerSurface`: the floating panel state the colour picker stands on: its
// hit regions (each named by a role), origin and size, focus, hover and
// press, and the closed flag; plus `PickerText`, the focused field's editing
// session joined to a clipboard. Both keep to the shape of the shared
// floating surface and band text editing, so the picker can move onto them.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "application/clipboard/clipboard.hpp"
#include "base/math/vec2.hpp"
#include "renderer/canvas_chrome/chrome_layout.hpp"
#include "renderer/selection/overlay.hpp"
#include "ui/events.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/text_session.hpp"

namespace florn::renderer::widgets::colour {

// x, y, width, height; left and top edges inside, right and bottom outside.
using RegionRect = ui::Rect;

// One hit region, relative to the panel's origin. A scroll area keeps its
// offset within 0 and `max_offset` on each axis.
struct PickerItem {
  std::string_view role;
  RegionRect rect;
  bool scroll = false;
  base::Vec2 offset;
  base::Vec2 max_offset;

  friend bool operator==(const PickerItem&, const PickerItem&) = default;
};

struct PickerSurface {
  std::vector<PickerItem> items;
  base::Vec2 origin;
  base::Vec2 size;
  std::optional<std::string_view> focused;
  std::optional<std::string_view> hovered;
  std::optional<std::string_view> pressed;
  bool closed = false;

  // The vertical offset of the first scroll area; 0 without one.
  [[nodiscard]] float scroll_offset() const;
  // Whether the window point lies on the panel.
  [[nodiscard]] bool contains(float x, float y) const;
  // The first item bearing `role`.
  [[nodiscard]] const PickerItem* find(std::string_view role) const;
  // The role of the last item under the point relative to the origin.
  [[nodiscard]] std::optional<std::string_view> role_at(float rel_x, float rel_y) const;
  // Tab: the item after the focused one (wrapping; the first without
  // focus); with `shift` the one before (the last without focus). Without
  // items the focus goes.
  void cycle_focus(bool shift);
  // The panel's frame: a border quad over the panel and the card inside it,
  // inset by 1 point. Empty when closed or without area.
  [[nodiscard]] selection::Overlay overlay(const canvas_chrome::ChromePalette& palette) const;
};

// The focused field's session and the clipboard its copy, cut and paste use.
class PickerText {
 public:
  explicit PickerText(std::shared_ptr<const application::clipboard::Clipboard> clipboard)
      : clipboard_(std::move(clipboard)) {}

  [[nodiscard]] ui::TextSession& session() { return session_; }
  [[nodiscard]] const ui::TextSession& session() const { return session_; }
  // Applies the edit, then serves the clipboard request it left: a copy is
  // written out; a paste inserts the clipboard's first line (up to the
  // first CR or LF) in place of the selection. No clipboard does nothing.
  void apply(const ui::KeyEvent& key);

 private:
  ui::TextSession session_;
  std::shared_ptr<const application::clipboard::Clipboard> clipboard_;
};

}  // namespace florn::renderer::widgets::colour
