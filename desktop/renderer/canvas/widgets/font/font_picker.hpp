#pragma once
// `FontPicker`: the floating font-family chooser opened over the canvas for
// the selected text — a filter field over a scrolling list of the installed
// families, filtered case-insensitively as the person types. A pick answers
// one "text family" property command. Start with `FontPicker::open`.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "protocol/codec/command.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/canvas/widgets/font/font_catalogue.hpp"
#include "renderer/canvas/widgets/input/band_text_editing.hpp"
#include "renderer/canvas/widgets/surface/surface.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::widgets::font {

inline constexpr float picker_width = 320.0F;
inline constexpr float picker_height = 360.0F;
inline constexpr float row_height = 28.0F;
inline constexpr float list_height = 292.0F;
inline constexpr float filter_advance = 7.2F;  // monospaced filter text
inline constexpr std::size_t filter_shown = 36;  // characters

inline constexpr std::string_view filter_role = "font-filter";
inline constexpr std::string_view list_role = "font-list";

// What `text_context` answers.
enum class TextContext : std::uint8_t { NothingToCopy = 0, CanCopy = 1, NotOverField = 2 };

class FontPicker {
 public:
  // Beside the anchor rectangle (window points) inside the window, the
  // filter focused and empty, the list computed (still loading while the
  // catalogue is).
  [[nodiscard]] static FontPicker open(const surface::Rect& anchor, std::shared_ptr<const FontCatalogue> catalogue,
                                       std::string current_family, base::Vec2 window,
                                       std::shared_ptr<const application::clipboard::Clipboard> clipboard);

  // Lists the families containing the lower-cased filter, in catalogue
  // order, when the filter changed or the catalogue became available; the
  // list scrolls back to its top.
  void refresh();
  // Tab and Escape act on the picker; the other keys edit the filter.
  void key(surface::WidgetKey key, bool shift);
  // One editing command: Tab cycles the focus, Escape closes; others edit
  // the focused filter, which keeps only printable ASCII (typed text with
  // another character is refused, a paste bringing one is undone).
  void edit_key(const ui::KeyEvent& command);
  // A release over the list row its press started in the list picks that
  // family (only a whole visible row): one command, and the picker closes.
  // A press outside closes it.
  [[nodiscard]] std::vector<protocol::Command> pointer(surface::PointerPhase phase, base::Vec2 point);
  // Whether copy applies at the point: NotOverField elsewhere (or closed);
  // otherwise the filter takes the focus.
  TextContext text_context(base::Vec2 point);
  // Frame, filter field, caret and selection, status text and visible rows.
  [[nodiscard]] selection::Overlay overlay(const canvas_chrome::ChromePalette& palette) const;

  [[nodiscard]] const surface::Surface& surface() const { return surface_; }
  [[nodiscard]] surface::Surface& surface() { return surface_; }
  [[nodiscard]] const std::vector<std::size_t>& filtered() const { return filtered_; }
  [[nodiscard]] const std::string& last_filter() const { return last_filter_; }
  [[nodiscard]] bool refreshed() const { return refreshed_; }
  [[nodiscard]] const input::BandTextEditing& filter() const { return filter_; }
  [[nodiscard]] const std::string& current_family() const { return current_family_; }
  [[nodiscard]] bool closed() const { return surface_.closed; }
  // The list's scroll state.
  [[nodiscard]] const surface::ScrollArea& list() const;
  // The first filter character shown: max(caret − 35, 0).
  [[nodiscard]] std::size_t first_shown() const;

 private:
  explicit FontPicker(std::shared_ptr<const application::clipboard::Clipboard> clipboard)
      : filter_(std::move(clipboard)) {}
  surface::ScrollArea& list_area();

  surface::Surface surface_;
  std::vector<std::size_t> filtered_;
  std::string last_filter_;
  bool refreshed_ = false;
  input::BandTextEditing filter_;
  std::string current_family_;
  std::shared_ptr<const FontCatalogue> catalogue_;
};

}  // namespace florn::renderer::widgets::font
