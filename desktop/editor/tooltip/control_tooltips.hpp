#pragma once
// `ControlTooltips`: the window's control tooltip. It finds the control
// under the pointer that has a tooltip (on a full-window screen, over the
// panels, the canvas clusters or a cut frame label), keeps when its tooltip shows
// (`TooltipState`) and draws the showing one for a frame. What only the
// window knows (where the pointer is, whether the canvas holds it) it asks
// of its `ControlTooltipHost`. Start with `update`.

#include <cstdint>
#include <optional>

#include "base/math/vec2.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/tooltip/tooltip_state.hpp"
#include "renderer/canvas/canvas_chrome/chrome_layout.hpp"
#include "renderer/interaction/selection/overlay.hpp"
#include "shell/shell.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

class Bands;
class ShownPickers;
class Screens;
struct Playback;

// What the control tooltips ask of the window.
class ControlTooltipHost {
 public:
  // The pointer in the window, in physical pixels.
  [[nodiscard]] virtual base::Vec2 pointer_pixel() const = 0;
  // Whether the canvas holds the pointer (a drag, a marquee, a pan, ...).
  [[nodiscard]] virtual bool canvas_busy() const = 0;

 protected:
  ~ControlTooltipHost() = default;
};

// The controls floating over the canvas as the frame lays them out: the
// zoom control and the prompt strip (device pixels), and whether the strip's
// send button stands for stopping the running agent turn.
struct CanvasClusters {
  canvas_chrome::ChromeLayout layout;
  bool running = false;
};

class CanvasClustersSource {
 public:
  [[nodiscard]] virtual CanvasClusters canvas_clusters() const = 0;

 protected:
  ~CanvasClustersSource() = default;
};

// A one-line text of `rows` (overlay texts in window points) whose box
// holds (x, y) and whose whole text is wider than that box: key
// "font/{x}/{y}" (the box's corner), the whole text as its label, the box
// as its anchor. None elsewhere, and for a text that fits.
[[nodiscard]] std::optional<ui::Target> font_row_tooltip(const selection::Overlay& rows, float x, float y);

class ControlTooltips {
 public:
  ControlTooltips(EditorContext& context, const Screens& screens, const Playback& playback, const Bands& bands,
                  const shell::PhysicalSize& window_size, const ui::Palette& palette, const ControlTooltipHost& host,
                  const ShownPickers* pickers = nullptr, const CanvasClustersSource* clusters = nullptr)
      : context_(context), screens_(screens), playback_(playback), bands_(bands), window_size_(window_size), palette_(palette),
        host_(host), pickers_(pickers), clusters_(clusters) {}

  // Re-evaluates the control tooltip: `moved` after the pointer or the view
  // changed, else a timer check.
  void update(std::uint64_t now_ms, bool moved);
  // Hides and forgets the tooltip.
  void clear(std::uint64_t now_ms);
  // A mouse button went down or up; no tooltip shows while one is held.
  void button(bool pressed) { tooltip_.button_held = pressed; }
  // The control under the pointer that has a tooltip; none elsewhere.
  [[nodiscard]] std::optional<ui::Target> target() const;
  // The showing tooltip drawn in the window's view; empty when none shows.
  [[nodiscard]] selection::Overlay overlay() const;
  [[nodiscard]] const TooltipState& state() const { return tooltip_; }
  // When a pending tooltip is due (ms on the panels' clock), for the idle
  // pass's wait.
  [[nodiscard]] std::optional<std::uint64_t> due_ms() const { return tooltip_.due(); }

 private:
  // The panels' or the canvas clusters' control at (x, y) in points.
  [[nodiscard]] std::optional<ui::Target> panel_target(float x, float y) const;
  // The open colour picker's control at (x, y) in points: a style swatch,
  // the eyedropper or the close button; none elsewhere on it.
  [[nodiscard]] std::optional<ui::Target> colour_picker_target(float x, float y) const;
  // The canvas clusters' button under `pixel` (device pixels): zoom out,
  // zoom in or the strip's send button; none elsewhere.
  [[nodiscard]] std::optional<ui::Target> cluster_target(base::Vec2 pixel) const;
  // The open scene's frame label under `pixel` (device pixels) that is cut
  // short on the canvas: key "caption/{node id}/{x}/{y}" (the label's
  // corner in points), the frame's whole name as its label. None for a
  // label that shows the whole name, off the labels and while a prototype
  // plays.
  [[nodiscard]] std::optional<ui::Target> caption_target(base::Vec2 pixel) const;

  EditorContext& context_;
  const Screens& screens_;
  const Playback& playback_;
  const Bands& bands_;
  const shell::PhysicalSize& window_size_;
  const ui::Palette& palette_;
  const ControlTooltipHost& host_;
  const ShownPickers* pickers_;
  const CanvasClustersSource* clusters_;
  TooltipState tooltip_;
};

}  // namespace florn::renderer::window
