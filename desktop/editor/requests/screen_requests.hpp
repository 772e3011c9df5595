#pragma once
// `ScreenRequests`: the screens a request waits for or opens and what it
// shows on them: the welcome screen and the window growing out of it into
// the editor, prototype playback, the client's pointer and the highlight of
// what a request aimed at on the canvas, the canvas pointer's cursor and
// the panels' views a status capture posts anew. The window answers it from
// the screens, the prototype player, the canvas frame, the pointer cursor,
// the pickers and the layer rows (window_control_wiring.hpp).

#include <cstdint>

#include "editor/control/activity.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window {

class ScreenRequests {
 public:
  [[nodiscard]] virtual bool welcome_screen_up() const = 0;
  // Whether the window still grows out of the welcome screen to the
  // editor's size.
  [[nodiscard]] virtual bool window_growing() const = 0;

  // Playback's state as the "prototype" read reports it, its requests and
  // the mode switch.
  [[nodiscard]] virtual protocol::PrototypeSnapshot playback_snapshot() const = 0;
  [[nodiscard]] virtual protocol::Reply prototype_request(const protocol::PrototypeRequest& request) = 0;
  [[nodiscard]] virtual protocol::Reply set_prototype_mode(std::uint64_t fingerprint, std::uint64_t scene_index,
                                                           bool on) = 0;

  // The client's pointer on the canvas and the flash of its last activity,
  // ended at once; a served request's highlight of what it aimed at.
  [[nodiscard]] virtual ActivityCursor& client_pointer() = 0;
  virtual void clear_activity_flash() = 0;
  virtual void highlight_targets(FlashTarget targets) = 0;
  // The canvas pointer's cursor chosen again from what lies under it.
  virtual void update_pointer_cursor() = 0;
  // The colour picker's and the layer rows' views posted as they are now.
  virtual void post_panel_views() = 0;

 protected:
  ~ScreenRequests() = default;
};

}  // namespace florn::renderer::window
