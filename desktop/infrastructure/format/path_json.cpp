/*
 * Turns path geometry and the path payload into JSON values and reads them back. Writing goes from
 * path to subpaths to segments, with the segment kind picked by `std::visit`; reading follows the
 * same nesting through static record and union readers that are built on first use and shared
 * after that. A path is read into an intermediate record and then moved into the domain type,
 * because the two disagree on the default fill rule. Tags and member names are spelled separately
 * in writers and readers and must stay equal.
 */
#include "infrastructure/format/path_json.hpp"

#include <optional>
#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/number_json.hpp"
#include "infrastructure/format/paint_json.hpp"
#include "infrastructure/format/shape_json.hpp"
#include "infrastructure/format/stroke_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Segment;
using domain::Subpath;
using json::Value;

// Has one overload per segment kind and no catch-all, so a kind added to the variant stops the
// build here until it has a JSON form. The compiler does not check `segment_kind_reader`, which
// needs the same tags and names.
struct SegmentWriter {
  Value operator()(const Segment::Line& line) const {
    return Value::object({{"type", Value::string("line")}, {"to", vec2_value(line.to)}});
  }
  Value operator()(const Segment::Quadratic& quadratic) const {
    return Value::object({{"type", Value::string("quadratic")},
                          {"control", vec2_value(quadratic.control)},
                          {"to", vec2_value(quadratic.to)}});
  }
  Value operator()(const Segment::Cubic& cubic) const {
    return Value::object({{"type", Value::string("cubic")},
                          {"control1", vec2_value(cubic.control1)},
                          {"control2", vec2_value(cubic.control2)},
                          {"to", vec2_value(cubic.to)}});
  }
};

// The path as the file has it: an absent "nonzero" is the even-odd rule,
// unlike a new path in memory.
struct PathRecord {
  std::optional<domain::Shape> shape;
  std::optional<base::Vec2> shape_size;
  bool nonzero = false;
  std::vector<Subpath> subpaths;
  std::vector<domain::Paint> fill;
  std::vector<domain::Stroke> strokes;
};

// Entry order decides which missing member is reported: a path with neither `subpaths` nor `fill`
// names `subpaths`. An optional member takes null as absent, while a defaulted one such as
// `nonzero` refuses null and keeps the record's initial value when it is missing.
const json::Record<PathRecord>& path_record_reader() {
  static const json::Record<PathRecord> record{"Path",
                                               {json::optional("shape", &PathRecord::shape, &read_shape),
                                                json::optional("shapeSize", &PathRecord::shape_size, &read_vec2),
                                                json::defaulted("nonzero", &PathRecord::nonzero),
                                                json::required("subpaths", &PathRecord::subpaths, &read_subpaths),
                                                json::required("fill", &PathRecord::fill, &read_paints),
                                                json::defaulted("strokes", &PathRecord::strokes, &read_strokes)},
                                               kTaggedRecord};
  return record;
}

}  // namespace

json::Value segment_to_json_value(const domain::Segment& segment) { return std::visit(SegmentWriter{}, segment.kind); }

json::Value subpath_to_json_value(const domain::Subpath& subpath) {
  Value::Array segments;
  segments.reserve(subpath.segments.size());
  for (const Segment& segment : subpath.segments) segments.push_back(segment_to_json_value(segment));
  return Value::object({{"start", vec2_value(subpath.start)},
                        {"segments", Value::array(std::move(segments))},
                        {"closed", Value::boolean(subpath.closed)}});
}

json::Value subpaths_to_json_value(std::span<const domain::Subpath> subpaths) {
  Value::Array out;
  out.reserve(subpaths.size());
  for (const Subpath& subpath : subpaths) out.push_back(subpath_to_json_value(subpath));
  return Value::array(std::move(out));
}

// Each condition mirrors what the reader assumes for an absent member. `nonzero` is therefore
// tested against true and not against a new path's value: a default path has it set, and without
// the member the file would read back as even-odd.
void path_members_to_json(const domain::Path& path, json::Value::Object& object) {
  if (path.shape) object.push_back({"shape", shape_to_json_value(*path.shape)});
  if (path.shape_size) object.push_back({"shapeSize", vec2_value(*path.shape_size)});
  if (path.nonzero) object.push_back({"nonzero", Value::boolean(true)});
  object.push_back({"subpaths", subpaths_to_json_value(path.subpaths)});
  object.push_back({"fill", paints_to_json_value(path.fill)});
  if (!path.strokes.empty()) strokes_member_to_json(object, path.strokes);
}

const json::Union<domain::Segment::Kind>& segment_kind_reader() {
  using Kind = Segment::Kind;
  // Variant order is part of the format because tags may be numbers: 0 is line, 1 quadratic, 2
  // cubic. Member order is too, since the array form fills members by position: `["cubic", [0, 0],
  // [1, 1], [2, 2]]` sets `control1`, `control2` and `to` in turn.
  static const json::Union<Kind> reader{
      "Segment",
      {
          json::variant<Kind>(
              "line",
              json::Record<Segment::Line>{
                  "Segment::Line", {json::required("to", &Segment::Line::to, &read_vec2)}, kTaggedVariant}),
          json::variant<Kind>("quadratic",
                              json::Record<Segment::Quadratic>{
                                  "Segment::Quadratic",
                                  {json::required("control", &Segment::Quadratic::control, &read_vec2),
                                   json::required("to", &Segment::Quadratic::to, &read_vec2)},
                                  kTaggedVariant}),
          json::variant<Kind>(
              "cubic", json::Record<Segment::Cubic>{"Segment::Cubic",
                                                    {json::required("control1", &Segment::Cubic::control1, &read_vec2),
                                                     json::required("control2", &Segment::Cubic::control2, &read_vec2),
                                                     json::required("to", &Segment::Cubic::to, &read_vec2)},
                                                    kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

json::Read<domain::Segment> read_segment(json::Source& in) {
  auto kind = segment_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Segment{std::move(*kind)};
}

// The array form `[[0, 0], [], true]` relies on this order of start, segments and closed.
const json::Record<domain::Subpath>& subpath_reader() {
  static const json::Record<Subpath> record{"Subpath",
                                            {json::required("start", &Subpath::start, &read_vec2),
                                             json::required("segments", &Subpath::segments, json::list(&read_segment)),
                                             json::required("closed", &Subpath::closed)},
                                            kTaggedRecord};
  return record;
}

json::Read<std::vector<domain::Subpath>> read_subpaths(json::Source& in) {
  static const auto reader = json::list(subpath_reader());
  return reader(in);
}

// Copies the record member by member, so an absent `nonzero` ends up false in place of the value a
// new path starts with. A member added to the payload needs a place in the record, in its reader
// and in this copy, or it is read and then dropped. On a fault the error is passed on as it came
// and no path is built.
json::Read<domain::Path> read_path(json::Source& in) {
  auto read = path_record_reader()(in);
  if (!read) return std::unexpected(std::move(read).error());
  domain::Path path;
  path.shape = std::move(read->shape);
  path.shape_size = read->shape_size;
  path.nonzero = read->nonzero;
  path.subpaths = std::move(read->subpaths);
  path.fill = std::move(read->fill);
  path.strokes = std::move(read->strokes);
  return path;
}

}  // namespace florn::infrastructure::format
