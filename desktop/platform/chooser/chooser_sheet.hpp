#pragma once
// `ChooserSheet`: the approved-root chooser drawn as a modal sheet of the
// editor window with the toolkit's `WindowSurface`: title, the folder
// shown, the filter, a page of entries, and Up, Cancel (and Choose for
// folder choosers). Typing filters, Backspace goes up once the filter is
// empty, Escape cancels; Tab, Enter and Space work the focused control.
// The host lays out and draws `surface`, feeds events and drops the sheet
// once `finished`.

#include <cstddef>
#include <cstdint>

#include "platform/chooser/root_chooser.hpp"
#include "ui/events.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::platform {

class ChooserSheet {
 public:
  static constexpr std::size_t kRowsShown = 6;
  // Local action codes of the sheet's controls.
  static constexpr std::uint32_t kEntry = 1;  // data: index into the shown entries
  static constexpr std::uint32_t kUp = 2;
  static constexpr std::uint32_t kCancel = 3;
  static constexpr std::uint32_t kChoose = 4;

  ChooserSheet(RootChooser chooser, bool dark);

  [[nodiscard]] const RootChooser& chooser() const { return chooser_; }
  [[nodiscard]] bool finished() const { return chooser_.finished(); }
  [[nodiscard]] ui::WindowSurface& surface() { return surface_; }
  [[nodiscard]] const ui::WindowSurface& surface() const { return surface_; }
  // The first entry on the page.
  [[nodiscard]] std::size_t first_row() const { return first_row_; }

  // Both rebuild the surface when they changed anything.
  void pointer(const ui::PointerEvent& event);
  void key(const ui::KeyEvent& event);
  void set_dark(bool dark);
  // Centres the sheet over a window of `width` × `height` points (the
  // welcome window's 720 × 480 until told).
  void set_area(float width, float height);

 private:
  void rebuild();
  void run(const ui::SurfaceAction& action);

  RootChooser chooser_;
  ui::WindowSurface surface_;
  bool dark_ = false;
  float width_ = 720.0F;
  float height_ = 480.0F;
  std::size_t first_row_ = 0;
};

}  // namespace florn::platform
