#pragma once
// `Band`: one retained surface of the editor's panels (the top bar, the
// inspector, a floating menu or popup). It keeps a chrome scene built from
// its `BandModel`, rebuilds it only when the model changed (the inspector
// section by section), lays it out with the document's auto layout and turns
// pointer and key input into ordered `Intent` lists. Bands never change the
// document: the host carries out the intents.
//
// band.cpp: creation, geometry, hit test, rebuild, activation, viewport and
// visual states; band_layout.cpp: layout; band_pointer.cpp: pointer input
// and stack reordering; band_keys.cpp: keys and text editing;
// band_inspector.cpp: the inspector's section-wise rebuild and stack rows;
// band_floating.cpp: menus and the prototype popup; band_top_bar.cpp: the top
// bar's setters and the fitting of the project identity.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/scene/scene.hpp"
#include "ui/band/top_bar.hpp"
#include "ui/bands/inspector/rows.hpp"
#include "ui/events.hpp"
#include "ui/intent.hpp"
#include "ui/palette.hpp"
#include "ui/roles.hpp"
#include "ui/widgets/icon_cache.hpp"
#include "ui/widgets/menu.hpp"
#include "ui/widgets/prototype_popup.hpp"
#include "ui/widgets/text_session.hpp"
#include "ui/widgets/tooltip.hpp"
#include "ui/widgets/visual.hpp"

namespace florn::ui {

enum class BandKind : std::uint8_t { TopBar = 0, LeftPanel = 1, Inspector = 2, Floating = 3 };

// What the host hands a band every frame.
struct BandModel {
  top_bar::Model top_bar;
  bool dark = false;
  bool prototype_mode = false;
  std::vector<std::string> scene_names;
  std::uint64_t active_scene = 0;
  std::optional<inspector::SelectionModel> selection;

  [[nodiscard]] BandModel clone() const { return *this; }
  friend bool operator==(const BandModel&, const BandModel&) = default;
};

// One interactive node; a later control lies on top of an earlier one.
struct Control {
  ControlAction action;
  NodeId node;
  bool focusable = true;
};

// One row of a built inspector section that a later rebuild of the section
// can keep (`SelectionModel::row_hashes`).
struct RowRecord {
  std::string row;
  std::uint64_t hash = 0;
  std::size_t begin = 0;  // the row's controls in its section's: [begin, end)
  std::size_t end = 0;
  std::vector<NodeId> roles;  // the entries of the row's nodes below its own
};

// One built inspector section.
struct SectionRecord {
  std::vector<Control> controls;
  std::string key;
  std::vector<NodeId> roles;  // the entries the section added
  NodeId node;
  NodeId disclosure;
  std::uint64_t fingerprint = 0;
  std::vector<RowRecord> rows;
};

enum class StackKind : std::uint8_t { Fill = 0, Stroke = 1, Effects = 2 };

struct StackRow {
  NodeId node;
  std::size_t index = 0;
  std::size_t count = 0;
  StackKind kind = StackKind::Fill;
  friend bool operator==(const StackRow&, const StackRow&) = default;
};

struct NumberDrag {
  NumberProperty property;
  float value = 0.0F;
  float last_x = 0.0F;
};

struct StackDrag {
  bool dragging = false;
  std::size_t target = 0;
  NodeId row;
  std::size_t index = 0;
  std::size_t count = 0;
  StackKind kind = StackKind::Fill;
  float press_x = 0.0F;
  float press_y = 0.0F;
  bool moved = false;
};


class Band {
 public:
  // A pressed stack row becomes a drag once the pointer travelled this far.
  static constexpr float kDragThreshold = 4.0F;
  static constexpr float kRowGripWidth = 132.0F;
  static constexpr float kValueBound = 16777216.0F;
  static constexpr float kOverrideRowHeight = 36.0F;

  explicit Band(BandKind kind);

  // ---------------------------------------------------------------- geometry
  [[nodiscard]] std::optional<Rect> bounds(const NodeId& id) const;
  [[nodiscard]] std::optional<NodeId> control_at(float x, float y) const;
  [[nodiscard]] std::optional<ControlAction> control_action(const NodeId& id) const;
  [[nodiscard]] NodeId visual_target(const NodeId& id) const;

  // ----------------------------------------------------------------- rebuild
  // True when the chrome scene was rebuilt.
  bool rebuild(const BandModel& model, const Resources& resources);
  bool rebuild_inspector(const BandModel& model, const Resources& resources);
  bool rebuild_top_bar(const BandModel& model, const Resources& resources);
  std::vector<Intent> activate(const NodeId& id);
  void apply_viewport();
  void capture_visuals();
  void apply_visual_states();
  [[nodiscard]] Palette palette() const;

  // -------------------------------------------------- floating: menu or popup
  // Each replaces the other (and an earlier menu or popup), makes its node
  // the menu owner and marks a rebuild, also when nothing changed.
  void set_menu(std::vector<MenuItem> items);
  void set_prototype_popup(PrototypePopup popup);

  // ----------------------------------------------------------------- top bar
  // The setters record what the next rebuild shows and mark a rebuild only
  // when the recorded value changed. An unknown tool makes no button active.
  void set_top_bar_tool(std::string_view tool);
  void set_top_bar_shape(std::uint8_t shape);  // past 3 means the line
  void set_top_bar_width(float width);
  // Marks only the role entries; no rebuild.
  void set_tool_flyout_open(std::string_view tool, bool open);
  void set_project_menu_open(bool open);
  // Shortens the project name (and a component's breadcrumb) to the width
  // left between the tool groups; free until the window width changes or
  // the bar is rebuilt. Runs after layout; marks a layout.
  void fit_top_bar_identity(domain::layout::Measure& measure);
  // Shows `text` in the text node `id`, cut in the middle with "…" when
  // wider than `width` (empty when not even "…" fits); the node's role entry
  // keeps the full text as its tooltip. Missing or non-text nodes are left
  // alone.
  void fit_text(const NodeId& id, const std::string& text, domain::layout::Measure& measure, float width);

  // ------------------------------------------------------------------ layout
  void layout(domain::layout::Measure& measure);

  // ----------------------------------------------------------------- pointer
  std::vector<Intent> pointer(const PointerEvent& event);
  [[nodiscard]] std::optional<Intent> stack_context(float x, float y) const;
  void end_stack_drag();
  [[nodiscard]] std::vector<StackRow> stack_rows() const;
  [[nodiscard]] std::optional<StackRow> stack_row_at(float x, float y) const;

  // -------------------------------------------------------------------- keys
  std::vector<Intent> key(const KeyEvent& event);
  std::optional<bool> text_context(float x, float y);
  std::optional<bool> place_text(bool extend, bool word, domain::layout::Measure& measure, float x, float y);
  std::vector<Intent> blur_for_host();
  std::vector<Intent> commit_for_host();
  void begin_text_edit(const NodeId& id);
  std::vector<Intent> finish_text_edit(bool cancel);
  void sync_field_text(const NodeId& id);
  void show_field_value(const NodeId& id);

  BandKind kind;
  domain::Scene scene;
  std::vector<Control> controls;
  std::vector<NodeId> focus_order;
  std::vector<SectionRecord> sections;
  std::optional<BandModel> model;
  std::optional<std::vector<MenuItem>> menu_items;
  PrototypePopup prototype_popup;
  inspector::ListOffsets scroll_offsets;
  inspector::DisclosureMap disclosures;
  std::optional<NodeId> hovered;
  std::optional<NodeId> pressed;
  std::optional<NodeId> focused;
  // The control a press focused, while it keeps the focus: it shows no
  // focus ring, which marks focus the keys gave.
  std::optional<NodeId> pressed_focus;
  std::optional<NodeId> menu_owner;
  std::optional<NumberDrag> number_drag;
  domain::layout::Resolved resolved;
  // The version of `scene` that `resolved` was made for: the next layout
  // updates from it where one node differs.
  std::optional<domain::Scene> resolved_for;
  // The field being typed into when the captions were last fitted.
  std::optional<NodeId> fitted_editing;
  Roles roles;
  IconCache icons;
  std::unordered_map<NodeId, Visual> visuals;
  // What each look was last applied with: the control's state, its role
  // entry and the theme. A look applied since its capture whose inputs are
  // all the same again is left as it is; capturing a look or rebuilding its
  // control forgets its record.
  struct AppliedLook {
    VisualState state;
    RoleEntry entry;
    bool dark = false;
    friend bool operator==(const AppliedLook&, const AppliedLook&) = default;
  };
  std::unordered_map<NodeId, AppliedLook> applied_looks;
  TextEditing* text_editing = nullptr;  // installed by the host
  std::optional<std::pair<float, float>> viewport;
  float scroll = 0.0F;
  float content_height = 0.0F;
  bool needs_layout = true;
  bool needs_rebuild = false;
  bool editing = false;
  NodeId editing_id;
  bool reveal_focus = false;
  std::optional<StackDrag> stack_drag;

 private:
  [[nodiscard]] const Control* find_control(const NodeId& id) const;
  [[nodiscard]] bool dark() const { return model && model->dark; }
  void reset_scene();
  void finish_rebuild(const BandModel& model);
  void document_section(const NodeId& root, const BandModel& model);
  void stack_drag_step(float x, float y);
  void refocus_after_rebuild();
  std::vector<Intent> arrow_step(const Control& control, bool up, bool shift) const;
  [[nodiscard]] bool is_edited_search_field() const;
  std::vector<Intent> release_focus(bool cancel);
  [[nodiscard]] float floating_width() const;
  void build_prototype_popup(Builder& builder, const NodeId& root, const Resources& resources);
  void scroll_device_list(float y, float delta);
  void search_devices(const std::string& text);
  bool record_top_bar_number(std::string_view role, float value);
};

// The fingerprint of one section: the model's own section hash continued
// with what the band adds (the disclosures, the overrides offset, the
// expanded flag).
[[nodiscard]] std::uint64_t section_fingerprint(const inspector::SelectionModel& model, std::string_view key,
                                                bool dark, const inspector::DisclosureMap& disclosures,
                                                const inspector::ListOffsets& offsets, const NodeId& disclosure);

// Rows before which a row dragged to height `y` goes; none after the last.
[[nodiscard]] std::optional<StackRow> drop_slot(const std::vector<StackRow>& rows, const Band& band, float y);

// The inspector's order of keys: "name", then the model's sections (only
// "prototype" in prototype mode).
[[nodiscard]] std::vector<std::string> inspector_keys(const inspector::SelectionModel& model, bool prototype_mode);

// Sorts sections by their key's place in `order`; unknown keys first,
// stable.
void order_sections(std::vector<SectionRecord>& sections, const std::vector<std::string>& order);

// The role path of a stack row.
[[nodiscard]] std::string stack_row_role(StackKind kind, std::size_t index);

}  // namespace florn::ui
