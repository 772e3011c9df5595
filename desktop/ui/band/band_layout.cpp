// Band layout: the viewport, the edited field's caret and selection, the
// captioned fields fitted to their texts, the resolve with the document's
// auto layout, the inspector's content height, revealing the focused
// control and placing error messages.

#include <algorithm>

#include "domain/layout/resolve.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/node_setters.hpp"
#include "ui/band/band.hpp"
#include "ui/widgets/field_fit.hpp"
#include "ui/widgets/text_field.hpp"

namespace florn::ui {

namespace band_detail {

void place_caret_parts(Band& band, domain::layout::Measure& measure) {
  if (!band.editing || band.text_editing == nullptr) return;
  const domain::Node* field = band.scene.node(band.editing_id);
  if (field == nullptr) return;
  const std::string name = field->name;
  const domain::Node* value = band.scene.node(role_id(name + "/value"));
  const auto* text = value == nullptr ? nullptr : value->data.get_if<domain::Text>();
  if (text == nullptr || text->spans.empty()) return;
  const TextEditing& session = *band.text_editing;
  const auto [start, end] = session.selection();
  const auto& style = text->spans.front();
  const float caret_x = TextField::prefix_width(session.text(), style, measure, session.caret());
  const float start_x = TextField::prefix_width(session.text(), style, measure, start);
  const float end_x = TextField::prefix_width(session.text(), style, measure, end);
  // Panel fields keep their parts at the field's padding; the popup's search
  // field moved its value past the search icon, and the parts follow it.
  const bool moved_value = band.kind == BandKind::Floating;
  float left = moved_value ? value->transform.translation.x : 8.0F;
  float top = moved_value ? value->transform.translation.y : 6.0F;
  // A value laid out beside its caption starts where the layout put it, a
  // right-aligned one where its text does.
  if (const auto placed = moved_value ? std::nullopt : band.resolved.get(value->id)) {
    left = placed->origin.x + placed->x;
    top = placed->origin.y + placed->y;
    if (text->align == domain::TextAlign::Right) {
      const float whole = TextField::prefix_width(session.text(), style, measure, session.text().size());
      left += std::max(placed->width - whole, 0.0F);
    }
  }
  const NodeId caret = role_id(name + "/caret");
  (void)domain::set_size(band.scene, caret, base::Vec2{1.0F, 16.0F});
  move_node(band.scene, caret, caret_x + left, top);
  (void)domain::set_visible(band.scene, caret, true);
  const NodeId selection = role_id(name + "/selection");
  (void)domain::set_size(band.scene, selection, base::Vec2{std::max(end_x - start_x, 0.0F), 16.0F});
  move_node(band.scene, selection, start_x + left, top);
  (void)domain::set_visible(band.scene, selection, start < end);
}

}  // namespace band_detail

void Band::layout(domain::layout::Measure& measure) {
  if (!needs_layout) return;
  apply_viewport();
  band_detail::place_caret_parts(*this, measure);
  (void)fit_captioned_fields(scene, roles, measure, editing ? std::optional<NodeId>(editing_id) : std::nullopt);
  resolved = domain::layout::resolve(scene, measure);
  if (kind == BandKind::Inspector) {
    const auto column = resolved.get(role_id("inspector"));
    content_height = column ? column->height : 0.0F;
    // The viewport was placed for the content as it was: a column that has
    // become shorter than where it was scrolled to (another selection, or
    // none) is scrolled back to its own end, not shown past it.
    if (viewport && scroll > std::max(content_height - viewport->second, 0.0F)) {
      apply_viewport();
      resolved = domain::layout::resolve(scene, measure);
    }
  }
  if (reveal_focus) {
    reveal_focus = false;
    const auto box = focused && viewport ? bounds(*focused) : std::nullopt;
    if (box) {
      const float view_height = viewport->second;
      const float delta = box->y < 0.0F ? box->y : std::max(box->y + box->height - view_height, 0.0F);
      if (delta != 0.0F) {
        scroll = std::max(scroll + delta, 0.0F);
        apply_viewport();
        resolved = domain::layout::resolve(scene, measure);
      }
    }
  }
  if (place_error_texts(scene, roles, resolved)) resolved = domain::layout::resolve(scene, measure);
  needs_layout = false;
}

}  // namespace florn::ui
