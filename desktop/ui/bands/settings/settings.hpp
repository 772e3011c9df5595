#pragma once
// `Settings`: the modal settings panel over the editor window — a sidebar of
// Account, Appearance, Shortcuts, Billing and About and the open section's
// rows. It keeps only presentation state (the open section, the content's
// scroll, a press that began outside the panel); the host builds a
// `SettingsModel`, calls `rebuild`, lays the surface out and carries out the
// intents `key` and `pointer` return.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/preferences/theme_choice.hpp"
#include "base/math/vec2.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {

struct ShortcutRow {
  std::string group;
  std::string action;
  std::string keys;

  friend bool operator==(const ShortcutRow&, const ShortcutRow&) = default;
};

struct AboutModel {
  std::string version = "unavailable";
  std::string build = "unavailable";
  std::string licence = "unavailable";
  std::string repository = "unavailable";
  std::string notices = "unavailable";

  friend bool operator==(const AboutModel&, const AboutModel&) = default;
};

struct SettingsModel {
  std::vector<ShortcutRow> shortcuts;
  std::string status;
  AboutModel about;
  bool account_unavailable = false;
  bool system_dark = false;
  application::ThemeChoice theme;

  friend bool operator==(const SettingsModel&, const SettingsModel&) = default;
};

class Settings {
 public:
  enum Section : std::uint8_t { Account = 0, Appearance = 1, Shortcuts = 2, Billing = 3, About = 4 };
  static constexpr std::uint32_t kSectionCount = 5;
  // The focusable content panel's local action; it does nothing.
  static constexpr std::uint32_t kPanelAction = 100;
  static constexpr float kScrollStep = 28.0F;

  // Rebuilds when the model, the size, the section or the scroll changed;
  // true when it did. The host lays the surface out afterwards.
  bool rebuild(const SettingsModel& model);

  std::vector<Intent> key(const KeyEvent& key);
  std::vector<Intent> pointer(const PointerEvent& event);

  // The rows of a notices text: one per line, a final line feed opening none.
  [[nodiscard]] static std::size_t notice_lines(std::string_view notices);

  [[nodiscard]] const std::optional<SettingsModel>& model() const { return model_; }

  WindowSurface surface;
  base::Vec2 size{760.0F, 520.0F};  // the editor window's content size; writing it sets `dirty`
  float scroll = 0.0F;
  bool dirty = true;
  bool pressed_outside = false;
  Section section = Account;

 private:
  void build(const SettingsModel& model);
  void build_rows(const NodeId& content, const SettingsModel& model, float width);
  void open_section(std::uint32_t index);
  [[nodiscard]] float max_scroll() const;
  std::vector<Intent> handle(const std::optional<SurfaceAction>& outcome);

  std::optional<SettingsModel> model_;
  bool built_once_ = false;
};

}  // namespace florn::ui
