// Band layout: the viewport, the edited field's caret and selection, the
// captioned fields fitted to their texts, the resolve with the document's
// auto layout, the inspector's content height, revealing the focused
// control and placing error messages.

#include <algorithm>

#include "domain/layout/incremental.hpp"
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

// The nodes that differ between the scene and the version its layout was
// made for; none when there is no such version or the two hold other nodes.
std::optional<std::vector<NodeId>> changed_since_layout(const Band& band) {
  if (!band.resolved_for) return std::nullopt;
  const domain::Scene& before = *band.resolved_for;
  if (before.nodes().size() != band.scene.nodes().size() || before.root() != band.scene.root()) return std::nullopt;
  std::vector<NodeId> changed;
  for (const auto pair : band.scene.nodes_beside(before)) {
    if (same_object(pair.other.node, pair.node.node)) continue;
    if (pair.other.node->id != pair.node.node->id) return std::nullopt;
    changed.push_back(pair.node.node->id);
  }
  return changed;
}

// The layout of the scene as it now is: carried over or updated from the
// version it was last made for when the two differ in one node (a value
// written over a kept section, the viewport's scroll), resolved afresh
// otherwise.
void resolve_band(Band& band, domain::layout::Measure& measure) {
  const std::optional<domain::layout::incremental::SingleChange> change =
      band.resolved_for ? domain::layout::incremental::single_change(*band.resolved_for, band.scene) : std::nullopt;
  if (!change) {
    band.resolved = domain::layout::resolve(band.scene, measure);
  } else if (!change->same_inputs) {
    band.resolved.update(band.scene, change->change, measure);
  }
  band.resolved_for = band.scene;
}

}  // namespace band_detail

void Band::layout(domain::layout::Measure& measure) {
  if (!needs_layout) return;
  apply_viewport();
  band_detail::place_caret_parts(*this, measure);
  // Captions are fitted again only where a field changed since the last
  // layout, unless another field is being typed into (or none now is).
  const std::optional<NodeId> typed_into = editing ? std::optional<NodeId>(editing_id) : std::nullopt;
  const std::optional<std::vector<NodeId>> changed = band_detail::changed_since_layout(*this);
  if (changed && fitted_editing == typed_into) {
    (void)fit_captioned_fields(scene, roles, measure, typed_into, *changed);
  } else {
    (void)fit_captioned_fields(scene, roles, measure, typed_into);
  }
  fitted_editing = typed_into;
  band_detail::resolve_band(*this, measure);
  if (kind == BandKind::Inspector) {
    const auto column = resolved.get(role_id("inspector"));
    content_height = column ? column->height : 0.0F;
    // The viewport was placed for the content as it was: a column that has
    // become shorter than where it was scrolled to (another selection, or
    // none) is scrolled back to its own end, not shown past it.
    if (viewport && scroll > std::max(content_height - viewport->second, 0.0F)) {
      apply_viewport();
      band_detail::resolve_band(*this, measure);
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
        band_detail::resolve_band(*this, measure);
      }
    }
  }
  if (place_error_texts(scene, roles, resolved)) band_detail::resolve_band(*this, measure);
  needs_layout = false;
}

}  // namespace florn::ui
