#pragma once
// `CanvasOverlays`: the floating surfaces over the canvas that take input
// wherever the pointer is, as the canvas road (canvas_input.hpp) asks them
// in its order: the text fields' Cut, Copy and Paste menu, the panels'
// secondary-press menus, the colour and font pickers and the canvas context
// menu. The composition root answers it from the widgets, the pickers and
// the panels.

#include <cstdint>

#include "shell/shell.hpp"

namespace florn::renderer::window {

class CanvasOverlays {
 public:
  // A text menu open over its field takes the pointer; false when none is
  // open or the event is not the menu's.
  virtual bool text_menu_pointer(const shell::WindowEvent& event) = 0;
  // A secondary press at the pointer opens the menu of the panel row or
  // text field there; false when neither is there.
  virtual bool panel_context_menu() = 0;
  // A floating band (a menu) is open over the panels.
  [[nodiscard]] virtual bool floating_open() const = 0;
  // A text menu is open over one of its fields, so the keys are its.
  [[nodiscard]] virtual bool text_menu_keys() const = 0;
  [[nodiscard]] virtual bool context_menu_open() const = 0;
  // The open context menu's list scrolls by `dy` points when (x, y), in
  // points, lies on it; whether it moved.
  virtual bool scroll_context_menu(float dy, float x, float y) = 0;

  // The colour picker, then the font picker: whether it is open, and the
  // pointer (phase 0 a move, 1 a press, 2 a release), a key or a scroll
  // handed to it, each false when it does not take it.
  [[nodiscard]] virtual bool colour_picker_open() const = 0;
  virtual bool colour_picker_pointer(std::uint8_t phase) = 0;
  virtual bool colour_picker_key(const shell::events::KeyboardInput& key) = 0;
  virtual bool colour_picker_scroll(float dx, float dy) = 0;
  [[nodiscard]] virtual bool font_picker_open() const = 0;
  virtual bool font_picker_pointer(std::uint8_t phase) = 0;
  virtual bool font_picker_key(const shell::events::KeyboardInput& key) = 0;
  virtual bool font_picker_scroll(float dx, float dy) = 0;

 protected:
  ~CanvasOverlays() = default;
};

}  // namespace florn::renderer::window
