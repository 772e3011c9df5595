/*
 * Lays out one paint as an inspector row and pairs each of its controls with the intent it stands
 * for. The build step inserts an unfilled frame, hangs the chip and the icon buttons under it and
 * changes no paint itself; edits are only described by the returned intents. Node ids derive from
 * the role path, so two rows in one scene need different paths.
 */
#include "ui/widgets/paint_row.hpp"

#include <algorithm>
#include <cmath>

#include "base/text/format.hpp"

namespace florn::ui {

namespace {

// Scales first and clamps after: 0.5 gives 127.5 and rounds to 128, hex 80, while 2.0 gives 510
// and ends at 255.
unsigned channel_byte(float value) {
  const float scaled = std::round(value * 255.0F);  // halves away from zero
  // The negated test also catches NaN, whose conversion to unsigned would be undefined.
  if (!(scaled >= 0.0F)) return 0;
  return static_cast<unsigned>(std::min(scaled, 255.0F));
}

}  // namespace

std::string PaintRow::caption() const {
  if (style) return *style;
  if (paint.kind.index() == 1) return "gradient";
  if (paint.kind.index() == 2) return "meshGradient";
  if (paint.kind.index() == 3) return "image";
  // std::get throws on any other alternative, so a new paint kind needs its own branch above.
  const domain::Rgba colour = std::get<domain::Paint::Solid>(paint.kind).color;
  return fmt::format("{:02X}{:02X}{:02X}", channel_byte(colour.red), channel_byte(colour.green),
                     channel_byte(colour.blue));
}

std::vector<std::pair<NodeId, Intent>> PaintRow::build(Builder& builder, const NodeId& parent, std::string_view role,
                                                       float width, IconCache& cache,
                                                       const Resources& resources) const {
  const std::string path(role);
  domain::Frame row = domain::Frame::with_size(width, 28.0F);
  row.fill.clear();
  const NodeId row_id = builder.insert(parent, path + "/kind-row", domain::NodeData{row});
  const NodeId chip = builder.colour_chip(row_id, path + "/paint", paint, 132.0F, caption());
  // Inserts nothing: the swatch node comes out of colour_chip, and only its id is derived again
  // here.
  const NodeId swatch = role_id(path + "/swatch");
  builder.register_role(swatch, "Colour", RoleKind::Swatch);
  const bool enabled = paint.enabled();
  const NodeId eye = builder.row_icon_button(row_id, path + "/enabled", "Enabled", 200.0F,
                                             enabled ? "eye" : "eye-off", tri(enabled), cache, resources);
  const NodeId remove =
      builder.row_icon_button(row_id, path + "/remove", "Remove", 224.0F, "x", Tri::Unset, cache, resources);

  Intent edit = Intent::EditPaint{target[0], target[1], index};
  // Linear and radial gradients keep the plain EditPaint intent.
  if (const auto* gradient = std::get_if<domain::Paint::Gradient>(&paint.kind);
      gradient != nullptr && gradient->gradient.kind == domain::GradientKind::Angular) {
    edit = Intent::EditAngularGradient{target[0], target[1], index};
  }
  if (paint.kind.index() == 2) edit = Intent::EditMeshGradient{target[0], target[1], index};
  std::vector<std::pair<NodeId, Intent>> controls;
  controls.emplace_back(chip, edit.clone());
  controls.emplace_back(swatch, std::move(edit));
  // Carries the opposite of the present state, which makes the button a toggle.
  controls.emplace_back(eye, Intent::EditPaintList{target[0], PaintListAction::SetEnabled, !enabled, 0.0F, target[1],
                                                   index});
  controls.emplace_back(remove,
                        Intent::EditPaintList{target[0], PaintListAction::Remove, false, 0.0F, target[1], index});
  return controls;
}

}  // namespace florn::ui
