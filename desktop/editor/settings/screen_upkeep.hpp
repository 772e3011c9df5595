#pragma once
// `ScreenUpkeep`: the full-window screens rebuilt and laid out from the
// window's state, the editor giving up the keyboard to the settings screen,
// and the Outbox emptied with the omnibar context announced again. The
// areas that change or end a screen are handed it as their `UpkeepRoad`
// (settings/upkeep_road.hpp).

#include <chrono>
#include <memory>
#include <optional>

#include "editor/context/editor_context.hpp"
#include "editor/settings/upkeep_road.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer {
class Gpu;
}

namespace florn::renderer::window {

class AgentDesk;
class BandRoad;
class LayerRows;
class Screens;
class SettingsScreen;
class TextEntryDesk;

// The areas the upkeep rebuilds or takes the keyboard from.
struct UpkeepParts {
  Screens& screens;
  const SettingsScreen& settings;
  TextEntryDesk& text_entry;
  AgentDesk& agent_desk;
  BandRoad& bands;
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

class ScreenUpkeep final : public UpkeepRoad {
 public:
  ScreenUpkeep(EditorContext& context, UpkeepParts parts, UpkeepWindowState state)
      : context_(context), parts_(parts), state_(state) {}
  ScreenUpkeep(const ScreenUpkeep&) = delete;
  ScreenUpkeep& operator=(const ScreenUpkeep&) = delete;

  void rebuild_overlay_bands() override;
  void settings_takes_keyboard() override;
  void reset_outbox() override;

 private:
  EditorContext& context_;
  UpkeepParts parts_;
  UpkeepWindowState state_;
};

}  // namespace florn::renderer::window
