/*
 * Builds the JSON schemas that the schema tests publish and check. Records with named members
 * describe themselves through a static RecordSpec, while the union samples and the nullable parent
 * write their form by hand in json_schema. sample_schemas is the way in: it asks for the input
 * schema of three records, and the smaller samples are reached from those as member types, through
 * form_of or through the generator's subschema_for. Each spec is a function-local static, so it is
 * built on first use and then shared.
 */
#include "mcp/testing/schema_samples.hpp"

#include "base/json/value_names.hpp"

namespace florn::mcp::params {

// A plain enum has no json_schema of its own, so its words are given here. They must stay equal to
// the words in the kinds table of NoteSample::spec, which is a separate list. The specialisation
// also has to stand before the first code that would use the traits for NoteKind.
template <>
struct SchemaTraits<testing::NoteKind> {
  static json::Value form(SchemaGenerator&) {
    static constexpr std::array<std::string_view, 2> kNames = {"prompt", "context"};
    return string_enum_form(kNames);
  }
};

}  // namespace florn::mcp::params

namespace florn::mcp::testing {

namespace {

using json::Value;
using params::FormBuilder;

// Both ends are inclusive: number_between(0, 1) admits 0 and 1 themselves.
Value number_between(double least, double most) {
  Value form = params::number_form();
  form.set("minimum", params::schema_number(least));
  form.set("maximum", params::schema_number(most));
  return form;
}

// Takes a signed value so that negative bounds such as -16 can be written.
Value integer_bound(std::int64_t value) { return Value::integer(value); }

// The names are only viewed while the form is made, so string literals fit. A list of one word,
// such as {"solid"}, gives the tag by which a union tells its records apart.
Value enum_form(std::initializer_list<std::string_view> names) {
  const std::vector<std::string_view> list(names);
  return params::string_enum_form(list);
}

// Turns a finished form into a builder for forms that need nothing from the generator. The lambda
// owns the form and returns a copy, so the builder can run more than once.
FormBuilder fixed(Value form) {
  return [form = std::move(form)](params::SchemaGenerator&) { return form; };
}

}  // namespace

// Nullable to agree with read_json, which reads the handle as an optional one.
Value NoteParent::json_schema(params::SchemaGenerator& generator) {
  return params::nullable_form(generator.subschema_for<params::Handle>());
}

// A bad handle passes its error on and is not taken for "no parent". In NoteSample the member is
// itself optional, so two cases stay distinct: an omitted parent leaves the outer optional empty,
// while a null one gives a NoteParent whose handle is empty.
json::Read<NoteParent> NoteParent::read_json(json::Source& in) {
  auto handle = json::optional(&params::Handle::read_json)(in);
  if (!handle) return std::unexpected(std::move(handle).error());
  return NoteParent{std::move(*handle)};
}

const params::RecordSpec<NoteSample>& NoteSample::spec() {
  // Declared before the spec because the spec's initialiser uses it. Being static as well, it is
  // destroyed after the spec.
  static const json::Names<NoteKind> kinds{{"prompt", NoteKind::Prompt}, {"context", NoteKind::Context}};
  static const params::RecordSpec<NoteSample> spec{"NoteSample", "florn::mcp::testing::NoteSample", {
      params::optional("parent", &NoteSample::parent)
          .description("Handle of the parent, or omit for the top level of the scene."),
      params::required("kind", &NoteSample::kind, kinds),
      params::required("text", &NoteSample::text).keyword("string", "maxLength", Value::unsigned_integer(4096)),
      params::required("x", &NoteSample::x).minimum(integer_bound(-1000000)).maximum(integer_bound(1000000)),
      params::required("y", &NoteSample::y).minimum(integer_bound(-1000000)).maximum(integer_bound(1000000)),
  }};
  return spec;
}

// Both members are optional, so an empty object is a complete Modifiers.
const params::RecordSpec<Modifiers>& Modifiers::spec() {
  static const params::RecordSpec<Modifiers> spec{"Modifiers", "florn::mcp::testing::Modifiers", {
      params::optional("alt", &Modifiers::alt),
      params::optional("shift", &Modifiers::shift),
  }};
  return spec;
}

// The record with no members at all, which covers the empty member list.
const params::RecordSpec<Nothing>& Nothing::spec() {
  static const params::RecordSpec<Nothing> spec{"Nothing", "florn::mcp::testing::Nothing", {}};
  return spec;
}

const params::RecordSpec<Point>& Point::spec() {
  static const params::RecordSpec<Point> spec{"Point", "florn::mcp::testing::Point", {
      params::required("x", &Point::x),
      params::required("y", &Point::y),
  }};
  return spec;
}

// Both records carry a "type" with a single permitted word, and that word decides which of them a
// value must match.
Value PaintSample::json_schema(params::SchemaGenerator& generator) {
  Value solid = params::record_form({
      {"type", true, enum_form({"solid"})},
      {"color", true, generator.subschema_for<std::array<double, 4>>()},
  });
  Value opacity = number_between(0, 1);
  Value image = params::record_form({
      {"type", true, enum_form({"image"})},
      {"asset", true, Value::object({{"pattern", Value::string(std::string(params::kAssetIdPattern))},
                                     {"type", Value::string("string")}})},
      {"opacity", false, std::move(opacity)},
  });
  // The alternatives are pushed one at a time because the elements of a braced list are const and
  // would be copied instead of moved.
  Value::Array alternatives;
  alternatives.push_back(std::move(solid));
  alternatives.push_back(std::move(image));
  return params::tagged_union_form(std::move(alternatives));
}

// No tag is needed here: one alternative is a string and the other an object, so a value can match
// only one of them.
Value OriginSample::json_schema(params::SchemaGenerator& generator) {
  Value::Array alternatives;
  alternatives.push_back(enum_form({"centre"}));
  alternatives.push_back(generator.subschema_for<Point>());
  return params::union_form(std::move(alternatives));
}

Value ClicksSample::json_schema(params::SchemaGenerator&) {
  Value::Array alternatives;
  // One alternative for each constant: the loop yields 1, 2 and 3, so 0 and 4 match nothing.
  for (std::uint64_t clicks = 1; clicks <= 3; ++clicks) {
    alternatives.push_back(Value::object({{"const", Value::unsigned_integer(clicks)}, {"type", Value::string("number")}}));
  }
  return params::union_form(std::move(alternatives));
}

// A lone number or a list of four. The minimum is inclusive, so a radius of 0 is allowed.
Value RadiusSample::json_schema(params::SchemaGenerator& generator) {
  Value one = params::number_form();
  one.set("minimum", Value::unsigned_integer(0));
  Value::Array alternatives;
  alternatives.push_back(std::move(one));
  alternatives.push_back(generator.subschema_for<std::array<double, 4>>());
  return params::union_form(std::move(alternatives));
}

// Tagged by "kind" where PaintSample uses "type", so the union form is tried with two different
// tag names.
Value ShapeSample::json_schema(params::SchemaGenerator&) {
  Value::Array shapes;
  shapes.push_back(params::record_form({
      {"kind", true, enum_form({"rect"})},
      {"width", true, number_between(0, 100000)},
      {"height", true, number_between(0, 100000)},
  }));
  // A polygon has 3 to 64 sides, both ends included; 2 and 65 are refused.
  Value sides = params::unsigned_form();
  sides.set("minimum", Value::unsigned_integer(3));
  sides.set("maximum", Value::unsigned_integer(64));
  shapes.push_back(params::record_form({
      {"kind", true, enum_form({"polygon"})},
      {"sides", true, std::move(sides)},
  }));
  // The null choice wraps the whole union and is not one of its records, since null has no "kind"
  // to be told apart by. UnionSample requires this member, so a sender must write it even when its
  // value is null.
  return params::nullable_form(params::tagged_union_form(std::move(shapes)));
}

const params::RecordSpec<ScalarSample>& ScalarSample::spec() {
  using S = ScalarSample;
  // Plain struct members are `required` or `defaulted`, and std::optional ones are `optional`;
  // keep the two in step when adding a member. The bounds of ratio are exclusive, so 0 and 1 are
  // refused and 0.5 passes, while offset takes -16 and 16 themselves. On text, length counts
  // characters; on the nodes list it counts items, 1 to 16. align, format and unit are plain
  // strings in the struct, and size is a raw JSON value, so their C++ types cannot supply the form
  // and it is given explicitly.
  static const params::RecordSpec<S> spec{"ScalarSample", "florn::mcp::testing::ScalarSample", {
      params::required("ratio", &S::ratio)
          .bound("exclusiveMinimum", Value::unsigned_integer(0))
          .bound("exclusiveMaximum", Value::unsigned_integer(1))
          .default_value(Value::floating(0.382)),
      params::defaulted("offset", &S::offset).minimum(integer_bound(-16)).maximum(integer_bound(16))
          .default_value(Value::unsigned_integer(0)),
      params::required("count", &S::count).minimum(Value::unsigned_integer(1)).maximum(Value::unsigned_integer(8))
          .description("How many copies to make."),
      params::defaulted("big", &S::big).maximum(Value::unsigned_integer(params::kMaxSafeInteger)),
      params::optional("flag", &S::flag).default_value(Value::boolean(false)),
      params::required("label", &S::label).length(1, 64),
      params::required("node", &S::node),
      params::optional("style", &S::style),
      params::optional("target", &S::target),
      params::optional("recovery", &S::recovery)
          .pattern(params::kLowerUuidPattern)
          .description("Opaque recovery id from get_recovery."),
      params::optional("asset", &S::asset).pattern(params::kAssetIdPattern),
      params::optional("root", &S::root)
          .pattern(params::kRootIdPattern)
          .keyword("string", "maxLength", Value::unsigned_integer(10))
          .description("Opaque id from list_project_roots. Never a filesystem path."),
      params::optional("revision", &S::revision).pattern(params::kRevisionPattern),
      params::optional("view", &S::view).pattern(params::kViewPattern),
      params::optional("name", &S::name).pattern(params::kLibraryNamePattern).length(1, 64),
      params::optional("file", &S::file).pattern(params::kLibraryFilePattern).length(7, 255),
      params::defaulted("align", &S::align)
          .form(fixed(enum_form({"left", "center", "right", "justify"})))
          .default_value(Value::string("left")),
      params::optional("format", &S::format).form(fixed(enum_form({"png", "jpeg", "webp", "pdf"}))),
      params::optional("unit", &S::unit).form(fixed(enum_form({"px"}))),
      params::required("nodes", &S::nodes).length(1, 16),
      params::optional("size", &S::size).form(params::form_of<std::array<double, 2>>()).default_value(Value::array({Value::unsigned_integer(1), Value::unsigned_integer(1)})),
      params::optional("modifiers", &S::modifiers),
      params::optional("empty", &S::empty),
  }};
  return spec;
}

const params::RecordSpec<UnionSample>& UnionSample::spec() {
  using S = UnionSample;
  // Apart from parent, the members hold raw json::Value, whose type says nothing about the shape
  // expected, so each takes its form from a sample type.
  static const params::RecordSpec<S> spec{"UnionSample", "florn::mcp::testing::UnionSample", {
      params::optional("parent", &S::parent).description("Handle of the parent, or omit for the top level."),
      params::defaulted("paints", &S::paints).form([](params::SchemaGenerator& generator) {
        // form_of<PaintSample> would describe a single paint. The member is a list, so the paint's
        // subschema is wrapped in a list form.
        return params::list_form(generator.subschema_for<PaintSample>());
      }),
      params::optional("origin", &S::origin).form(params::form_of<OriginSample>()),
      params::optional("clicks", &S::clicks).form(params::form_of<ClicksSample>()).description("How many clicks."),
      params::optional("radius", &S::radius).form(params::form_of<RadiusSample>()),
      params::required("shape", &S::shape).form(params::form_of<ShapeSample>()),
  }};
  return spec;
}

// The braced list copies its elements into the vector, which stays cheap because each schema is
// held by a shared pointer.
std::vector<SampleSchema> sample_schemas() {
  return {
      {"create_note", params::input_schema_for<NoteSample>()},
      {"scalar_sample", params::input_schema_for<ScalarSample>()},
      {"union_sample", params::input_schema_for<UnionSample>()},
  };
}

}  // namespace florn::mcp::testing
