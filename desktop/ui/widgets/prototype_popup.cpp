/*
 * Supplies the contents of the prototype popup: which device rows to list, and how its texts and
 * icons are drawn. Listing is a pure filter over the device catalogue, with the recent devices
 * folded into a section of their own ahead of the categories. The drawing helpers take their look
 * from the role path, so renaming a role can change a font size or a colour.
 */
#include "ui/widgets/prototype_popup.hpp"

#include <algorithm>
#include <array>

#include "base/text/unicode.hpp"
#include "domain/scene/text.hpp"

namespace florn::ui {

namespace {

// Indexed by the numeric value of the device kind, so the order must follow that enum; a kind
// beyond the last title would never be listed.
constexpr std::array<std::string_view, 5> kCategoryTitles = {"PHONE", "TABLET", "WATCH", "LAPTOP", "TV"};

// Only the name is lowered here, so the query must arrive in lower case. An empty query matches
// every device.
bool matches(const domain::DeviceModel& model, const std::string& query) {
  return query.empty() || base::to_lower(model.display_name).find(query) != std::string::npos;
}

}  // namespace

std::vector<const domain::DeviceModel*> device_search_step(std::vector<const domain::DeviceModel*> list,
                                                           const std::string& query, std::string_view id) {
  const domain::DeviceModel* model = domain::find_device_model(id);
  if (model == nullptr || !matches(*model, query)) return list;
  // Compares addresses, which relies on the catalogue returning the same object each time for one
  // id.
  if (std::find(list.begin(), list.end(), model) != list.end()) return list;
  list.push_back(model);
  return list;
}

std::vector<DeviceRow> PrototypePopup::device_rows(std::string_view current, const std::vector<std::string>& recents,
                                                   std::string_view query) {
  const std::string needle = base::to_lower(base::trim_white_space(query));
  std::vector<DeviceRow> rows;
  std::vector<const domain::DeviceModel*> recent;
  std::vector<std::string_view> ids(recents.begin(), recents.end());
  // The current device goes last, so it adds a row only when the recents do not already hold it.
  ids.push_back(current);
  for (std::string_view id : ids) recent = device_search_step(std::move(recent), needle, id);
  if (!recent.empty()) {
    rows.push_back(DeviceRow{"RECENT", nullptr});
    for (const domain::DeviceModel* model : recent) rows.push_back(DeviceRow{{}, model});
  }
  for (std::size_t category = 0; category < kCategoryTitles.size(); ++category) {
    bool headed = false;
    for (const domain::DeviceModel& model : domain::device_models()) {
      if (static_cast<std::size_t>(model.kind) != category || !matches(model, needle)) continue;
      // The title waits for the first match, which keeps a category without matches out of the
      // list.
      if (!headed) rows.push_back(DeviceRow{std::string(kCategoryTitles[category]), nullptr});
      headed = true;
      // Rows point into the catalogue and own no device, so they must not outlive it.
      rows.push_back(DeviceRow{{}, &model});
    }
  }
  return rows;
}

std::vector<DeviceRow> PrototypePopup::rows() const {
  const auto* list = std::get_if<Devices>(&state);
  if (list == nullptr) return {};
  // Without a chosen device the current id is an empty string.
  return device_rows(list->chosen.value_or(std::string()), list->recents, list->search);
}

NodeId PrototypePopup::text(Builder& builder, const NodeId& parent, std::string_view role, const std::string& text,
                            float x, float y, float width, bool mono, bool muted) {
  // A role ending in "/header" gets size 11 and medium weight; other roles get 12 and regular.
  const bool header = role.ends_with("/header");
  domain::Text payload = domain::Text::styled(
      chrome_span(text, mono ? "JetBrains Mono" : "Inter", header ? 11.0F : 12.0F,
                  builder.palette.rgba(muted ? Token::MutedForeground : Token::Foreground),
                  header ? domain::FontWeight::Medium : domain::FontWeight::Regular));
  payload.resize = domain::TextResize::Fixed;
  payload.size = base::Vec2{width, 16.0F};
  const NodeId id = builder.insert(parent, role, domain::NodeData{std::move(payload)});
  move_node(builder.scene, id, x, y);
  hold_text_box(builder.scene, id, width, 16.0F);
  return id;
}

void PrototypePopup::icon(Builder& builder, IconCache& cache, const Resources& resources, const NodeId& parent,
                          std::string_view role, const std::string& icon_name, float x, float y) {
  const std::string path(role);
  // The slot is placed before the lookup, so an unknown icon still leaves its empty 12 × 12 frame.
  const NodeId slot = Builder::placed_frame(builder.scene, builder.roles, parent, path + "/slot", x, y, 12.0F, 12.0F);
  std::optional<domain::Path> geometry = cache.get(icon_name, resources);
  if (!geometry) return;
  const bool strong = role.starts_with("prototype-popup/transition/") || role.starts_with("prototype-popup/position/") ||
                      role.ends_with("/check");
  geometry->strokes = {domain::Stroke::solid(
      builder.palette.rgba(strong ? Token::Foreground : Token::MutedForeground), 1.0F)};
  domain::Node node = chrome_node(path, domain::NodeData{std::move(*geometry)});
  // At 0.75 a drawing 16 wide comes out 12 wide, the width of the slot.
  node.transform.scale = base::Vec3{0.75F, 0.75F, 1.0F};
  builder.register_role(node.id, path, RoleKind::Icon);
  builder.insert_node(slot, std::move(node), path);
}

}  // namespace florn::ui
