#pragma once
// `ScreenUpkeep`: the full-window screens rebuilt and laid out from the
// window's state, the editor giving up the keyboard to the settings screen,
// and the Outbox emptied with the omnibar context announced again. The
// areas that change or end a screen are handed it as their `UpkeepActions`
// (settings/upkeep_actions.hpp).

#include <chrono>
#include <memory>
#include <optional>

#include "editor/context/editor_context.hpp"
#include "editor/settings/upkeep_actions.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer {
class Gpu;
}

namespace florn::renderer::window {

class AgentState;
class PanelRequests;
class LayerRows;
class Screens;
class SettingsScreen;
class CanvasTextEntry;

// The areas the upkeep rebuilds or takes the keyboard from.
struct UpkeepTargets {
  Screens& screens;
  const SettingsScreen& settings;
  CanvasTextEntry& text_entry;
  AgentState& agent_state;
  PanelRequests& bands;
  LayerRows& layer_rows;
};

// The window's state the upkeep reads: its palette, native window and
// renderer (the screens' viewport), and the caret's blink it resets.
struct UpkeepWindowState {
  const ui::Palette& palette;
  const std::shared_ptr<shell::Window>& window;
  const std::unique_ptr<Gpu>& gpu;
  std::optional<Instant>& caret_blink_epoch;
};

class ScreenUpkeep final : public UpkeepActions {
 public:
  ScreenUpkeep(EditorContext& context, UpkeepTargets parts, UpkeepWindowState state)
      : context_(context), parts_(parts), state_(state) {}
  ScreenUpkeep(const ScreenUpkeep&) = delete;
  ScreenUpkeep& operator=(const ScreenUpkeep&) = delete;

  void rebuild_overlay_bands() override;
  void settings_takes_keyboard() override;
  void reset_outbox() override;

 private:
  EditorContext& context_;
  UpkeepTargets parts_;
  UpkeepWindowState state_;
};

}  // namespace florn::renderer::window
