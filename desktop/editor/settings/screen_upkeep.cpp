// Screen upkeep: the full-window screens rebuilt from the window's state,
// the editor giving up the keyboard to the settings screen, and the Outbox
// emptied with the omnibar context announced again.

#include "editor/settings/screen_upkeep.hpp"

#include "editor/agent/agent_state.hpp"
#include "editor/agent/canvas_text_entry.hpp"
#include "editor/context/window_config.hpp"
#include "editor/events/panel_requests.hpp"
#include "editor/panels/layer_rows.hpp"
#include "editor/lifecycle/readiness.hpp"
#include "editor/screens/screens.hpp"
#include "editor/settings/settings_screen.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/core/gpu/gpu.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::window {

// ------------------------------------------------------------- rebuilding

void ScreenUpkeep::rebuild_overlay_bands() {
  // The two screens are checked independently, and with neither up the call does nothing, so
  // callers may ask for a rebuild without testing first.
  Screens& screens = parts_.screens;
  if (screens.welcome()) {
    screens.set_welcome_dark(is_dark(state_.palette));
    screens.refresh_welcome();
  }
  if (screens.settings()) {
    const double scale = context_.view.scale;
    base::Vec2 viewport{0.0F, 0.0F};
    // The viewport is in logical units: a 2560 by 1440 window at scale 2 gives 1280 by 720. The
    // native window's size is preferred, then the GPU surface's. The context's viewport serves
    // when there is neither, and it is not divided by the scale.
    if (state_.window) {
      const shell::PhysicalSize inner = state_.window->inner_size();
      viewport = {static_cast<float>(inner.width / scale), static_cast<float>(inner.height / scale)};
    } else if (!state_.gpu) {
      viewport = {context_.view.viewport.width, context_.view.viewport.height};
    } else {
      const auto& surface = state_.gpu->configuration();
      viewport = {static_cast<float>(surface.width / scale), static_cast<float>(surface.height / scale)};
    }
    (void)screens.up()->resize(viewport);
    screens.rebuild_settings(parts_.settings.model());
  }
}

// --------------------------------------------------------------- settings

void ScreenUpkeep::settings_takes_keyboard() {
  parts_.text_entry.end();
  parts_.agent_state.set_omnibar_focus(false);
  // The optional is held by reference, so this empties the window's own value.
  state_.caret_blink_epoch.reset();
  parts_.bands.close_floating();
}

// ----------------------------------------------------------------- outbox

void ScreenUpkeep::reset_outbox() {
  // The reset has to come first. Posting the layer rows before it would wipe them along with the
  // rest, and the Outbox would end up empty.
  context_.outbox.reset();
  parts_.layer_rows.post_view();
}

}  // namespace florn::renderer::window
