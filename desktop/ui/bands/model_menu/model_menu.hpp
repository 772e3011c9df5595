#pragma once
// `ModelMenu`: the floating picker above the omnibar's model button. It
// lists the models of a `ModelMenuModel` by provider group under a search
// field, opens an effort submenu beside a row, and holds the parallel-run
// controls ("Run in parallel", the mode segments, one row per extra agent)
// and "Add providers" in its footer. Two surfaces: the menu and the effort
// submenu, whose place beside the menu `submenu_offset` tells the host.
// Start at `rebuild`; `key` and `pointer` answer intents and mark the menu
// dirty for the host's next rebuild.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/bands/model_menu/model_menu_model.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui::model_menu {

// A point relative to the menu's top-left corner, or a window point.
struct MenuPoint {
  float x = 0.0F;
  float y = 0.0F;
  friend bool operator==(const MenuPoint&, const MenuPoint&) = default;
};

class ModelMenu {
 public:
  static constexpr float kWidth = 288.0F;
  static constexpr float kEffortWidth = 160.0F;
  static constexpr float kSearchHeight = 40.0F;
  static constexpr float kListTop = 41.0F;
  static constexpr float kRowHeight = 32.0F;
  static constexpr float kFooterHeight = 117.0F;
  // The height before any model was given.
  static constexpr float kEmptyHeight = 198.0F;

  struct CountDrag {
    float x = 0.0F;
    std::uint32_t count = 1;
  };

  // Nothing when the model, the theme and every state equal the last
  // build's; else rebuilds both surfaces (they still need `layout`).
  // Answers whether it built.
  bool rebuild(const ModelMenuModel& model, bool dark, const Resources& resources);
  // The menu's top-left corner in a `width` × `height` window, its right
  // edge on the anchor and its bottom 8 above it, kept 16 from the edges;
  // also caps the height at the least of 480, height − 96 and anchor y − 24.
  MenuPoint placement(float width, float height, MenuPoint anchor);
  // Where the effort submenu's corner lies from the menu's: right of the
  // menu, or left of it when it would pass 16 from the window's right edge;
  // none while no submenu is open or its row is not built.
  [[nodiscard]] std::optional<MenuPoint> submenu_offset() const;
  // The submenu's height (0 while none is open).
  [[nodiscard]] float submenu_height() const;
  // The menu's height: 198 before the first model, else the list, the
  // search and the footer, capped at the height limit.
  [[nodiscard]] float height() const;
  [[nodiscard]] float footer_height() const;

  std::vector<Intent> key(const KeyEvent& event);
  // In the menu's own coordinates (the submenu's place is worked out here).
  std::vector<Intent> pointer(const PointerEvent& event);

  // The view state the host clears when it opens the menu.
  void reset_view();

  // The row index the pointer or keyboard effort submenu belongs to.
  [[nodiscard]] const std::optional<std::size_t>& effort_row() const { return effort_row_; }
  [[nodiscard]] const std::optional<std::size_t>& keyboard_row() const { return keyboard_row_; }
  [[nodiscard]] const std::optional<std::uint8_t>& agent_slot() const { return agent_slot_; }
  [[nodiscard]] float scroll() const { return scroll_; }
  [[nodiscard]] float max_height() const { return max_height_; }
  [[nodiscard]] const std::string& search() const { return search_; }
  [[nodiscard]] const std::optional<ModelMenuModel>& stored() const { return stored_; }
  [[nodiscard]] bool dirty() const { return dirty_; }

  WindowSurface surface;
  WindowSurface effort_surface;

 private:
  [[nodiscard]] std::uint32_t shown_count() const;
  [[nodiscard]] Effort row_effort(std::size_t row) const;
  [[nodiscard]] std::optional<std::size_t> current_row() const;
  [[nodiscard]] bool row_available(std::size_t row) const;
  [[nodiscard]] std::optional<std::size_t> row_at(float x, float y) const;
  [[nodiscard]] float footer_top() const { return height() - footer_height(); }
  std::vector<Intent> choose(std::size_t row, std::optional<Effort> level);
  std::vector<Intent> effort_key(const KeyEvent& event, bool& handled);
  std::vector<Intent> move_keyboard_row(bool down);
  std::vector<Intent> activate(const std::optional<SurfaceAction>& action);
  void open_effort(std::size_t row);
  void close_effort();
  void build_menu(const std::vector<std::size_t>& found);
  void build_effort();
  void paint_rows();
  void insert_icon(const NodeId& parent, const std::string& role, const std::string& name, float x, float y,
                   float width, float height, bool primary);

  std::optional<std::uint8_t> agent_slot_;
  std::optional<CountDrag> count_drag_;
  std::optional<std::size_t> keyboard_row_;
  std::optional<std::size_t> effort_row_;
  std::optional<std::size_t> hover_row_;
  std::optional<std::size_t> effort_highlight_;
  std::optional<ModelMenuModel> stored_;
  std::string search_;
  IconCache icons_;
  const Resources* resources_ = nullptr;
  std::map<std::string, Effort> remembered_;
  // The rows built in the last rebuild: their tops in menu coordinates.
  std::map<std::size_t, float> built_rows_;
  MenuPoint window_{1040.0F, 800.0F};
  MenuPoint position_;
  float scroll_ = 0.0F;
  float max_height_ = 480.0F;
  bool dirty_ = true;
  bool dark_ = false;
};

}  // namespace florn::ui::model_menu
