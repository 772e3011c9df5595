#pragma once
// The mapping steps that `Mapper::map_node` runs for one object: paints and
// effects, frame layout, strokes and corner radii, shapes and paths, text
// and icons, preserved unknown objects, and the arc and icon geometry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"
#include "domain/geometry/path.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/corner_radius.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/text_payload.hpp"
#include "infrastructure/zqv/mapper.hpp"
#include "infrastructure/zqv/member_readers.hpp"

namespace florn::infrastructure::zqv {

// The node's size as its "width" and "height" gave it.
struct NodeBox {
  bool width_authored = false;
  float width = 0.0F;
  bool height_authored = false;
  float height = 0.0F;
};

std::vector<domain::Paint> map_fills(Mapper& mapper, const json::Value& value, std::string_view path);
std::vector<domain::Effect> map_effects(Mapper& mapper, const json::Value& value, std::string_view path);

// A frame's auto layout ("layout" and, with one, "gap", "padding",
// "justifyContent", "alignItems").
std::optional<domain::AutoLayout> read_auto_layout(Mapper& mapper, ObjectReader& reader);
// At most one stroke from the stroke members.
std::vector<domain::Stroke> read_strokes(Mapper& mapper, ObjectReader& reader, std::string_view type);
domain::CornerRadius read_corner_radius(Mapper& mapper, const json::Value& value, std::string_view path);

Mapped<domain::Path> map_shape(Mapper& mapper, std::string_view type, ObjectReader& reader, const NodeBox& box,
                               std::vector<domain::Paint> fills, std::vector<domain::Stroke> strokes,
                               const domain::CornerRadius& radii);
domain::Text map_text(Mapper& mapper, ObjectReader& reader, const std::vector<domain::Paint>& fills,
                      const NodeBox& box);
domain::NodeData map_icon(Mapper& mapper, const Object& object, ObjectReader& reader,
                          const std::vector<domain::Paint>& fills, const NodeBox& box);

// One open subpath of cubic segments along the elliptical arc.
domain::Subpath arc_to_cubics(float cx, float cy, float rx, float ry, float start, float sweep);
// From the 24 by 24 icon grid to width by height.
void scale_icon_subpaths(std::vector<domain::Subpath>& subpaths, float width, float height);

// The object as JSON: "id", "type", "children" when it has any, and every
// other member.
json::Value object_to_json(const Object& object);
// The payload that preserves an object no node kind can show.
domain::NodeData to_unknown_node(const Object& object, float width, float height);

}  // namespace florn::infrastructure::zqv
