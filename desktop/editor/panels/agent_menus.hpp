#pragma once
// `AgentMenus`: the floating menus of the canvas controls that the panel
// host keeps over everything while one is open: the skill menu above the
// omnibar's prompt, the model menu above the omnibar's model button, with
// its effort submenu beside it, and the zoom menu above the zoom control.
// At most one is open. The host opens them, syncs the open one once per
// frame, hands it the pointer and the keys in window points and draws its
// surfaces; the window carries out the intents they answer. It also keeps
// the omnibar's context row, the chips over the prompt field.
// `AgentMenuOpener` opens them from the omnibar and the zoom control and
// places them every frame, in the window's palette.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/uuid/uuid.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/shown_stamp.hpp"
#include "editor/panels/omnibar_host.hpp"
#include "protocol/capture/capture_report.hpp"
#include "renderer/canvas/canvas_chrome/canvas_controls.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "ui/bands/model_menu/model_menu.hpp"
#include "ui/bands/model_menu/zoom_menu.hpp"
#include "ui/bands/omnibar/context_row.hpp"
#include "ui/bands/omnibar/skill_menu.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::ui {
class Palette;
}  // namespace florn::ui

namespace florn::renderer::window {

enum class AgentMenu : std::uint8_t { Skill, Model, Zoom };

// Where the context row and the open menu go this frame, in window points,
// worked out from the canvas controls' layout.
struct AgentMenuPlaces {
  bool dark = false;
  // The window.
  float width = 0.0F;
  float height = 0.0F;
  const ui::Resources* icons = nullptr;
  // The context row's chips and the chosen skill's label, at `context_row`
  // (none hides the row).
  std::vector<ui::omnibar::OmnibarContextItem> context_items;
  std::optional<std::string> skill_label;
  std::optional<ui::Rect> context_row;
  // The omnibar strip's left edge and drawn top, which the skill and model
  // menus hang from; none without a strip, which closes them.
  std::optional<ui::model_menu::MenuPoint> strip;
  std::vector<ui::omnibar::MenuSkill> skills;
  // The zoom control; none closes the zoom menu.
  std::optional<ui::Rect> zoom_control;
  // The model button's right edge over the strip.
  ui::model_menu::MenuPoint model_anchor;
};

class AgentMenus {
 public:
  [[nodiscard]] bool open() const { return skill_open_ || model_open_ || zoom_open_; }
  [[nodiscard]] bool skill_open() const { return skill_open_; }
  [[nodiscard]] bool model_open() const { return model_open_; }
  [[nodiscard]] bool zoom_open() const { return zoom_open_; }
  // Opens `menu` in place of the others (the model menu with its view state
  // cleared); it shows from the next `sync`.
  void open(AgentMenu menu);
  // Closes every agent menu; true when one was open.
  bool close();
  // Syncs the context row and then the open menu to `places` (the model
  // menu from `model`); a menu whose anchor is missing closes.
  void sync(const AgentMenuPlaces& places, const ui::model_menu::ModelMenuModel& model);
  // Records the window's document; another document than at the last call
  // closes the menus and answers true.
  bool follow_document(const base::Uuid& document);
  // Moved by every operation that changes what the menus show (opened,
  // closed, synced to a change, an event taken while one is open).
  [[nodiscard]] std::uint64_t shown_stamp() const { return shown_.count(); }

  // A pointer event in window points for the open menu; a press outside
  // answers `Intent::CloseMenu`. Empty while no menu is open.
  [[nodiscard]] std::vector<ui::Intent> pointer(const ui::PointerEvent& event);
  [[nodiscard]] std::vector<ui::Intent> key(const ui::KeyEvent& event);

  // The context row's share of a pointer event while no menu is open: a
  // press on it and the rest of that gesture, and moves over it; none for
  // an event that goes on to the other bands.
  [[nodiscard]] std::optional<std::vector<ui::Intent>> row_pointer(const ui::PointerEvent& event);
  // Whether the shown context row holds the point (edges included).
  [[nodiscard]] bool row_covers(float x, float y) const;
  // Whether the context row shows (a chip of the selection or the skill).
  [[nodiscard]] bool row_active() const { return row_rect_.has_value(); }
  // Whether Tab brought the keyboard focus onto the shown context row.
  [[nodiscard]] bool row_focused() const { return row_focused_ && row_rect_.has_value(); }
  // A key for the shown context row, which takes the keyboard focus: Tab
  // from outside focuses its first control, Shift+Tab its last, Enter or
  // Space uses the focused one. Nothing while the row is hidden.
  [[nodiscard]] std::vector<ui::Intent> row_key(const ui::KeyEvent& event);
  // Takes the keyboard focus off the context row.
  void blur_row();
  [[nodiscard]] const std::optional<ui::Rect>& context_row_rect() const { return row_rect_; }

  // The menu's and the submenu's places in window points; none while
  // closed or before the first sync.
  [[nodiscard]] const std::optional<ui::Rect>& skill_rect() const { return skill_rect_; }
  [[nodiscard]] const std::optional<ui::Rect>& model_rect() const { return model_rect_; }
  [[nodiscard]] const std::optional<ui::Rect>& zoom_rect() const { return zoom_rect_; }
  [[nodiscard]] std::optional<ui::Rect> submenu_rect() const;
  // The open surfaces to draw, with their regions recorded in `report`.
  void append_views(std::vector<BandView>& views, protocol::CaptureReport& report, float scale) const;

  ui::omnibar::SkillMenu skill_menu;
  ui::model_menu::ModelMenu model_menu;
  ui::model_menu::ZoomMenu zoom_menu;
  ui::omnibar::ContextRow context_row;

 private:
  void open_skill();
  void open_model();
  void open_zoom();
  // Places the skill menu above `strip` (the omnibar strip's top edge in
  // window points, with the strip's left edge) inside a `width` × `height`
  // window and rebuilds it from `skills` when they or the theme changed;
  // true when it was rebuilt or moved. No skills close it.
  bool sync_skill(const std::vector<ui::omnibar::MenuSkill>& skills, bool dark, float width, float height,
                  ui::model_menu::MenuPoint strip);

  // Places the model menu above `anchor` in a `width` × `height` window
  // (points), rebuilds it from `model` when anything changed and lays it
  // out; true when it was rebuilt or moved. Nothing while it is closed.
  bool sync_model(const ui::model_menu::ModelMenuModel& model, bool dark, const ui::Resources& icons, float width,
                  float height, ui::model_menu::MenuPoint anchor);

  // Places the zoom menu above the zoom control `control` (window points),
  // kept inside the window, and builds it for the theme; true when it was
  // rebuilt or moved. Nothing while it is closed.
  bool sync_zoom(bool dark, float width, float height, const ui::Rect& control);

  // The context row over the omnibar's prompt field at `place` (window
  // points), showing `items` and the chosen skill's `skill` label; none
  // hides it. True when it changed.
  bool sync_context_row(const std::vector<ui::omnibar::OmnibarContextItem>& items,
                        const std::optional<std::string>& skill, bool dark, const ui::Resources& icons,
                        std::optional<ui::Rect> place);

  // After an event: rebuilt at once from the last model, so the next event
  // meets what it changed.
  void refresh();
  // Lays the skill menu out again and places it from the last sync.
  void place_skill();
  // Where the skill menu goes for the last sync's strip and window.
  [[nodiscard]] ui::Rect skill_place() const;
  // `changed`, with the stamp moved when it is true.
  bool note_change(bool changed) {
    if (changed) shown_.moved();
    return changed;
  }

  ShownStamp shown_;
  bool skill_open_ = false;
  bool model_open_ = false;
  bool zoom_open_ = false;
  std::optional<ui::Rect> skill_rect_;
  // The skill menu's strip anchor and window of the last sync, to place it
  // again when an event changed its rows.
  ui::model_menu::MenuPoint skill_strip_;
  float skill_width_ = 0.0F;
  float skill_height_ = 0.0F;
  std::optional<ui::Rect> row_rect_;
  bool row_held_ = false;
  bool row_focused_ = false;
  std::optional<base::Uuid> document_;
  std::optional<ui::Rect> zoom_rect_;
  std::optional<ui::Rect> model_rect_;
  std::optional<ui::model_menu::ModelMenuModel> model_;
  const ui::Resources* icons_ = nullptr;
  bool dark_ = false;
  // The window and the anchor of the last sync, to place the menu again
  // when an event changed its height.
  float width_ = 0.0F;
  float height_ = 0.0F;
  ui::model_menu::MenuPoint anchor_;
};

class AgentState;
class AgentPump;
class PanelRequests;
class Bands;
class OmnibarInput;
class TextTyping;
class WidgetInput;

// Opens the panel host's agent menus and keeps the open one and the
// context row placed over the canvas controls.
class AgentMenuOpener final : public SkillMenuOpener {
 public:
  AgentMenuOpener(EditorContext& context, Bands& bands, PanelRequests& panel_controller, AgentState& agent, AgentPump& pump,
                TextTyping& typing, OmnibarInput& omnibar, const WidgetInput& widgets, const ui::Palette& palette);

  // The omnibar's model button: ends text entry and the omnibar's focus,
  // opens the model menu in place of every other floating band with its
  // view state cleared, and refreshes the model settings without a choice.
  void open_model_menu();
  // The zoom control's percentage: the same, for the zoom menu.
  void open_zoom_menu();
  // A "/" that became the prompt's first character: opens the skill menu
  // above the omnibar when the back end listed skills. The prompt keeps
  // its focus; the menu takes the keys first while it is open.
  void open_skill_menu() override;
  // Whether the omnibar strip grows upwards for its context row: something
  // is selected or a skill is chosen.
  [[nodiscard]] bool omnibar_raised() const;
  // Per frame while an agent menu is open: the menu follows the agent
  // state, the theme and the window, placed above the omnibar.
  void sync_agent_menus();

 private:
  // What opening an agent menu leaves behind: text entry, the omnibar's
  // focus and caret, the other floating bands and the thread view.
  void leave_for_agent_menu();

  EditorContext& context_;
  Bands& bands_;
  // Opening a menu closes the floating band.
  PanelRequests& panel_controller_;
  AgentState& agent_;
  AgentPump& pump_;
  TextTyping& typing_;
  OmnibarInput& omnibar_;
  // The canvas controls' layout and the model button's label.
  const WidgetInput& widgets_;
  const ui::Palette& palette_;
};

}  // namespace florn::renderer::window
