#pragma once
// `PointerState`: the pointer as the canvas input keeps it from the
// window's events (where it is, the modifiers held, when the button event
// being routed happened, the pan key, the left panel) and the other areas
// read or reset as a value, and the pan key the other areas hold or let go.

#include "editor/context/editor_context.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

// The pointer in window pixels.
struct CursorPosition {
  double x = 0.0;
  double y = 0.0;
};

struct PointerState {
  CursorPosition cursor;
  shell::Modifiers modifiers = 0;
  // When the button event being routed happened: its own time, or the
  // window's clock for one that does not tell. Double clicks are timed by
  // it, so two clicks read apart behind a long frame still make one.
  Instant button_at{};
  // The pan key is held.
  bool space_held = false;
  bool left_panel_shown = true;
};

// The pan key as the canvas road keeps it: held while Space is down for
// panning, let go when a field or the reply box takes the keys.
class PanKey {
 public:
  virtual void hold_pan_key() = 0;
  virtual void release_pan_key() = 0;

 protected:
  ~PanKey() = default;
};

}  // namespace florn::renderer::window
