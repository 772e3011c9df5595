#pragma once
// `PlayingPrototype`: the prototype playing over the canvas, as the canvas
// road (canvas_input.hpp) hands it the pointer. The composition root
// answers it from the prototype player and the playback state.

#include "base/math/vec2.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::window {

class PlayingPrototype {
 public:
  [[nodiscard]] virtual bool playing() const = 0;
  // A window event for the playing screen, the pointer in window pixels.
  virtual void playback_event(const shell::WindowEvent& event, base::Vec2 pointer) = 0;

 protected:
  ~PlayingPrototype() = default;
};

}  // namespace florn::renderer::window
