/*
 * Writes a parametric shape as one flat object tagged by "kind", and reads it back through a
 * tagged union. The writer visits the alternative held; the reader takes the tag first and then
 * hands the remaining members to that variant's record. A star takes a detour through its own
 * parameter record so that an absent ratio gets the file format's default.
 */
#include "infrastructure/format/shape_json.hpp"

#include <cstdint>
#include <utility>

#include "base/json/readers.hpp"
#include "base/json/record.hpp"
#include "infrastructure/format/number_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Shape;
using json::Value;

// A star's ratio when the file leaves it out differs from the in-memory
// default, so the star is read into its own record first.
struct StarParameters {
  // Both values apply only to members the input leaves out, so {"kind": "star", "points": 7}
  // becomes seven points with ratio 0.382.
  std::uint32_t points = 5;
  float ratio = 0.382F;
};

// The "kind" words must match the variant names in shape_kind_reader. Parameters are written even
// at their defaults, so a written shape doesn't depend on the defaults of whoever reads it.
struct ShapeWriter {
  Value operator()(const Shape::Ellipse& ellipse) const {
    return Value::object({{"kind", Value::string("ellipse")},
                          {"start", f32_value(ellipse.start)},
                          {"sweep", f32_value(ellipse.sweep)},
                          {"ratio", f32_value(ellipse.ratio)}});
  }
  Value operator()(const Shape::Polygon& polygon) const {
    return Value::object({{"kind", Value::string("polygon")},
                          {"sides", Value::unsigned_integer(polygon.sides)},
                          {"radius", f32_value(polygon.radius)}});
  }
  Value operator()(const Shape::Star& star) const {
    return Value::object({{"kind", Value::string("star")},
                          {"points", Value::unsigned_integer(star.points)},
                          {"ratio", f32_value(star.ratio)}});
  }
  Value operator()(const Shape::Line&) const { return Value::object({{"kind", Value::string("line")}}); }
};

// Refusing unknown members catches a parameter of another kind, such as "radius" on an ellipse,
// which would otherwise be dropped while the defaults took over. The line variant has no record,
// so this option doesn't reach it and extra members pass.
constexpr json::RecordOptions kStrictVariant{.deny_unknown = true, .variant = true, .null_word = json::NullWord::Null};

}  // namespace

json::Value shape_to_json_value(const domain::Shape& shape) { return std::visit(ShapeWriter{}, shape.kind); }

// The position in the variant list is the index a numeric tag refers to: 0 ellipse, 1 polygon, 2
// star, 3 line. Reordering would change the meaning of such tags.
const json::Union<domain::Shape::Kind>& shape_kind_reader() {
  using Kind = Shape::Kind;
  // Static storage lets the lambda below use the record without a capture, and keeps it alive as
  // long as the union that calls it.
  static const json::Record<StarParameters> star{
      "Shape::Star",
      {json::defaulted("points", &StarParameters::points), json::defaulted("ratio", &StarParameters::ratio)},
      kStrictVariant};
  static const json::Union<Kind> reader{
      "Shape",
      {
          json::variant<Kind>("ellipse",
                              json::Record<Shape::Ellipse>{"Shape::Ellipse",
                                                           {json::defaulted("start", &Shape::Ellipse::start),
                                                            json::defaulted("sweep", &Shape::Ellipse::sweep),
                                                            json::defaulted("ratio", &Shape::Ellipse::ratio)},
                                                           kStrictVariant}),
          json::variant<Kind>("polygon",
                              json::Record<Shape::Polygon>{"Shape::Polygon",
                                                           {json::defaulted("sides", &Shape::Polygon::sides),
                                                            json::defaulted("radius", &Shape::Polygon::radius)},
                                                           kStrictVariant}),
          json::variant_with<Kind>("star",
                                   [](json::Source& rest) -> json::Read<Kind> {
                                     auto read = star(rest);
                                     if (!read) return std::unexpected(std::move(read).error());
                                     // The values are passed by position, points before ratio, so
                                     // this line depends on the member order of Shape::Star.
                                     return Kind{Shape::Star{read->points, read->ratio}};
                                   }),
          json::unit_variant<Kind>("line", Kind{Shape::Line{}}),
      },
      {.tag = "kind", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

// Only the wrapping into a Shape happens here; parameter ranges aren't checked, so a polygon with
// two sides is returned as read.
json::Read<domain::Shape> read_shape(json::Source& in) {
  auto kind = shape_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Shape{std::move(*kind)};
}

}  // namespace florn::infrastructure::format
