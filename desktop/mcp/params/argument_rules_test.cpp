// The decoding rules of tool arguments, on small records declared the way
// the tools' records are: unknown members refused, null and floating values
// worded as tool arguments word them.

#include <gtest/gtest.h>

#include "base/json/tagged_union.hpp"
#include "base/json/untagged_union.hpp"
#include "base/json/value_names.hpp"
#include "mcp/params/record_spec.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;

enum class Orientation { Portrait, Landscape };

// The spec below lists these members in this order, and the order matters: it is the order of
// names in the unknown-field message and of elements when a record is given as an array.
struct Device {
  std::optional<std::int64_t> order;
  std::optional<std::uint32_t> width;
  std::optional<std::string> name;
  std::optional<Orientation> orientation;
  std::optional<json::Value> point;
  std::optional<double> zoom;
  static const RecordSpec<Device>& spec();
};

// Matching is exact, so "Portrait" is unknown. The message lists the names in the order given
// here.
const json::Names<Orientation>& orientations() {
  static const json::Names<Orientation> names{{"portrait", Orientation::Portrait},
                                              {"landscape", Orientation::Landscape}};
  return names;
}

const RecordSpec<Device>& Device::spec() {
  // Static storage lets the captureless lambda below use the tuple reader.
  static const auto point = json::tuple("a tuple of size 2", &json::read_f64, &json::read_f64);
  static const RecordSpec<Device> spec{"Device", "florn::mcp::params::Device", {
      optional("order", &Device::order),
      optional("width", &Device::width),
      optional("name", &Device::name),
      optional("orientation", &Device::orientation, orientations()),
      optional("point", &Device::point, [](json::Source& in) -> json::Read<json::Value> {
        // The pair is decoded for its errors alone. A good pair is stored as null, since the tests
        // look at the outcome and not at the member. The form is given by hand because the
        // member's type, a plain json::Value, says nothing of a pair.
        auto pair = point(in);
        if (!pair) return std::unexpected(std::move(pair).error());
        return json::Value::null();
      }).form(form_of<std::array<double, 2>>()),
      required("zoom", &Device::zoom, json::optional(&json::read_f64)),
  }, kArgumentRecord};
  return spec;
}

// A record without members, for the wording used when there are no names to list.
struct Nothing {
  static const RecordSpec<Nothing>& spec() {
    static const RecordSpec<Nothing> spec{"Nothing", "florn::mcp::params::Nothing", {}, kArgumentRecord};
    return spec;
  }
};

// Turns a decode into one comparable string: "ok", or the full error message, so that the tables
// below pin the exact wording.
template <typename T>
std::string outcome(const char* arguments) {
  auto decoded = decode<T>(json_of(arguments));
  return decoded ? "ok" : decoded.error().message();
}

TEST(ArgumentRules, NumbersTextsAndRecords) {
  struct Case {
    const char* arguments;
    const char* outcome;
  };
  // The integer rows sit at the edges: both ends of int64 decode, and one past the top is refused
  // as a value, not as a type. For width, 4294967296 is 2^32, one more than a uint32 holds. An
  // integral float such as 2.0 is still a wrong type for i64, which is stricter than
  // read_safe_integer. Of the array rows, [] reports length 5 because the five optional members
  // may be absent and the sixth, zoom, may not; a seventh element is refused as a leftover.
  const Case cases[] = {
      {R"({"zoom": 1, "order": -9223372036854775808})", "ok"},
      {R"({"zoom": 1, "order": 9223372036854775807})", "ok"},
      {R"({"zoom": 1, "order": 2.0})", "invalid type: floating point `2.0`, expected i64"},
      {R"({"zoom": 1, "order": 9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"zoom": 1, "width": -1})", "invalid value: integer `-1`, expected u32"},
      {R"({"zoom": 1, "width": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {R"({"zoom": 1, "name": 1e16})", "invalid type: floating point `1e+16`, expected a string"},
      {R"({"zoom": 1, "name": 0.000001})", "invalid type: floating point `1e-6`, expected a string"},
      {R"({"zoom": 1, "name": 150.0})", "invalid type: floating point `150.0`, expected a string"},
      {R"({"zoom": 1, "name": null})", "ok"},
      {R"({"zoom": "3"})", "invalid type: string \"3\", expected f64"},
      {R"({"zoom": 3})", "ok"},
      // Members in byte order: the unknown alpha before zeta, and before the
      // missing zoom.
      {R"({"zeta": 1, "alpha": 1})", "unknown field `alpha`, expected one of `order`, `width`, `name`, `orientation`, `point`, `zoom`"},
      {R"({"name": "x"})", "missing field `zoom`"},
      {"5", "invalid type: integer `5`, expected struct Device"},
      {"null", "invalid type: null, expected struct Device"},
      {"[]", "invalid length 5, expected struct Device with 6 elements"},
      {"[null, null, null, null, null, 1]", "ok"},
      {"[null, null, null, null, null, 1, 7]", "invalid length 7, expected fewer elements in array"},
  };
  // The trace names the failing row's input, and EXPECT lets the remaining rows run after a
  // mismatch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(outcome<Device>(c.arguments), c.outcome);
  }
  // With no members to offer, the message ends in "there are no fields" instead of a list of
  // expected names.
  EXPECT_EQ(outcome<Nothing>(R"({"x": 1})"), "unknown field `x`, there are no fields");
}

TEST(ArgumentRules, NamesAndTuples) {
  struct Case {
    const char* arguments;
    const char* outcome;
  };
  // A name may come as a string or as a map of one key whose value is null. The key is checked
  // before its value, so {"bogus": 1} reports the unknown name and {"portrait": 1} reports the 1.
  // A map with no key or two keys is refused before either is considered a name. For the pair, [1]
  // reports the length it has against the size wanted, while [1, 2, 3] reports the leftover
  // element.
  const Case cases[] = {
      {R"({"zoom": 1, "orientation": {"portrait": null}})", "ok"},
      {R"({"zoom": 1, "orientation": {"portrait": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"zoom": 1, "orientation": {"bogus": 1}})", "unknown variant `bogus`, expected `portrait` or `landscape`"},
      {R"({"zoom": 1, "orientation": {}})", "invalid value: map, expected map with a single key"},
      {R"({"zoom": 1, "orientation": {"landscape": null, "portrait": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"zoom": 1, "orientation": ["portrait"]})", "invalid type: sequence, expected string or map"},
      {R"({"zoom": 1, "orientation": "Portrait"})", "unknown variant `Portrait`, expected `portrait` or `landscape`"},
      {R"({"zoom": 1, "point": [1]})", "invalid length 1, expected a tuple of size 2"},
      {R"({"zoom": 1, "point": [1, 2, 3]})", "invalid length 3, expected fewer elements in array"},
      {R"({"zoom": 1, "point": {"x": 1}})", "invalid type: map, expected a tuple of size 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(outcome<Device>(c.arguments), c.outcome);
  }
}

// Checks a union told apart by its "type" member, which can also be written as an array whose
// first element is the tag.
TEST(ArgumentRules, TaggedUnions) {
  struct Layer {
    std::string node;
  };
  struct Top {};
  using Start = std::variant<Layer, Top>;
  // The record describes what remains once the tag is taken, so "type" is not among its members.
  const json::Record<Layer> layer{"Start::Layer", {json::required("node", &Layer::node)},
                                  {.deny_unknown = true, .variant = true, .null_word = json::NullWord::Arguments}};
  // "top" has no members to read, so it is given the finished value to return.
  const json::Union<Start> start{"Start", {
      json::variant<Start>("layer", layer),
      json::unit_variant<Start>("top", Start(Top{})),
  }, {.null_word = json::NullWord::Arguments}};
  struct Case {
    const char* input;
    const char* outcome;
  };
  // Lengths count the elements after the tag: ["layer"] has length 0 and ["top", 5] has length 1.
  // The alternative without data is lenient in one form and strict in the other: it ignores the
  // extra member of {"type": "top", "anything": 5} but refuses the extra element of ["top", 5].
  const Case cases[] = {
      {R"({"type": "layer", "node": "1:2"})", "ok"},
      {R"(["layer", "1:2"])", "ok"},
      {R"(["layer"])", "invalid length 0, expected struct variant Start::Layer with 1 element"},
      {R"(["top", 5])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"type": "top", "anything": 5})", "ok"},
      {R"({"node": "1:2"})", "missing field `type`"},
      {R"({"type": 3})", "invalid type: integer `3`, expected variant identifier"},
      {"null", "invalid type: null, expected internally tagged enum Start"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // The union's reader is passed in directly, as Start is a plain std::variant with no spec or
    // reader of its own. NullWord::Arguments gives the wording "null" that the last row expects.
    const auto decoded = json::decode(json_of(c.input), start, json::NullWord::Arguments);
    EXPECT_EQ(decoded ? std::string("ok") : decoded.error().message(), c.outcome);
  }
}

}  // namespace
}  // namespace florn::mcp::params
