/*
 * Converts a frame to and from its JSON members. The writer appends to the caller's object and
 * leaves out members that hold their usual value, while the reader is one record whose defaulted
 * and optional entries accept those gaps. The two must change together: a member the writer may
 * omit cannot be required by the record.
 */
#include "infrastructure/format/frame_json.hpp"

#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/id_json.hpp"
#include "infrastructure/format/layout_json.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"
#include "infrastructure/format/stroke_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Frame;
using domain::ScrollStart;
using json::Value;

// The union reader yields only the inner variant, so this wraps it into a ScrollStart that fits
// the frame's field. An error is passed on unchanged.
json::Read<ScrollStart> read_scroll_start(json::Source& in) {
  auto kind = scroll_start_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return ScrollStart{std::move(*kind)};
}

}  // namespace

void frame_members_to_json(const domain::Frame& frame, json::Value::Object& object) {
  object.push_back({"size", vec2_value(frame.size)});
  object.push_back({"fill", paints_to_json_value(frame.fill)});
  if (!frame.strokes.empty()) strokes_member_to_json(object, frame.strokes);
  object.push_back({"cornerRadius", corner_radius_to_json_value(frame.corner_radius)});
  object.push_back({"clipsContent", Value::boolean(frame.clips_content)});
  if (frame.auto_layout) object.push_back({"autoLayout", auto_layout_to_json_value(*frame.auto_layout)});
  if (frame.scroll) object.push_back({"scroll", name_value(*frame.scroll)});
  // Off is left out, so it must stay the default of Frame::snap; otherwise a frame written with
  // Off would read back as something else. The scrollbars and bounce conditions below depend on
  // their defaults in the same way.
  if (frame.snap != domain::ScrollSnap::Off) object.push_back({"snap", name_value(frame.snap)});
  if (frame.scrollbars != domain::ScrollbarMode::WhileScrolling) {
    object.push_back({"scrollbars", name_value(frame.scrollbars)});
  }
  if (!frame.bounce) object.push_back({"bounce", Value::boolean(false)});
  // Only a layer start is written; for Top get_if returns null and the member is omitted, leaving
  // the reader to its default.
  if (const auto* layer = std::get_if<ScrollStart::Layer>(&frame.start.kind)) {
    object.push_back({"start", Value::object({{"type", Value::string("layer")}, {"node", id_value(layer->node)}})});
  }
}

const json::Union<domain::ScrollStart::Kind>& scroll_start_reader() {
  using Kind = ScrollStart::Kind;
  // Tags may be indices here, so the order of the variants is part of the format: 0 is "top" and 1
  // is "layer".
  static const json::Union<Kind> reader{
      "ScrollStart",
      {
          json::unit_variant<Kind>("top", Kind{ScrollStart::Top{}}),
          json::variant<Kind>("layer", json::Record<ScrollStart::Layer>{
                                           "ScrollStart::Layer",
                                           {json::required("node", &ScrollStart::Layer::node, &read_node_id)},
                                           kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

const json::Record<domain::Frame>& frame_reader() {
  // Built once, on the first call, which also builds the name tables and nested readers it asks
  // for.
  static const json::Record<Frame> record{
      "Frame",
      {json::required("size", &Frame::size, &read_vec2), json::required("fill", &Frame::fill, &read_paints),
       json::defaulted("strokes", &Frame::strokes, &read_strokes),
       json::required("cornerRadius", &Frame::corner_radius, corner_radius_reader()),
       json::required("clipsContent", &Frame::clips_content),
       json::optional("autoLayout", &Frame::auto_layout, auto_layout_reader()),
       json::optional("scroll", &Frame::scroll, names_of<domain::ScrollAxis>()),
       json::defaulted("snap", &Frame::snap, names_of<domain::ScrollSnap>()),
       json::defaulted("scrollbars", &Frame::scrollbars, names_of<domain::ScrollbarMode>()),
       json::defaulted("bounce", &Frame::bounce), json::defaulted("start", &Frame::start, &read_scroll_start)},
      kTaggedRecord};
  return record;
}

}  // namespace florn::infrastructure::format
