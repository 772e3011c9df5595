#pragma once
// `Presenter`: the life, events and frames of the second native window
// "Present" (present_window.cpp): opening it on the open scene's first
// frame with its own renderer, closing it, its bar, device menu and wheel,
// the pointer handed on to the prototype `PrototypePlayer` plays, and its
// frames. Its state (`PresentWindow`) is kept by `Screens`, which it puts
// in, takes out and drops; whether it was asked for is its own; the window
// routes the Present window's events here.

#include <memory>
#include <utility>

#include "base/math/vec2.hpp"
#include "editor/context/editor_context.hpp"
#include "shell/shell.hpp"

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer {
struct GridStyle;
}  // namespace florn::renderer

namespace florn::renderer::import {
class ImportedMeshes;
}  // namespace florn::renderer::import

namespace florn::renderer::window {

class CanvasPointer;
class ImageStore;
class PrototypePlayer;
class Screens;
struct Playback;

class Presenter {
 public:
  // `pointer` holds the editor's modifier keys, which follow Present's
  // while playback runs there; `grid` is the canvas's dot grid, which
  // Present's renderer is made with too, in `palette`'s colours.
  Presenter(const EditorContext& context, Screens& screens, const Playback& playback, PrototypePlayer& player, ImageStore& images, const ui::Palette& palette,
              import::ImportedMeshes& meshes, CanvasPointer& pointer, const GridStyle& grid)
      : context_(context),
        screens_(screens),
        playback_(playback),
        player_(player),
        images_(images),
        palette_(palette),
        meshes_(meshes),
        pointer_(pointer),
        grid_(grid) {}
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  // Asks for Present on the open scene when it is a 2D one (the next idle
  // pass opens it); an open Present is shown and drawn again.
  void request();
  // Whether Present was asked for on a 2D scene; the next idle pass takes
  // the request and opens it.
  [[nodiscard]] bool requested() const { return present_requested_; }
  bool take_request() { return std::exchange(present_requested_, false); }
  // Plays the open scene's prototype from its root's first frame in the
  // second native window "Present". Nothing without such a frame; a
  // refused start or a window that cannot be made is logged and leaves
  // Present closed (and playback stopped).
  void open(shell::ActiveEventLoop& loop);
  // Drops the Present window with its renderer, stops a running session and
  // asks the editor window to redraw.
  void close();
  // One event of the Present window: a redraw request draws a frame, the
  // rest goes to `event`. `editor_cursor` is the pointer over the editor
  // window (physical pixels).
  void window_event(const shell::WindowEvent& event, base::Vec2 editor_cursor);
  // The Present window's native window while it is open, else null.
  [[nodiscard]] shell::Window* native_window() const;

 private:
  // An event of the Present window other than a redraw request: its size
  // and scale, the bar and device menu, the wheel, Escape and close; pointer
  // events over the playing screen go on to the prototype.
  void event(const shell::WindowEvent& event, base::Vec2 editor_cursor);
  // One frame of the Present window; a failed draw closes Present.
  void frame();

  EditorContext context_;
  Screens& screens_;
  bool present_requested_ = false;
  const Playback& playback_;
  PrototypePlayer& player_;
  ImageStore& images_;
  const ui::Palette& palette_;
  import::ImportedMeshes& meshes_;
  CanvasPointer& pointer_;
  const GridStyle& grid_;
};

}  // namespace florn::renderer::window
