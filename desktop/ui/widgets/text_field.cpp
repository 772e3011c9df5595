/*
 * Builds the nodes of an editable field, maps pointer positions to caret byte offsets and back,
 * and creates the nodes for the visible slice of a long list. Nothing is kept between calls:
 * hit_index and prefix_width both measure prefixes through measure_width, so a click and a caret
 * agree only when given the same text and style. Parts are addressed by role path, such as
 * "search/caret" for a field "search", so the suffixes must stay stable.
 */
#include "ui/widgets/text_field.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "ui/widgets/menu.hpp"

namespace florn::ui {

using domain::Frame;
using domain::NodeData;

namespace {

constexpr std::string_view kBullet = "\u2022";
// Prefix widths stop growing here, so masked characters after the 64th all share one x.
constexpr std::size_t kBulletCap = 64;

std::string bullets(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < std::min(count, kBulletCap); ++i) out += kBullet;
  return out;
}

}  // namespace

NodeId TextField::build(Builder& builder, const NodeId& parent, std::string_view role, const std::string& value,
                        float width) {
  const std::string path(role);
  const NodeId id = builder.insert(parent, role, NodeData{builder.field_box(width)});
  (void)domain::set_auto_layout(builder.scene, id, std::nullopt);
  const NodeId value_id = Label::build(builder, id, path + "/value", Label{value, true});
  // The box has no auto layout, so this offset is what places the value.
  move_node(builder.scene, value_id, 8.0F, 6.0F);
  for (const char* part : {"/selection", "/caret"}) {
    Frame marker = Frame::with_size(1.0F, 16.0F);
    marker.fill = {std::string_view(part) == "/selection" ? builder.palette.solid(Token::Selection, 0.2F)
                                                          : builder.palette.solid(Token::Foreground)};
    const NodeId marker_id = builder.insert(id, path + part, NodeData{marker});
    (void)domain::set_visible(builder.scene, marker_id, false);
    builder.register_role(marker_id, path + part, RoleKind::FieldPart);
  }
  RoleEntry entry = RoleEntry::named(path, RoleKind::TextField);
  entry.tooltip = value;
  builder.roles.insert(id, std::move(entry));
  return id;
}

float TextField::measure_width(std::string text, const domain::TextSpan& style, domain::layout::Measure& measure) {
  // Only the style is borrowed; any text already in the span is replaced.
  domain::TextSpan span = style;
  span.text = std::move(text);
  return measure.text(domain::Text::styled(std::move(span)), false, 0.0F).width;
}

// Whole prefixes are measured instead of summing single characters, so whatever the measure does
// between neighbours is included. A character is passed once x reaches its midpoint: with 6-wide
// characters, x = 8.9 is past 3 but short of (6 + 12) / 2 = 9, which gives the offset after the
// first.
std::size_t TextField::hit_index(std::string_view text, const domain::TextSpan& style,
                                 domain::layout::Measure& measure, bool masked, float x) {
  float before_width = 0.0F;
  std::size_t before = 0;
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size();) {
    at += base::decode_at(text, at).length;
    ++count;
    const std::string prefix = masked ? bullets(count) : std::string(text.substr(0, at));
    const float width = measure_width(prefix, style, measure);
    if ((before_width + width) / 2.0F > x) return before;
    before_width = width;
    before = at;
  }
  // Reached when x is at or past the last midpoint, and for empty text.
  return text.size();
}

float TextField::prefix_width(std::string_view text, const domain::TextSpan& style, domain::layout::Measure& measure,
                              std::size_t index) {
  const std::size_t at = base::floor_char_boundary(text, index);
  return measure_width(std::string(text.substr(0, at)), style, measure);
}

std::vector<std::pair<std::size_t, NodeId>> VirtualList::rows(Builder& builder, const NodeId& parent,
                                                              const VirtualList& list) {
  Frame viewport = Frame::with_size(304.0F, list.viewport_height);
  viewport.fill.clear();
  const NodeId viewport_id = builder.insert(parent, list.role, NodeData{viewport});
  builder.register_role(viewport_id, list.role, RoleKind::ListViewport);
  std::vector<std::pair<std::size_t, NodeId>> built;
  // The viewport is already registered, so an empty list still has its node. The negated
  // comparison also turns away a NaN row height before the divisions below.
  if (list.viewport_height == 0.0F || !(list.row_height > 0.0F)) return built;
  const auto first_visible = static_cast<std::int64_t>(std::floor(list.offset / list.row_height));
  // The subtraction is done signed, so a list scrolled to its top gives -1 and clamps to 0 instead
  // of wrapping.
  const std::size_t first =
      std::min(list.row_count, static_cast<std::size_t>(std::max<std::int64_t>(first_visible - 1, 0)));
  const auto in_view = static_cast<std::size_t>(std::ceil(list.viewport_height / list.row_height));
  // With 28-high rows, offset 560 and height 280, the first visible row is 20, so rows 19 up to
  // but excluding 19 + 10 + 2 = 31 are built.
  const std::size_t last = std::min(list.row_count, first + in_view + 2);
  for (std::size_t i = first; i < last; ++i) {
    const std::string role = fmt::format("{}/row/{}", list.role, i);
    Frame row = Frame::with_size(304.0F, list.row_height);
    row.fill.clear();
    const NodeId id = builder.insert(viewport_id, role, NodeData{row});
    domain::Transform3 transform;
    // Positions are relative to the viewport: row 19 above lands at 532 - 560 = -28, just over the
    // top edge.
    transform.translation = base::Vec3{0.0F, static_cast<float>(i) * list.row_height - list.offset, 0.0F};
    if (auto moved = domain::set_transform(builder.scene, id, transform); !moved) {
      chrome_fault(fmt::format("invalid list row: {}", moved.error().message()));
    }
    builder.register_role(id, fmt::format("Row {}", i), RoleKind::ListRow);
    built.emplace_back(i, id);
  }
  return built;
}

}  // namespace florn::ui
