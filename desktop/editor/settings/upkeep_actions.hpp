#pragma once
// `UpkeepActions`: what the areas that change or end a full-window screen ask
// of the screens' upkeep (settings/screen_upkeep.hpp), which answers it. A
// component that only asks includes this, not the upkeep.

namespace florn::renderer::window {

class UpkeepActions {
 public:
  // Rebuilds and lays out the full-window screens that are open.
  virtual void rebuild_overlay_bands() = 0;
  // Text entry ends, the omnibar lets go of the keyboard and the floating
  // widgets close: the settings screen is about to cover the editor.
  virtual void settings_takes_keyboard() = 0;
  // Empties both Outbox lists and announces the omnibar context again.
  virtual void reset_outbox() = 0;

 protected:
  ~UpkeepActions() = default;
};

}  // namespace florn::renderer::window
