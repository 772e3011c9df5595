// The floating band: its two exclusive setters (a menu or the prototype
// popup), the popup's build for each of its states, and the device list's
// search and scrolling.

#include <algorithm>
#include <array>
#include <cmath>

#include "base/text/float_text.hpp"
#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "ui/band/band.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::ui {

namespace band_detail {

// One row's fixed wording and icon. `description` stays empty for the transitions, whose build
// never reads it.
struct PopupChoice {
  std::string_view name;
  std::string_view icon;
  std::string_view description;
};

// The array order is part of the data: a row's index is compared with the popup's `current` and
// sent as the new value when the row is chosen. Reordering the rows would change what they set.
constexpr std::array<PopupChoice, 6> kTransitions = {{{"Instant", "zap", ""},
                                                       {"Dissolve", "blend", ""},
                                                       {"Move in", "arrow-right-to-line", ""},
                                                       {"Push", "chevrons-right", ""},
                                                       {"Slide in", "panel-right-open", ""},
                                                       {"Smart animate", "shapes", ""}}};

// Must keep the order of the alternatives in `ScrollPosition::kind`, since the build compares the
// row index with `kind.index()`, and `scroll_position_of_row` counts the same way.
constexpr std::array<PopupChoice, 3> kScrollPositions = {
    {{"Scroll with parent", "move-vertical", "Moves with the content"},
     {"Fixed", "pin", "Stays put while the frame scrolls"},
     {"Sticky", "panel-top", "Scrolls to an edge, then stays there"}}};

// Indexed by the numeric value of a device's `kind`, so the entries have to follow that enum in
// order and number.
constexpr std::array<std::string_view, 5> kCategoryIcons = {"smartphone", "tablet", "watch", "laptop", "tv"};

constexpr float kDeviceRowHeight = 28.0F;
// With the list's top at 56 the viewport ends at 548, a height also written as a literal in the
// hairline and the wheel test: change them together. 492 / 28 leaves 17 whole rows and part of an
// 18th at scroll 0.
constexpr float kDeviceViewport = 492.0F;
constexpr float kDeviceListTop = 56.0F;

// The popup's frame size for its state.
base::Vec2 popup_size(const PrototypePopup::State& state) {
  // The heights follow from the rows: six transitions of 28 plus 4 above and below give 176, and
  // three scroll positions of 48 with the same margins give 152.
  if (std::holds_alternative<PrototypePopup::Devices>(state)) return {320.0F, 600.0F};
  if (std::holds_alternative<PrototypePopup::ScrollPosition>(state)) return {280.0F, 152.0F};
  if (std::holds_alternative<PrototypePopup::Transition>(state)) return {248.0F, 176.0F};
  // Also the answer while a menu is shown, because `set_menu` resets the popup's state;
  // `floating_width` then gives the menu its 208.
  return {208.0F, 0.0F};
}

// The device list's largest scroll for `rows` rows (headers included).
float device_scroll_limit(std::size_t rows) {
  // For 25 rows this is 700 - 492 = 208. Up to 17 rows (476) fit whole, and the difference would
  // be negative, so the limit is 0.
  return std::max(static_cast<float>(rows) * kDeviceRowHeight - kDeviceViewport, 0.0F);
}

// The default settings of a scroll position of row `row`'s kind.
domain::ScrollPosition scroll_position_of_row(std::size_t row) {
  switch (row) {
    case 0: return {domain::ScrollPosition::ScrollWithParent{}};
    case 1: return {domain::ScrollPosition::Fixed{}};
    default: return {domain::ScrollPosition::Sticky{}};
  }
}

// What the build functions below share for the length of one build. It holds only references, so
// its const methods still write to the scene, the roles and `controls`.
struct PopupBuild {
  Builder& builder;
  IconCache& icons;
  const Resources& resources;
  std::vector<Control>& controls;

  // A choice row: its frame, its entry (`name`, selected flag) and, when
  // chosen and `fill_chosen`, the selected-row fill.
  NodeId row(const NodeId& parent, const std::string& role, base::Vec2 at, base::Vec2 size, std::string_view name,
             bool chosen, bool fill_chosen) const {
    const NodeId id = Builder::placed_frame(builder.scene, builder.roles, parent, role, at.x, at.y, size.x, size.y);
    RoleEntry entry = RoleEntry::named(std::string(name), RoleKind::MenuRow);
    entry.selected = tri(chosen);
    builder.roles.insert(id, std::move(entry));
    // The accent fill is separate from the selected flag: "Screen only" passes false here and is
    // marked by its flag and check alone.
    if (chosen && fill_chosen) (void)domain::set_fill(builder.scene, id, {builder.palette.solid(Token::Accent)});
    return id;
  }
  void icon(const NodeId& parent, const std::string& role, std::string_view name, float x, float y) const {
    PrototypePopup::icon(builder, icons, resources, parent, role, std::string(name), x, y);
  }
  void text(const NodeId& parent, const std::string& role, const std::string& value, float x, float y, float width,
            bool mono, bool muted) const {
    PrototypePopup::text(builder, parent, role, value, x, y, width, mono, muted);
  }
  // Makes the node a focusable control. A row that is drawn without this call cannot be chosen,
  // and the order of the calls is the order of the controls.
  void choose(const NodeId& id, Intent intent) const {
    controls.push_back({ControlAction{ControlAction::UseIntent{std::move(intent)}}, id, true});
  }
};

void build_transitions(const PopupBuild& b, const NodeId& popup, const PrototypePopup::Transition& state) {
  for (std::size_t i = 0; i < kTransitions.size(); ++i) {
    const std::string role = fmt::format("prototype-popup/transition/{}", i);
    // A `current` beyond the table matches no row, and the popup then shows no choice as selected.
    const bool chosen = i == state.current;
    // Row 5 starts at 4 + 28 * 5 = 144 and ends at 172, which leaves the 4 margin in the popup's
    // 176.
    const NodeId row = b.row(popup, role, {4.0F, 4.0F + 28.0F * static_cast<float>(i)}, {240.0F, 28.0F},
                             kTransitions[i].name, chosen, true);
    b.icon(row, role + "/icon", kTransitions[i].icon, 8.0F, 8.0F);
    b.text(row, role + "/name", std::string(kTransitions[i].name), 30.0F, 6.0F, 140.0F, false, false);
    b.choose(row, Intent::SetInteractionField{state.interaction, 5, i});
  }
}

void build_scroll_positions(const PopupBuild& b, const NodeId& popup, const PrototypePopup::ScrollPosition& state) {
  for (std::size_t i = 0; i < kScrollPositions.size(); ++i) {
    const std::string role = fmt::format("prototype-popup/position/{}", i);
    // Only the kind is compared, so a sticky position with its own edge or offset still marks the
    // sticky row.
    const bool chosen = i == state.current.kind.index();
    const NodeId row = b.row(popup, role, {4.0F, 4.0F + 48.0F * static_cast<float>(i)}, {272.0F, 48.0F},
                             kScrollPositions[i].name, chosen, true);
    b.icon(row, role + "/icon", kScrollPositions[i].icon, 8.0F, 10.0F);
    b.text(row, role + "/name", std::string(kScrollPositions[i].name), 30.0F, 8.0F, 214.0F, false, false);
    b.text(row, role + "/description", std::string(kScrollPositions[i].description), 30.0F, 26.0F, 234.0F, false,
           true);
    if (chosen) b.icon(row, role + "/check", "check", 252.0F, 10.0F);
    // Choosing the current kind again keeps its settings (a sticky edge,
    // offset and end).
    b.choose(row, Intent::SetScrollPosition{chosen ? state.current : scroll_position_of_row(i)});
  }
}

void build_search_field(const PopupBuild& b, const NodeId& popup, const std::string& search) {
  FieldPartCache cache;
  const FieldParts& parts = Builder::field_part_ids(cache, "prototype-popup/search");
  // 288 wide at x 16 leaves 16 on the right of the 320 popup.
  const NodeId field = b.builder.input_field(popup, parts, search, 288.0F);
  move_node(b.builder.scene, field, 16.0F, 16.0F);
  const Rgb border = b.builder.palette.blend(Token::Input, Token::Card);
  (void)domain::set_strokes(b.builder.scene, field, {domain::Stroke::solid(border.rgba(), 1.0F)});
  // Moves the typed text clear of the search icon, to the same place where the placeholder is
  // drawn while the search is empty.
  move_node(b.builder.scene, parts.value(), 30.0F, 6.0F);
  b.icon(field, "prototype-popup/search/icon", "search", 9.0F, 8.0F);
  if (search.empty()) {
    b.text(field, "prototype-popup/search/placeholder", "Search devices", 30.0F, 6.0F, 248.0F, false, true);
  }
  // Relies on `input_field` having made an entry for the field, which is then given this popup's
  // name and kind.
  RoleEntry& entry = *b.builder.roles.get_mut(field);
  entry.name = "Search devices";
  entry.kind = RoleKind::TextField;
  b.controls.push_back({ControlAction{ControlAction::EditText{TextProperty{}, 0, search}}, field, true});
}

// Controls are added from top to bottom: the search field, the device rows, then "Screen only".
// Focus moves in that order, so the calls must keep it.
void build_devices(const PopupBuild& b, const NodeId& popup, const PrototypePopup::Devices& state,
                   const std::vector<DeviceRow>& rows) {
  Builder& builder = b.builder;
  build_search_field(b, popup, state.search);
  const NodeId clip = Builder::placed_frame(builder.scene, builder.roles, popup, "prototype-popup/list-clip", 8.0F,
                                            kDeviceListTop, 304.0F, kDeviceViewport);
  (void)domain::set_clips_content(builder.scene, clip, true);
  const float limit = device_scroll_limit(rows.size());
  // The stored scroll is limited again here because it can come from outside `scroll_device_list`.
  // A NaN has to be caught first, as `std::clamp` would hand it back. The state itself is not
  // changed.
  const float scroll = std::isfinite(state.scroll) ? std::clamp(state.scroll, 0.0F, limit) : 0.0F;
  const VirtualList list{"prototype-popup/list", rows.size(), kDeviceRowHeight, kDeviceViewport, scroll};
  for (const auto& [index, row_id] : VirtualList::rows(builder, clip, list)) {
    // `index` counts over the whole list, headers included, and not from the first row on screen.
    const DeviceRow& row = rows[index];
    const std::string role = fmt::format("prototype-popup/list/row/{}", index);
    if (row.is_header()) {
      b.text(row_id, role + "/header", row.header, 16.0F, 6.0F, 272.0F, false, true);
      continue;
    }
    const domain::DeviceModel& device = *row.device;
    // Compared by id, so a device that the list holds twice is marked in both rows.
    const bool chosen = state.chosen && *state.chosen == device.id;
    RoleEntry& entry = *builder.roles.get_mut(row_id);
    entry.name = std::string(device.display_name);
    entry.selected = tri(chosen);
    if (chosen) (void)domain::set_fill(builder.scene, row_id, {builder.palette.solid(Token::Accent)});
    b.icon(row_id, role + "/icon", kCategoryIcons[static_cast<std::size_t>(device.kind)], 16.0F, 8.0F);
    b.text(row_id, role + "/name", std::string(device.display_name), 38.0F, 6.0F, 150.0F, false, false);
    b.text(row_id, role + "/size",
           fmt::format("{} \u00d7 {}", base::display_f32(device.screen_width),
                       base::display_f32(device.screen_height)),
           188.0F, 6.0F, 90.0F, true, true);
    if (chosen) b.icon(row_id, role + "/check", "check", 284.0F, 8.0F);
    // A row cut by the list's edge is shown but cannot be chosen.
    const float top = static_cast<float>(index) * kDeviceRowHeight - scroll;
    // At scroll 14, row 0 has its top at -14 and is cut, while row 17 spans 462 to 490 and can be
    // chosen. Row 18 starts at 490 and would end at 518, so it gets no control.
    if (top >= 0.0F && top + kDeviceRowHeight <= kDeviceViewport) {
      b.choose(row_id, Intent::ChooseDevice{std::string(device.id)});
    }
  }

  const NodeId hairline =
      Builder::placed_frame(builder.scene, builder.roles, popup, "prototype-popup/hairline", 0.0F, 548.0F, 320.0F, 1.0F);
  (void)domain::set_fill(builder.scene, hairline, {solid_paint(builder.palette.blend(Token::Border, Token::Card).rgba())});

  // Depends on the choice alone, not on the search: a chosen device that is filtered out leaves
  // "Screen only" unmarked.
  const bool screen_only = !state.chosen;
  const std::string role = "prototype-popup/screen-only";
  const NodeId row = b.row(popup, role, {8.0F, 558.0F}, {304.0F, 28.0F}, "Screen only", screen_only, false);
  b.icon(row, role + "/icon", "scan", 16.0F, 8.0F);
  b.text(row, role + "/name", "Screen only", 38.0F, 6.0F, 140.0F, false, false);
  b.text(row, role + "/size", "frame size", 188.0F, 6.0F, 90.0F, true, true);
  if (screen_only) b.icon(row, role + "/check", "check", 284.0F, 8.0F);
  b.choose(row, Intent::ChooseDevice{std::nullopt});
}

}  // namespace band_detail

// ---------------------------------------------------------------------------
// Setters: a floating band shows a menu or the popup, never both

void Band::set_menu(std::vector<MenuItem> items) {
  // A default popup counts as closed, so the next build leaves it out.
  prototype_popup = PrototypePopup{};
  menu_items = std::move(items);
  menu_owner = role_id("menu");
  // Set without comparing old and new items: setting an equal menu again still builds it again.
  needs_rebuild = true;
}

void Band::set_prototype_popup(PrototypePopup popup) {
  menu_items.reset();
  prototype_popup = std::move(popup);
  menu_owner = role_id("prototype-popup");
  needs_rebuild = true;
}

float Band::floating_width() const { return band_detail::popup_size(prototype_popup.state).x; }

// ---------------------------------------------------------------------------
// The popup

void Band::build_prototype_popup(Builder& builder, const NodeId& root, const Resources& resources) {
  // A closed popup adds neither a node nor a control.
  if (!prototype_popup.is_open()) return;
  const base::Vec2 size = band_detail::popup_size(prototype_popup.state);
  const NodeId popup =
      Builder::placed_frame(scene, roles, root, "prototype-popup", 0.0F, 0.0F, size.x, size.y);
  roles.insert(popup, RoleEntry::named("Prototype", RoleKind::Decoration));
  // Collected apart and appended at the end, so the popup's controls follow those already in the
  // band, in build order.
  std::vector<Control> built;
  const band_detail::PopupBuild b{builder, icons, resources, built};
  if (const auto* transition = std::get_if<PrototypePopup::Transition>(&prototype_popup.state)) {
    band_detail::build_transitions(b, popup, *transition);
  } else if (const auto* position = std::get_if<PrototypePopup::ScrollPosition>(&prototype_popup.state)) {
    band_detail::build_scroll_positions(b, popup, *position);
  } else if (const auto* devices = std::get_if<PrototypePopup::Devices>(&prototype_popup.state)) {
    band_detail::build_devices(b, popup, *devices, prototype_popup.rows());
  }
  for (Control& control : built) controls.push_back(std::move(control));
}

void Band::scroll_device_list(float y, float delta) {
  // The upper edge belongs to the list and the lower one does not: y 56 scrolls, y 548 does not.
  if (!prototype_popup.is_open() || y < band_detail::kDeviceListTop || y >= 548.0F) return;
  PrototypePopup::Devices* list = prototype_popup.devices();
  // The other popup states have no list to scroll. A delta that is not finite is dropped before it
  // can reach the stored offset.
  if (list == nullptr || !std::isfinite(delta)) return;
  // Headers are rows of the list too, so the limit counts them.
  const float limit = band_detail::device_scroll_limit(prototype_popup.rows().size());
  const float current = std::isfinite(list->scroll) ? list->scroll : 0.0F;
  // With 25 rows, a delta of 5000 from 0 stops at 208, and -5000 from there stops at 0.
  const float next = std::min(limit, std::max(current + delta, 0.0F));
  // Compared with the stored value and not with `current`: a stored NaN equals nothing, so it is
  // replaced by a finite offset even when `next` is 0.
  if (next == list->scroll) return;
  list->scroll = next;
  needs_rebuild = true;
}

void Band::search_devices(const std::string& text) {
  PrototypePopup::Devices* list = prototype_popup.devices();
  if (list == nullptr) return;
  list->search = text;
  // The new text can leave a shorter list, for which the old offset may lie past the end, so the
  // results start at the top.
  list->scroll = 0.0F;
  needs_rebuild = true;
}

}  // namespace florn::ui
