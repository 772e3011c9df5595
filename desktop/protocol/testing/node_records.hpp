/*
 * Builds a node record with its fields filled for tests and benchmarks. Nested values such as
 * paints, strokes, effects and text spans come from the protocol's own decoders, fed with literal
 * wire text, while plain fields are assigned directly. The decoded results are dereferenced
 * without a check, so a literal that a decoder no longer accepts breaks the helper itself.
 * `full_frame` fills the record's own values first and then derives part of the resolved
 * appearance from them.
 */
#pragma once
// Test and benchmark helper: node records carrying a value in every field.

#include <string>

#include "protocol/codec/node_record.hpp"
#include "protocol/testing/wire_line.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/geometry_fields.hpp"
#include "protocol/wire/ids.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/paint_text.hpp"
#include "protocol/wire/style_fields.hpp"

namespace florn::protocol::testing_records {

// The four ids differ only in their last digit, which tells them apart in a failed comparison.
inline const std::string kNode = "0190a000-0000-7000-8000-000000000002";
inline const std::string kParent = "0190a000-0000-7000-8000-000000000004";
inline const std::string kScene = "0190a000-0000-7000-8000-000000000003";
inline const std::string kStyle = "0190a000-0000-7000-8000-000000000005";

// Expects the fields of one span joined with US, as `wire_line` produces them.
inline domain::TextSpan span(const std::string& fields) {
  FieldIter iter = split_fields(fields, '\x1f');
  return *decode_text_span(iter);
}

// A frame with every list, every optional value and a resolved appearance.
inline NodeView full_frame(unsigned n = 0) {
  NodeView v;
  v.handle = *parse_node_id(kNode);
  v.parent = *parse_node_id(kParent);
  v.kind = "frame";
  v.depth = 3;
  // `n` shifts x and nothing else, so records with different small numbers differ in one field:
  // `n` = 2 gives 12.5.
  v.x = 10.5F + static_cast<float>(n), v.y = -4, v.width = 320, v.height = 200.25F;
  // Two dereferences, because the decoder's result wraps a second value that may itself be absent;
  // both have to be present.
  v.fill = **decode_paint_list("s,1,1,0,0,1;s,0,0.5,0.25,0.125,0");
  v.stroke_supported = true;
  v.strokes = **decode_stroke_list("2.5,inside,round,bevel,4,-1,4;2|s,1,0,0,0,1");
  v.opacity = 0.5F;
  v.effects = *decode_effect_list("drop shadow|1|0,4,4,0,0,0,0,0.25");
  v.blend_mode = domain::BlendMode::Multiply;
  // Four different radii, so that corners written or read in the wrong order would show.
  v.corner_radius = std::array<float, 4>{1, 2, 3, 4};
  v.clips_content = true;
  v.scroll = domain::ScrollAxis::Vertical;
  v.scroll_position = domain::ScrollPosition{domain::ScrollPosition::Fixed{}};
  v.scroll_behaviour = domain::FrameScrollBehaviour{};
  // The behaviour has to be assigned before this access. Turning `bounce` off makes it differ from
  // the default.
  v.scroll_behaviour->bounce = false;
  v.rotation_degrees = -45;
  v.scale_x = 2, v.scale_y = 0.5F;
  v.locked = true;
  v.instance_scene = *parse_scene_id(kScene);
  // Contains a US and a backslash, both of which field escaping has to change. The literal is in
  // two pieces because a hex escape takes as many hex digits as follow and would swallow the `b`;
  // the same holds for the `1` in the name below.
  v.text = "a\x1f" "b\\c";
  v.name = "Card \x1e" "1";
  v.image_source_name = "photo.png";
  // Kept in a named variable so that the text outlives the iterator walking over it.
  const std::string layout_fields = wire_line({"7", "2", "center", "middle", "fixed", "ellipsis"});
  FieldIter layout = split_fields(layout_fields, '\x1f');
  v.text_block = *decode_text_layout("multiple", layout);
  v.sizing.width = {domain::SizingMode::Fill, 10.0F, 300.0F};
  v.constraints = {domain::Anchor::Center, domain::Anchor::Scale};
  v.layout_position = domain::LayoutPosition::Absolute;
  v.auto_layout = domain::AutoLayout{domain::LayoutDirection::Vertical, 8, {1, 2, 3, 4},
                                     domain::PrimaryAlign::SpaceBetween, domain::CrossAlign::Stretch, true};
  v.resolved_x = 1, v.resolved_y = 2, v.resolved_width = 3, v.resolved_height = 4;
  v.placed = true;
  v.text_spans = {span(wire_line({"Hi", "Inter", "12", "bold", "italic", "1", "0", "0", "1", "0.5"}))};
  // The colour style is set on the decoded span afterwards, since the six joined and four colour
  // fields above do not include it.
  v.text_spans[0].color_style = *parse_style_id(kStyle);
  v.styles = {{domain::StyleKind::Color, *parse_style_id(kStyle), false},
              {domain::StyleKind::Effect, *parse_style_id(kStyle), true}};
  v.exports = {{domain::ExportFormat::Png, 2, "@2x"}, {domain::ExportFormat::Pdf, 1, ""}};
  ResolvedAppearance resolved;
  resolved.fill = **decode_paint_list("s,1,0,1,0,1");
  resolved.strokes = **decode_stroke_list("1,center,butt,miter,1,0,|");
  // Differs from the record's own opacity of 0.5, as the resolved text does from the node's, so
  // mixing up the two sets of values would show.
  resolved.opacity = 0.25F;
  resolved.corner_radius = std::array<float, 4>{0, 0, 0, 0};
  resolved.text = "resolved";
  // Copies the spans, so this has to follow the lines that fill them and set their colour style.
  resolved.text_spans = v.text_spans;
  v.resolved_appearance = resolved;
  v.mask = true;
  v.masked_by = *parse_node_id(kParent);
  return v;
}

}  // namespace florn::protocol::testing_records
