#pragma once
// `AgentMenus`: the floating menus of the canvas controls that the panel
// host keeps over everything while one is open: the model menu above the
// omnibar's model button, with its effort submenu beside it, and the zoom
// menu above the zoom control. At most one is open. The host opens them,
// syncs the open one once per frame, hands it the pointer and the keys in
// window points and draws its surfaces; the window carries out the intents
// they answer.

#include <optional>
#include <vector>

#include "base/uuid/uuid.hpp"
#include "protocol/capture/capture_report.hpp"
#include "renderer/canvas/overlays/bands_overlay.hpp"
#include "ui/bands/model_menu/model_menu.hpp"
#include "ui/bands/model_menu/zoom_menu.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/tooltip.hpp"

namespace florn::renderer::window {

class AgentMenus {
 public:
  [[nodiscard]] bool open() const { return model_open_ || zoom_open_; }
  [[nodiscard]] bool model_open() const { return model_open_; }
  [[nodiscard]] bool zoom_open() const { return zoom_open_; }
  // Opens the model menu with its view state cleared, in place of the zoom
  // menu; it shows from the next `sync_model`.
  void open_model();
  // Opens the zoom menu in place of the model menu; it shows from the next
  // `sync_zoom`.
  void open_zoom();
  // Closes every agent menu; true when one was open.
  bool close();
  // Records the window's document; another document than at the last call
  // closes the menus (true when one was open).
  bool follow_document(const base::Uuid& document);

  // Places the model menu above `anchor` in a `width` × `height` window
  // (points), rebuilds it from `model` when anything changed and lays it
  // out; true when it was rebuilt or moved. Nothing while it is closed.
  bool sync_model(const ui::model_menu::ModelMenuModel& model, bool dark, const ui::Resources& icons, float width,
                  float height, ui::model_menu::MenuPoint anchor);

  // Places the zoom menu above the zoom control `control` (window points),
  // kept inside the window, and builds it for the theme; true when it was
  // rebuilt or moved. Nothing while it is closed.
  bool sync_zoom(bool dark, float width, float height, const ui::Rect& control);

  // A pointer event in window points for the open menu; a press outside
  // answers `Intent::CloseMenu`. Empty while no menu is open.
  [[nodiscard]] std::vector<ui::Intent> pointer(const ui::PointerEvent& event);
  [[nodiscard]] std::vector<ui::Intent> key(const ui::KeyEvent& event);

  // The menu's and the submenu's places in window points; none while
  // closed or before the first sync.
  [[nodiscard]] const std::optional<ui::Rect>& model_rect() const { return model_rect_; }
  [[nodiscard]] const std::optional<ui::Rect>& zoom_rect() const { return zoom_rect_; }
  [[nodiscard]] std::optional<ui::Rect> submenu_rect() const;
  // The open surfaces to draw, with their regions recorded in `report`.
  void append_views(std::vector<BandView>& views, protocol::CaptureReport& report, float scale) const;

  ui::model_menu::ModelMenu model_menu;
  ui::model_menu::ZoomMenu zoom_menu;

 private:
  // After an event: rebuilt at once from the last model, so the next event
  // meets what it changed.
  void refresh();

  bool model_open_ = false;
  bool zoom_open_ = false;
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

}  // namespace florn::renderer::window
