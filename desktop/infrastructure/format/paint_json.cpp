/*
 * Writes paints, gradients and colours as JSON values and reads them back. A paint is an object
 * tagged by "type": on writing, a visitor adds the tag and the members of its kind, and on
 * reading, a tagged union picks the record for that kind. The two halves are kept apart, so a tag
 * or member changed in one must be changed in the other as well. Larger readers are built from
 * smaller ones, with the colour reader shared by solids, gradient stops and mesh points.
 */
#include "infrastructure/format/paint_json.hpp"

#include <string>
#include <utility>

#include "base/json/readers.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/number_json.hpp"

namespace florn::infrastructure::format {

namespace {

using domain::Paint;
using json::Value;

// ---------------------------------------------------------------------------
// Writing

Value gradient_to_json_value(const domain::Gradient& gradient) {
  Value::Array stops;
  stops.reserve(gradient.stops.size());
  for (const domain::GradientStop& stop : gradient.stops) {
    stops.push_back(Value::object({{"color", rgba_to_json_value(stop.color)}, {"position", f32_value(stop.position)}}));
  }
  // The kind is written by name, and `gradient_reader()` turns the name back through the same set
  // of enum names. Stops keep the order they have in the gradient.
  return Value::object({
      {"kind", name_value(gradient.kind)},
      {"center", vec2_value(gradient.center)},
      {"size", vec2_value(gradient.size)},
      {"rotation", f32_value(gradient.rotation)},
      {"stops", Value::array(std::move(stops))},
  });
}

// Each point is written as a pair without names, position first and colour second, which is the
// order `read_mesh_point` relies on.
Value mesh_points_to_json_value(const std::vector<domain::MeshPoint>& points) {
  Value::Array out;
  out.reserve(points.size());
  for (const domain::MeshPoint& point : points) {
    out.push_back(Value::array({vec2_value(point.position), rgba_to_json_value(point.color)}));
  }
  return Value::array(std::move(out));
}

// Visitor that appends the tag and the members of one paint kind. It leaves out "enabled", which
// `paint_to_json_value` adds for every kind alike. The tags must equal the variant names in
// `paint_kind_reader()`.
struct PaintWriter {
  Value::Object& members;

  void operator()(const Paint::Solid& solid) const {
    members.push_back({"type", Value::string("solid")});
    members.push_back({"color", rgba_to_json_value(solid.color)});
  }
  void operator()(const Paint::Gradient& gradient) const {
    members.push_back({"type", Value::string("gradient")});
    members.push_back({"gradient", gradient_to_json_value(gradient.gradient)});
  }
  void operator()(const Paint::MeshGradient& mesh) const {
    members.push_back({"type", Value::string("meshGradient")});
    members.push_back({"columns", Value::unsigned_integer(mesh.columns)});
    members.push_back({"rows", Value::unsigned_integer(mesh.rows)});
    members.push_back({"points", mesh_points_to_json_value(mesh.points)});
  }
  void operator()(const Paint::Image& image) const {
    members.push_back({"type", Value::string("image")});
    // An image without an asset leaves the member out, and the reader takes an absent one as no
    // asset.
    if (image.asset) members.push_back({"asset", Value::string(image.asset->to_string())});
    members.push_back({"fit", name_value(image.fit)});
    // NaN differs from 1.0 and is written, as null.
    if (!(image.opacity == 1.0F)) members.push_back({"opacity", f32_value(image.opacity)});
  }
};

// ---------------------------------------------------------------------------
// Reading

const json::Record<domain::GradientStop>& gradient_stop_reader() {
  // Built at the first call and kept for the rest of the program, so the returned reference stays
  // valid. The other record readers here work the same way.
  static const json::Record<domain::GradientStop> record{
      "GradientStop",
      {json::required("color", &domain::GradientStop::color, rgba_reader()),
       json::required("position", &domain::GradientStop::position)},
      kTaggedRecord};
  return record;
}

// [[x, y], colour]: exactly two elements ("a tuple of size 2").
json::Read<domain::MeshPoint> read_mesh_point(json::Source& in) {
  constexpr std::string_view expected = "a tuple of size 2";
  // The shape is looked at before the array is entered, so a value of another kind is refused with
  // the expected form named, and there is no array to abandon.
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != json::Shape::Array) return std::unexpected(in.invalid_type(expected));
  if (auto entered = in.enter_array(); !entered) return std::unexpected(std::move(entered).error());
  domain::MeshPoint point;
  // For faults after `enter_array` has succeeded: it abandons the open array and then attaches the
  // location to the error. The returns above do not use it, because no array is open yet at that
  // point.
  auto fail = [&](json::Error error) -> json::Read<domain::MeshPoint> {
    in.abandon_array();
    return std::unexpected(in.locate(std::move(error)));
  };
  for (std::size_t index = 0; index < 2; ++index) {
    auto more = in.next_element();
    if (!more) return fail(std::move(more).error());
    // Here `index` equals the number of elements already read. For [[4, 5]] the position is read
    // at index 0, no element follows at index 1, and the refusal gives length 1.
    if (!*more) return fail(json::Error::invalid_length(index, expected));
    if (index == 0) {
      auto position = read_vec2(in);
      if (!position) return fail(std::move(position).error());
      point.position = *position;
      continue;
    }
    auto color = rgba_reader()(in);
    if (!color) return fail(std::move(color).error());
    point.color = *color;
  }
  // The loop never asks for a third element, so an array that is too long can only be refused on
  // leaving it. That error is returned as it is, without abandoning the array.
  if (auto left = in.leave_array(); !left) return std::unexpected(std::move(left).error());
  return point;
}

json::Read<std::vector<domain::MeshPoint>> read_mesh_points(json::Source& in) {
  // Built once and reused by later calls, since the list reader depends on nothing in the input.
  static const auto reader = json::list(&read_mesh_point);
  return reader(in);
}

}  // namespace

// Each channel follows the f32 rule on its own, so one that is not finite becomes null while the
// others keep their numbers.
json::Value rgba_to_json_value(const domain::Rgba& color) {
  return Value::object({{"red", f32_value(color.red)},
                        {"green", f32_value(color.green)},
                        {"blue", f32_value(color.blue)},
                        {"alpha", f32_value(color.alpha)}});
}

json::Value paint_to_json_value(const domain::Paint& paint) {
  Value::Object members;
  std::visit(PaintWriter{members}, paint.kind);
  // Only a disabled paint says so. An absent "enabled" leaves the member at its default when read,
  // which keeps the common case short.
  if (!paint.enabled()) members.push_back({"enabled", Value::boolean(false)});
  return Value::object(std::move(members));
}

json::Value paints_to_json_value(std::span<const domain::Paint> paints) {
  Value::Array out;
  out.reserve(paints.size());
  for (const Paint& paint : paints) out.push_back(paint_to_json_value(paint));
  return Value::array(std::move(out));
}

const json::Record<domain::Rgba>& rgba_reader() {
  // The order of the members matters as well as their names: a colour may be given as an array,
  // and [1, 0, 0, 1] is then red 1, green 0, blue 0, alpha 1. All four are required in either
  // form.
  static const json::Record<domain::Rgba> record{"Rgba",
                                                 {json::required("red", &domain::Rgba::red),
                                                  json::required("green", &domain::Rgba::green),
                                                  json::required("blue", &domain::Rgba::blue),
                                                  json::required("alpha", &domain::Rgba::alpha)},
                                                 kTaggedRecord};
  return record;
}

const json::Record<domain::Gradient>& gradient_reader() {
  // No member has a default, so a gradient lacking any of the five is refused. An empty "stops"
  // array is still a member that is present.
  static const json::Record<domain::Gradient> record{
      "Gradient",
      {json::required("kind", &domain::Gradient::kind, names_of<domain::GradientKind>()),
       json::required("center", &domain::Gradient::center, &read_vec2),
       json::required("size", &domain::Gradient::size, &read_vec2),
       json::required("rotation", &domain::Gradient::rotation),
       json::required("stops", &domain::Gradient::stops, json::list(gradient_stop_reader()))},
      kTaggedRecord};
  return record;
}

const json::Union<domain::Paint::Kind>& paint_kind_reader() {
  using Kind = Paint::Kind;
  // As integer tags are allowed, the position of a variant is part of the format: 0 is solid, 1
  // gradient, 2 meshGradient and 3 image. A new kind belongs at the end, or the numbers of those
  // after it shift. "enabled" comes last in each record, so an array form may stop before it.
  static const json::Union<Kind> reader{
      "Paint",
      {
          json::variant<Kind>("solid", json::Record<Paint::Solid>{"Paint::Solid",
                                                                  {json::required("color", &Paint::Solid::color,
                                                                                  rgba_reader()),
                                                                   json::defaulted("enabled", &Paint::Solid::enabled)},
                                                                  kTaggedVariant}),
          json::variant<Kind>(
              "gradient",
              json::Record<Paint::Gradient>{"Paint::Gradient",
                                            {json::required("gradient", &Paint::Gradient::gradient, gradient_reader()),
                                             json::defaulted("enabled", &Paint::Gradient::enabled)},
                                            kTaggedVariant}),
          json::variant<Kind>(
              "meshGradient",
              json::Record<Paint::MeshGradient>{
                  "Paint::MeshGradient",
                  {json::required("columns", &Paint::MeshGradient::columns),
                   json::required("rows", &Paint::MeshGradient::rows),
                   json::required("points", &Paint::MeshGradient::points, &read_mesh_points),
                   json::defaulted("enabled", &Paint::MeshGradient::enabled)},
                  kTaggedVariant}),
          json::variant<Kind>(
              "image", json::Record<Paint::Image>{"Paint::Image",
                                                  // No asset is the asset's default, so an array
                                                  // that ends before it is cut at `fit`, as one
                                                  // that gives null there is.
                                                  {json::defaulted("asset", &Paint::Image::asset,
                                                                   json::optional(json::parsed_text(
                                                                       &domain::AssetId::from_str))),
                                                   json::required("fit", &Paint::Image::fit,
                                                                  names_of<domain::ImageFit>()),
                                                   json::defaulted("opacity", &Paint::Image::opacity),
                                                   json::defaulted("enabled", &Paint::Image::enabled)},
                                                  kTaggedVariant}),
      },
      {.tag = "type", .index_tags = true, .null_word = json::NullWord::Null}};
  return reader;
}

// The union yields only the kind, which is wrapped here into a paint. On failure the error is
// passed on unchanged.
json::Read<domain::Paint> read_paint(json::Source& in) {
  auto kind = paint_kind_reader()(in);
  if (!kind) return std::unexpected(std::move(kind).error());
  return Paint{std::move(*kind)};
}

json::Read<std::vector<domain::Paint>> read_paints(json::Source& in) {
  static const auto reader = json::list(&read_paint);
  return reader(in);
}

// Reads bare colours, with neither a "type" nor an "enabled" member; the override reader uses it
// for a fill's "colors" and `read_paints` for its "paints".
json::Read<std::vector<domain::Rgba>> read_colors(json::Source& in) {
  static const auto reader = json::list(rgba_reader());
  return reader(in);
}

}  // namespace florn::infrastructure::format
