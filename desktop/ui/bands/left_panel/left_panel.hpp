#pragma once
// `LeftPanel`: the band along the window's left edge under the top bar — the
// tab strip (Layers, Components, Libraries), the scene list and layer tree,
// and the catalogues. It rebuilds its chrome scene from a `LeftPanelModel`
// (left_panel_content.cpp, catalog.cpp), lays it out and hit-tests it
// (left_panel.cpp) and answers pointer and keys with intents
// (left_panel_input.cpp). Coordinates are the panel's own: origin at its
// top-left corner, y downwards.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/layout/measure.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "ui/bands/left_panel/left_panel_model.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/visual.hpp"

namespace florn::ui::left_panel {

inline constexpr float kPanelWidth = 280.0F;
inline constexpr float kTabStripHeight = 41.0F;
inline constexpr float kTabWidth = 82.666664F;
inline constexpr float kSceneHeaderHeight = 31.0F;
inline constexpr float kScenePitch = 30.0F;
inline constexpr float kRowPitch = 28.0F;
// Rows this far beyond either edge of the viewport are still built.
inline constexpr float kRowMargin = 56.0F;

// What a point or the keyboard focus designates.
struct LeftPanelTarget {
  enum class Kind : std::uint8_t { Row, Eye, Lock, Disclosure, Scene, Tab, CatalogStop };

  Kind kind = Kind::Row;
  std::size_t index = 0;  // row index in the model, scene position, tab or stop

  // "left-panel/row/{i}" and the like; empty for a catalogue stop, whose
  // path is the stop's own.
  [[nodiscard]] std::string role() const;
  // The row of a Row, Eye, Lock or Disclosure target.
  [[nodiscard]] std::optional<std::size_t> row() const;

  friend bool operator==(const LeftPanelTarget&, const LeftPanelTarget&) = default;
};

// One focusable, clickable entry of a catalogue tab; `y` is content y
// (from the panel's top edge before scrolling).
struct CatalogStop {
  std::string role;
  Intent intent;
  float y = 0.0F;
  float height = 0.0F;

  friend bool operator==(const CatalogStop&, const CatalogStop&) = default;
};

// Where a dragged row would land.
struct DropTarget {
  enum class Placement : std::uint8_t { Append = 0, Before = 1 };

  Placement placement = Placement::Append;
  NodeId sibling;
  bool has_parent = false;
  NodeId parent;
  std::uint64_t depth = 0;
  float y = 0.0F;  // in layer-content coordinates
  bool inside = false;

  friend bool operator==(const DropTarget&, const DropTarget&) = default;
};

// A row with the identity the model gave it (rename and drag).
struct HeldRow {
  std::size_t row = 0;
  std::uint64_t scene_key = 0;
  NodeId node;

  friend bool operator==(const HeldRow&, const HeldRow&) = default;
};

struct PressedTarget {
  LeftPanelTarget target;
  float x = 0.0F;
  float y = 0.0F;
};

struct PanelPoint {
  float x = 0.0F;
  float y = 0.0F;
};

// A text node the layout draws press and hover feedback behind.
struct FeedbackTarget {
  NodeId id;
  float width = 0.0F;
  float height = 0.0F;
  bool hovered = false;
  bool pressed = false;
  bool focused = false;
};

class LeftPanel {
 public:
  // What a catalogue builder made: its stops in order and the content
  // height.
  struct CatalogContent {
    std::vector<CatalogStop> stops;
    float height = 0.0F;
  };

  // An empty chrome scene, nothing built yet; a non-finite or non-positive
  // height is stored as 0.
  explicit LeftPanel(float height_value);

  // ----------------------------------------------------------- rebuilding

  // Rebuilds the chrome scene from `model`; false (and no change) when the
  // model equals the last one and nothing else asked for a rebuild.
  bool rebuild(const LeftPanelModel& new_model, const Resources& resources);
  // The panel frame "left-panel" and the tab strip, under the scene root.
  NodeId build_tabs(Builder& builder, bool dark, std::uint8_t active_tab);
  // The catalogue view of tab 1 or 2 (catalog.cpp).
  void rebuild_catalog(const LeftPanelModel& new_model, const Resources& resources);
  // The Components tab under `catalog`, showing `shown` in the search
  // field, scrolled by `shift` in a viewport `view` high.
  CatalogContent build_components(Builder& builder, const NodeId& catalog, const LeftPanelModel& new_model,
                                  const std::string& shown, float shift, float view, const Resources& resources);

  // ------------------------------------------------------- layout and hits

  // Centres the tab labels, places carets, resolves the layout and draws
  // catalogue feedback; nothing unless `needs_layout`.
  const domain::layout::Resolved& layout(domain::layout::Measure& measure);
  // The node's rectangle in panel coordinates; none without a resolved
  // frame for it or an ancestor.
  [[nodiscard]] std::optional<Rect> bounds(std::string_view role) const;
  [[nodiscard]] std::optional<Rect> bounds_of(const NodeId& id) const;
  [[nodiscard]] std::optional<LeftPanelTarget> target_at(float x, float y) const;
  // Scrolls so the keyboard focus is in view.
  void reveal_focus();
  // While a field is edited and the point is on it: whether the session can
  // copy; else none.
  [[nodiscard]] std::optional<bool> text_context(float x, float y) const;
  // Moves the edited field's caret to the point; false when no field is
  // edited or the point misses its text.
  bool place_text(float x, float y, bool extend, bool word, domain::layout::Measure& measure);
  // The text nodes of catalogue stops that can show feedback, in stop order.
  [[nodiscard]] std::vector<FeedbackTarget> feedback_targets() const;

  // ------------------------------------------------------------- visuals

  void capture_visuals();
  void apply_visuals();

  // --------------------------------------------------------- pointer, keys

  std::vector<Intent> pointer(const PointerEvent& event);
  std::vector<Intent> key(const KeyEvent& event);
  // Keyboard focus left the panel: commits a rename, ends a drag.
  std::vector<Intent> blur();
  [[nodiscard]] bool at_tab_boundary(bool backward) const;
  std::vector<Intent> activate(const LeftPanelTarget& target, std::uint32_t modifiers);
  void begin_rename(std::size_t row);
  void select_rows(std::size_t row, std::uint32_t modifiers);
  [[nodiscard]] std::optional<DropTarget> drop_target_at(float x, float y) const;
  // The node id of a target's role path; a catalogue stop's own path.
  [[nodiscard]] static NodeId target_id(const std::vector<CatalogStop>& stops, const LeftPanelTarget& target);

  // ---------------------------------------------------------------- state

  std::optional<std::size_t> hovered_row;
  std::optional<std::size_t> anchor;
  std::optional<HeldRow> rename;
  std::optional<HeldRow> drag;
  std::optional<std::size_t> pending_component;
  std::optional<DropTarget> drop;
  domain::Scene scene;
  std::vector<std::size_t> visible_rows;
  std::vector<std::size_t> built_rows;
  std::vector<std::size_t> selected_rows;
  std::vector<Intent> pending_intents;
  std::vector<CatalogStop> stops;
  float catalog_height = 0.0F;
  std::optional<LeftPanelModel> model;
  std::optional<LeftPanelTarget> focus;
  std::optional<PressedTarget> pressed;
  Roles roles;
  domain::layout::Resolved resolved;
  IconCache icon_cache;
  std::unordered_map<std::size_t, bool> expanded;
  std::unordered_map<NodeId, Visual, base::KeyedHash<NodeId>> visuals;
  std::unique_ptr<TextEditing> session;
  std::array<float, 2> catalog_scroll{0.0F, 0.0F};  // Components, Libraries
  std::optional<PanelPoint> pointer_at;
  float height = 0.0F;
  float scroll = 0.0F;
  bool needs_rebuild = true;
  bool needs_layout = true;
  bool search_focused = false;

  // ------------------------------------------------------ derived numbers

  [[nodiscard]] float viewport() const;
  // Content y of the first layer row: 51 + 30 × scenes.
  [[nodiscard]] float first_row_top() const;
  // A row's position in `visible_rows`, if it is visible.
  [[nodiscard]] std::optional<std::size_t> visible_position(std::size_t row) const;

 private:
  // Builds the Layers tab's nodes after the scroll and window are settled.
  void build_layers(const LeftPanelModel& new_model, const Resources& resources);
  void build_row(Builder& builder, const NodeId& tree, const LeftPanelModel& new_model, std::size_t row,
                 std::size_t position, const Resources& resources);
  std::vector<Intent> commit_rename();
  std::vector<Intent> cancel_rename();
  std::vector<Intent> press(float x, float y);
  std::vector<Intent> release(float x, float y, std::uint32_t modifiers);
  void move(float x, float y, std::vector<Intent>& out);
  void scroll_by(float delta, float x, float y);
  void tab_focus(bool backward);
  [[nodiscard]] bool is_focus_row(std::size_t row) const;
  [[nodiscard]] float& active_catalog_scroll();
  [[nodiscard]] float active_catalog_scroll_value() const;
  void place_field_marks(std::string_view field, float x_offset, float y, bool measure_session_text,
                         domain::layout::Measure& measure);
  bool draw_feedback();

  // Visible position by row index (npos when hidden); filled with
  // `visible_rows`.
  std::vector<std::size_t> position_of_row_;
};

// The SCENES list of a document: every scene except one that refers to a
// main scene, with its index in the full list.
[[nodiscard]] std::vector<SceneRow> document_scene_rows(const domain::Document& document,
                                                        const std::optional<domain::SceneId>& open_scene);

// Inserts the named icon stretched into the box (x, y, width, height) under
// `parent`, in `muted-foreground` or `foreground`; nothing for an unknown
// icon.
std::optional<NodeId> place_icon(Builder& builder, const NodeId& parent, std::string_view role,
                                 const std::string& icon, float x, float y, float width, float height, bool muted,
                                 const Resources& resources, IconCache& cache);

// A 264 × 28 frame without auto layout, filled `muted` when selected.
NodeId row_frame(Builder& builder, const NodeId& parent, std::string_view role, bool selected);

// Library rows of one section from content y `top`; answers the content y
// of the list's bottom. Rows outside the view are not built, their stops
// are always recorded.
float library_rows(Builder& builder, const NodeId& parent, const std::vector<LibraryEntry>& libraries,
                   bool attached_section, std::vector<CatalogStop>& stops, float top, float scroll, float viewport);

struct TileBottom {
  float grid = 0.0F;  // bottom of the last tile row
  float next = 0.0F;  // where the next block may start
};

// Component tiles in two columns from content y `top`, numbered from
// `first_index`; tiles outside the view are not built, their stops are
// always recorded.
TileBottom component_tiles(Builder& builder, const NodeId& parent, const std::vector<ComponentEntry>& components,
                           const std::vector<std::optional<ComponentPreview>>& previews, std::size_t first_index,
                           float top, float scroll, float viewport, std::vector<CatalogStop>& stops,
                           const Resources& resources, IconCache& cache);

}  // namespace florn::ui::left_panel
