/*
 * Recolours an icon's path in place, and places a path in a window's scene as a scaled node.
 */
#include "ui/widgets/icon_paint.hpp"

#include <utility>

#include "domain/scene/geometry_setters.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/window_surface.hpp"

namespace florn::ui {

void repaint_icon(domain::Path& icon, Rgb colour, float stroke_width) {
  for (domain::Paint& fill : icon.fill) fill = solid_paint(colour.rgba());
  // Replaces the whole list, so an icon without strokes gains one; an icon without fills gains
  // none.
  icon.strokes = {domain::Stroke::solid(colour.rgba(), stroke_width)};
}

NodeId insert_scaled_icon(WindowSurface& surface, const NodeId& parent, std::string_view role, domain::Path icon,
                          float x, float y, float scale) {
  surface.record_role_name(role);
  Builder builder = surface.builder();
  const NodeId id = builder.insert(parent, role, domain::NodeData{std::move(icon)});
  // The transform is set by node id, so the insert comes first. A scale of 0.75 draws the 16-unit
  // grid 12 units wide.
  domain::Transform3 transform;
  transform.translation = base::Vec3{x, y, 0.0F};
  transform.scale = base::Vec3{scale, scale, 1.0F};
  (void)domain::set_transform(surface.scene, id, transform);
  return id;
}

}  // namespace florn::ui
