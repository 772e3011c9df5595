#pragma once
// `ScreenUpkeep`: the full-window screens rebuilt and laid out from the
// window's state, the editor giving up the keyboard to the settings screen,
// and the Outbox emptied with the omnibar context announced again. The
// areas that change or end a screen are handed it as their `UpkeepRoad`.

#include <chrono>
#include <memory>
#include <optional>

#include "editor/editor_context.hpp"
#include "shell/shell.hpp"
#include "ui/palette.hpp"

namespace florn::renderer {
class Gpu;
}

namespace florn::renderer::window {

class AgentDesk;
class BandDesk;
class LayerRows;
class Screens;
class SettingsScreen;
class TextEntryDesk;

// The palette's background is dark (its red byte below 0x80).
[[nodiscard]] bool is_dark(const ui::Palette& palette);

// What the areas ask of the screens' upkeep.
class UpkeepRoad {
 public:
  // Rebuilds and lays out the full-window screens that are open.
  virtual void rebuild_overlay_bands() = 0;
  // Text entry ends, the omnibar lets go of the keyboard and the floating
  // widgets close: the settings screen is about to cover the editor.
  virtual void settings_takes_keyboard() = 0;
  // Empties both Outbox lists and announces the omnibar context again.
  virtual void reset_outbox() = 0;

 protected:
  ~UpkeepRoad() = default;
};

// The areas the upkeep rebuilds or takes the keyboard from.
struct UpkeepParts {
  Screens& screens;
  const SettingsScreen& settings;
  TextEntryDesk& text_entry;
  AgentDesk& agent_desk;
  BandDesk& band_desk;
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
