#pragma once
// `CanvasInput`: the canvas side of the window's input. It routes what the
// full-window screens leave (input_routing.cpp): the text menu, the colour
// and font pickers, the widgets, the comments and the panels, then playback
// and the canvas itself; it hands the pointer to the canvas tools as events
// (canvas_input.cpp), takes a press on a prototype link or a prompt note's
// "Run" before the tools (chrome_press.cpp), and keeps the pointer's state
// (a `PointerState`: where it is, the modifiers held, the pan key), the
// hover and the gizmo's mode and drag. It is the prototype player's
// `PlaybackHost`, the control tooltips' host, the pickers' `CanvasHold`,
// the widgets' `CanvasBusy` and `CanvasPointer`, the edits' and the
// history's `CanvasHover` and the gizmo's `GizmoState`; it is handed the
// roles it routes to as `CanvasInputTargets`, and what only the window can do
// it asks of its `CanvasInputHost`.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <utility>

#include "base/math/vec2.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/documents/canvas_hover.hpp"
#include "editor/picker/canvas_hold.hpp"
#include "editor/input/canvas_pointer.hpp"
#include "editor/input/canvas_tools.hpp"
#include "editor/input/gizmo_mode.hpp"
#include "editor/context/pointer_state.hpp"
#include "editor/screens/prototype_player.hpp"
#include "editor/tooltip/control_tooltips.hpp"
#include "shell/shell.hpp"

namespace florn::platform {
class Error;
}  // namespace florn::platform

namespace florn::renderer::camera {
struct Camera2d;
struct Camera3d;
}  // namespace florn::renderer::camera

namespace florn::renderer::window {

class CanvasCommands;
class CanvasOverlays;
class CanvasPanels;
class CanvasPressTargets;
class DocumentEdits;
class PlayingPrototype;

// What the canvas road asks of the window it routes for.
class CanvasInputHost {
 public:
  [[nodiscard]] virtual Instant window_now() const = 0;
  [[nodiscard]] virtual shell::PhysicalSize window_size() const = 0;
  // A stale size (not the window's current one) is ignored.
  virtual void window_resized(std::uint32_t width, std::uint32_t height) = 0;
  // Asks the window manager to move the window with the pointer; an error
  // when there is no native window or it cannot.
  [[nodiscard]] virtual std::expected<void, platform::Error> begin_window_drag() = 0;

 protected:
  ~CanvasInputHost() = default;
};

// What the canvas road hands events to or reads, in the order it asks.
struct CanvasInputTargets {
  // The floating menus and the pickers take input wherever the pointer is.
  CanvasOverlays& overlays;
  // Then the widgets, the comments and the panels where it lies on them.
  CanvasPanels& panels;
  PlayingPrototype& prototype;
  // The canvas: its tools, what its presses reach and where its keys go.
  CanvasTools& tools;
  CanvasPressTargets& targets;
  CanvasCommands& commands;
  // Whatever gesture the pointer had open is closed when it settles.
  DocumentEdits& document;
  // A 3D scene's orbit camera, which the wheel moves.
  std::optional<camera::Camera3d>& orbit;
};

class CanvasInput final : public PlaybackHost,
                          public ControlTooltipHost,
                          public CanvasBusy,
                          public CanvasPointer,
                          public CanvasHover,
                          public GizmoState {
 public:
  CanvasInput(const EditorContext& context, CanvasInputTargets parts, CanvasInputHost& host)
      : context_(context), parts_(parts), host_(host) {}
  CanvasInput(const CanvasInput&) = delete;
  CanvasInput& operator=(const CanvasInput&) = delete;

  // The road after the full-window screens: text menu, pickers, widgets,
  // comments, panels, playback, then the canvas.
  void route_canvas_event(const shell::WindowEvent& event);
  // A right-button press at the cursor.
  void secondary_click();
  // One wheel or trackpad scroll over the canvas: pan, or zoom about the
  // cursor with Ctrl (Command) held or a plain vertical line scroll.
  void scroll_canvas(std::optional<base::Vec2> lines, std::optional<base::Vec2> pixels);
  // Ends whatever the pointer had in flight (focus lost, close).
  void settle_canvas_input();
  // The tools whose logic is still the road's: the prototype link's press
  // and the comment tool's, then a prompt note's "Run".
  [[nodiscard]] CanvasTools::WindowTools window_tools();

  // Whether a canvas drag or gesture holds the pointer.
  [[nodiscard]] bool canvas_busy() const override;
  // Whether the canvas holds the pointer for a picker: playback, a move, a
  // marquee, a create or gizmo drag and, with `path`, a path being drawn or
  // edited.
  [[nodiscard]] bool canvas_held(bool path) const override;
  // Whether the canvas pans or is about to: the pan key held, or a pan
  // drag (Space or middle button) under way.
  [[nodiscard]] bool canvas_panning() const override;
  // The pointer in window pixels.
  [[nodiscard]] base::Vec2 pointer_pixel() const override {
    return {static_cast<float>(pointer_.cursor.x), static_cast<float>(pointer_.cursor.y)};
  }

  // PlaybackHost: the playing screen's room, whether the canvas is held,
  // and the authoring view a session leaves and returns to.
  [[nodiscard]] shell::PhysicalSize window_size() const override { return host_.window_size(); }
  [[nodiscard]] bool left_panel_shown() const override { return pointer_.left_panel_shown; }
  [[nodiscard]] bool authoring_gesture() const override;
  AuthoringView leave_authoring() override;
  void return_to_authoring(AuthoringView view) override;
  [[nodiscard]] Instant window_now() const override { return host_.window_now(); }

  // CanvasPointer: the pointer's state, which the other areas are handed.
  [[nodiscard]] const PointerState& pointer() const override { return pointer_; }
  void move_cursor(CursorPosition at) override { pointer_.cursor = at; }
  void set_modifiers(shell::Modifiers modifiers) override { pointer_.modifiers = modifiers; }
  void hold_pan_key() override { pointer_.space_held = true; }
  void release_pan_key() override { pointer_.space_held = false; }
  // Whether the left panel shows, which the pointer's reach follows.
  void set_left_panel_shown(bool shown) { pointer_.left_panel_shown = shown; }
  [[nodiscard]] const CursorPosition& cursor_position() const { return pointer_.cursor; }
  [[nodiscard]] shell::Modifiers modifiers() const { return pointer_.modifiers; }
  // CanvasHover: the node under the pointer, which the frame outlines.
  [[nodiscard]] const std::optional<NodeHandle>& hover() const override { return hover_; }
  void forget_hover() override { hover_.reset(); }
  // GizmoState: what a gizmo drag changes and whether one holds the document.
  [[nodiscard]] GizmoMode gizmo_mode() const override { return gizmo_mode_; }
  void set_gizmo_mode(GizmoMode mode) override { gizmo_mode_ = mode; }
  [[nodiscard]] const bool& gizmo_drag() const override { return gizmo_drag_; }
  void set_gizmo_drag(bool dragging) override { gizmo_drag_ = dragging; }
  // When the button event being routed happened (pointer_state.hpp); a
  // button event sets it before it is routed.
  [[nodiscard]] const Instant& button_at() const { return pointer_.button_at; }
  void note_button_at(Instant at) { pointer_.button_at = at; }
  // Presses that asked the window manager to move the window.
  [[nodiscard]] std::uint64_t window_drags() const { return window_drags_; }

 private:
  // The pointer over the canvas in scene coordinates.
  [[nodiscard]] base::Vec2 pointer_scene() const;
  [[nodiscard]] std::optional<NodeHandle> hover_target() const;
  // The pointer as the tools are handed it: at the cursor, with the
  // modifiers held, at `time`, its click count from the last press.
  [[nodiscard]] PointerEvent pointer_event(Instant time) const;
  // A primary press on the canvas side: Space pan, the window's move band,
  // the keyboard back from a panel, the chrome, then the canvas press.
  void primary_press(base::Vec2 pixel, float scale);
  // Pointer events go to the playing prototype; false for other kinds.
  bool route_to_playback(const shell::WindowEvent& event);
  void canvas_press(const PointerEvent& event);
  void canvas_release(const PointerEvent& event);
  void pointer_moved(const PointerEvent& event);
  // The first steps of a canvas press: in prototype mode a press on a
  // link's start mark selects its source, one on its label or arrowhead
  // its destination; a press on a prompt note's "Run" hands the note to
  // the agent. False when the press is not theirs. The link's press is at a
  // window pixel, the note's at a scene point.
  bool press_prototype_link(base::Vec2 pixel);
  bool press_note_run(base::Vec2 scene);
  void redraw() { context_.redraw.request_redraw(); }
  [[nodiscard]] camera::Camera2d& camera() const { return context_.view.camera; }
  [[nodiscard]] DocumentSession& session() const { return context_.session; }

  const EditorContext& context_;
  CanvasInputTargets parts_;
  CanvasInputHost& host_;
  GizmoMode gizmo_mode_ = GizmoMode::Translate;
  std::uint64_t window_drags_ = 0;
  std::optional<NodeHandle> hover_;
  PointerState pointer_;
  bool gizmo_drag_ = false;
};

}  // namespace florn::renderer::window
