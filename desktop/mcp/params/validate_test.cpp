/*
 * Runs `validate` over tables of schema, arguments and expected lines and compares the whole
 * message list exactly. Each test passes its rows to expect_lines, which parses the JSON text and
 * makes the call; most rows build their schema with member, so that the line's path starts with a
 * known name. Wording, path and order are all pinned, so a change to one message in `validate`
 * shows up as failing rows here. The tests share nothing but constants and these helpers.
 */
#include "mcp/params/validate.hpp"

#include <gtest/gtest.h>

#include "mcp/testing/json_text.hpp"

namespace florn::mcp::params {
namespace FLORN_UNIT {

using testing::json_of;

// The pattern does not say what the handle refers to. The cases below put this one schema under
// several member names to show that the name picks the wording of the line.
constexpr const char* kHandle =
    R"({"pattern": "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$", "type": "string"})";
// Mixes upper and lower case digits because the pattern admits both; the groups are 8, 4, 4, 4 and
// 12 digits long.
constexpr const char* kGoodHandle = "0189ABCD-ef01-7abc-8def-0123456789AB";

// One row of a table. `schema` and `value` are JSON text, and `lines` holds just what `validate`
// should add, in order; an empty list means that no problem is reported.
struct Case {
  std::string schema;
  std::string value;
  Messages lines;
};

// Each row gets a fresh message list, and EXPECT_EQ does not end the loop, so a failing row leaves
// the later ones tested.
void expect_lines(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.schema + " / " + c.value);
    // A line is already present before the call. Rows with no expected lines thus still check that
    // it survives, and the others check that new lines go after it.
    Messages lines = {"  earlier: line"};
    validate(json_of(c.schema), json_of(c.value), "", lines);
    Messages expected = {"  earlier: line"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, expected);
  }
}

// The name is spliced in unescaped, so it must be valid inside a JSON string. The result has no
// "required", so a value without the member passes, but "properties" is there, so other names are
// reported as unrecognized. member("n", S) gives {"properties": {"n": S}, "type": "object"}.
std::string member(const std::string& name, const std::string& schema) {
  return R"({"properties": {")" + name + R"(": )" + schema + R"(}, "type": "object"})";
}

// A missing integer is reported as "expected number". Unknown names are looked for only where the
// schema has "properties": {"x": 1} passes when there is just "additionalProperties": false. They
// share one line, sorted by name, after the lines of the declared members. A problem of the
// arguments themselves is shown under "(root)", while a nested one gets a dotted path such as o.k.
TEST(Validate, RecordMembers) {
  expect_lines({
      {R"({"properties": {"a": {"type": "string"}, "b": {"type": "integer"}}, "required": ["a", "b"], "type": "object"})",
       "{}",
       {"  a: Invalid input: expected string, received undefined",
        "  b: Invalid input: expected number, received undefined"}},
      // A required member whose form names no type, and a name outside
      // "properties" that "required" lists.
      {R"({"properties": {"u": {"anyOf": []}}, "required": ["u", "ghost"], "type": "object"})", "{}",
       {"  u: Invalid input: expected object, received undefined"}},
      {R"({"additionalProperties": false, "type": "object"})", R"({"x": 1})", {}},
      {R"({"properties": {}, "type": "object"})", R"({"x": 1})", {"  (root): Unrecognized key: \"x\""}},
      {R"({"properties": {}, "type": "object"})", R"({"y": 1, "x": 2})", {"  (root): Unrecognized keys: \"x\", \"y\""}},
      {R"({"properties": {"a": {"type": "string"}}, "required": ["a"], "type": "object"})", R"({"z": 1})",
       {"  a: Invalid input: expected string, received undefined", "  (root): Unrecognized key: \"z\""}},
      {R"({"properties": {}, "type": "object"})", "[]", {"  (root): Invalid input: expected object, received array"}},
      {member("o", R"({"properties": {"k": {"type": "boolean"}}, "type": "object"})"), R"({"o": {"k": 1}})",
       {"  o.k: Invalid input: expected boolean, received number"}},
  });
}

// For integers the ±9007199254740991 limit comes first: 9007199254740992 against "maximum" 10
// gives the limit's line alone, while type "number" gives the line for 10. 2.0 passes as an
// integer, 2.5 does not. When both bounds of one side fail, the exclusive one is reported first.
// Bounds are printed without exponent or trailing ".0", so 1e21 appears with all its digits and
// -16.0 as -16.
TEST(Validate, KindsAndNumbers) {
  expect_lines({
      {member("n", R"({"type": "integer"})"), R"({"n": 2.5})", {"  n: Invalid input: expected int, received number"}},
      {member("n", R"({"type": "integer"})"), R"({"n": "2"})", {"  n: Invalid input: expected number, received string"}},
      {member("n", R"({"type": "integer"})"), R"({"n": 2.0})", {}},
      {member("n", R"({"type": "null"})"), R"({"n": false})", {"  n: Invalid input: expected null, received boolean"}},
      // A kind mismatch stops the value's tests.
      {member("s", R"({"minLength": 5, "type": "string"})"), R"({"s": 5})",
       {"  s: Invalid input: expected string, received number"}},
      {member("n", R"({"maximum": 10, "type": "integer"})"), R"({"n": 9007199254740992})",
       {"  n: Too big: expected int to be <=9007199254740991"}},
      {member("n", R"({"type": "integer"})"), R"({"n": -9007199254740992})",
       {"  n: Too small: expected int to be >=-9007199254740991"}},
      {member("n", R"({"maximum": 10, "type": "number"})"), R"({"n": 9007199254740992})",
       {"  n: Too big: expected number to be <=10"}},
      {member("n", R"({"exclusiveMinimum": 10, "minimum": 10, "type": "number"})"), R"({"n": 5})",
       {"  n: Too small: expected number to be >10", "  n: Too small: expected number to be >=10"}},
      {member("n", R"({"exclusiveMaximum": 1, "maximum": 0.5, "type": "number"})"), R"({"n": 1})",
       {"  n: Too big: expected number to be <1", "  n: Too big: expected number to be <=0.5"}},
      {member("n", R"({"minimum": 0, "type": "integer"})"), R"({"n": -1})", {"  n: Too small: expected number to be >=0"}},
      {member("n", R"({"minimum": -16.0, "type": "number"})"), R"({"n": -17})",
       {"  n: Too small: expected number to be >=-16"}},
      {member("n", R"({"maximum": 1e21, "type": "number"})"), R"({"n": 1e22})",
       {"  n: Too big: expected number to be <=1000000000000000000000"}},
      // Bounds of another kind count as absent; "const" alone adds nothing.
      {member("s", R"({"maxLength": 1.0, "minLength": -1, "type": "string"})"), R"({"s": "abc"})", {}},
      {member("c", R"({"const": "x", "type": "string"})"), R"({"c": "y"})", {}},
  });
}

// Lengths are not bytes: "éé" is four bytes in UTF-8 but counts as two, short of 3. Enumerations
// tell 2.0 from 2, unlike the integer test, and an empty one refuses every value. A failed "enum"
// does not stop the pattern test, so one string can get both lines. The value ending in "g" has
// the right length and dashes and fails on that digit alone.
TEST(Validate, StringsEnumerationsAndPatterns) {
  expect_lines({
      // One character beyond U+FFFF counts two units.
      {member("s", R"({"minLength": 2, "type": "string"})"), R"({"s": "😀"})", {}},
      {member("s", R"({"maxLength": 1, "type": "string"})"), R"({"s": "😀"})",
       {"  s: Too big: expected string to have <=1 characters"}},
      {member("s", R"({"minLength": 3, "type": "string"})"), R"({"s": "éé"})",
       {"  s: Too small: expected string to have >=3 characters"}},
      {member("e", R"({"enum": ["a", 2, null]})"), R"({"e": 2.0})", {"  e: Invalid option: expected one of \"a\"|2|null"}},
      {member("e", R"({"enum": []})"), R"({"e": 1})", {"  e: Invalid option: expected one of "}},
      {member("node", R"({"enum": ["x"], "pattern": "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$", "type": "string"})"),
       R"({"node": "abc"})",
       {"  node: Invalid option: expected one of \"x\"", "  node: must be a node handle from a create tool or get_nodes"}},
      {member("target", kHandle), R"({"target": "abc"})",
       {"  target: must be a scene handle from list_scenes or create_scene"}},
      {member("style", kHandle), R"({"style": "abc"})", {"  style: must be a style handle from create_style or get_styles"}},
      {member("parent", kHandle), R"({"parent": "abc"})", {"  parent: must be a node handle from a create tool or get_nodes"}},
      {member("a", kHandle), R"({"a": "0189abcd-ef01-7abc-8def-0123456789ag"})",
       {"  a: must be a node handle from a create tool or get_nodes"}},
      {member("node", kHandle), std::string(R"({"node": ")") + kGoodHandle + R"("})", {}},
      {member("asset", R"({"pattern": "^b3-[0-9a-f]{64}$", "type": "string"})"), R"({"asset": "b3-00"})",
       {"  asset: expected b3- followed by 64 lowercase hex digits"}},
      {member("asset", R"({"pattern": "^b3-[0-9a-f]{64}$", "type": "string"})"),
       R"({"asset": "b3-0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"})", {}},
      // Other patterns are not understood.
      {member("root", R"({"pattern": "^[1-9]\\d*$", "type": "string"})"), R"({"root": "x"})", {}},
  });
}

// The item count line comes before the element lines and does not stop them: with "maxItems" 2,
// the third element is still tested and reported as nodes.2. Indexes count from zero and join the
// path like member names, as in edits.1.node. With "prefixItems" each position has its own schema,
// so in [1, 2] only the second element fails.
TEST(Validate, ArraysAndElementPaths) {
  // The same array schema serves both the too short and the too long case.
  const std::string nodes = member("nodes", std::string(R"({"items": )") + kHandle + R"(, "maxItems": 2, "minItems": 1, "type": "array"})");
  expect_lines({
      {nodes, R"({"nodes": []})", {"  nodes: Too small: expected array to have >=1 items"}},
      {nodes, std::string(R"({"nodes": ["a", ")") + kGoodHandle + R"(", "b"]})",
       {"  nodes: Too big: expected array to have <=2 items", "  nodes.0: must be a node handle from a create tool or get_nodes",
        "  nodes.2: must be a node handle from a create tool or get_nodes"}},
      {member("edits", R"({"items": {"properties": {"node": )" + std::string(kHandle) + R"(, "scene": )" + kHandle +
                           R"(}, "type": "object"}, "type": "array"})"),
       R"({"edits": [{}, {"node": "abc", "scene": "abc"}]})",
       {"  edits.1.node: must be a node handle from a create tool or get_nodes",
        "  edits.1.scene: must be a scene handle from list_scenes or create_scene"}},
      {member("pair", R"({"items": false, "prefixItems": [{"type": "number"}, {"type": "string"}], "type": "array"})"),
       R"({"pair": [1, 2]})", {"  pair.1: Invalid input: expected string, received number"}},
      // Element paths start with "." even at the top.
      {R"({"items": {"type": "string"}, "type": "array"})", "[1]", {"  .0: Invalid input: expected string, received number"}},
  });
}

// An object under a tagged "oneOf" is matched by its "type" member. A known tag selects one
// alternative, whose own lines are reported; an unknown or absent tag gives a single line listing
// the tags, and the other members go untested, as with "color": 5 beside "video".
TEST(Validate, UnionChoice) {
  // Two alternatives told apart by the "const" of their "type" member. The line breaks inside the
  // raw string are plain JSON whitespace.
  const std::string paint = R"({"oneOf": [
      {"properties": {"color": {"type": "string"}, "type": {"const": "solid", "type": "string"}}, "required": ["type", "color"], "type": "object"},
      {"properties": {"asset": {"type": "string"}, "type": {"const": "image", "type": "string"}}, "required": ["type"], "type": "object"}]})";
  std::string any_paint = paint;
  // Swaps the keyword and leaves the alternatives alone. Under "anyOf" the tag has no special
  // role, so an unknown one gives just "Invalid input".
  any_paint.replace(any_paint.find("oneOf"), 5, "anyOf");
  // A number from 0 up, or an array of exactly four items of any kind. The value -1 gets the
  // number alternative's own bound line, whereas [1, 2] gets just the general line.
  const std::string radius =
      R"({"anyOf": [{"minimum": 0, "type": "number"}, {"items": false, "maxItems": 4, "minItems": 4, "prefixItems": [{}, {}, {}, {}], "type": "array"}]})";
  expect_lines({
      {member("v", paint), R"({"v": {"type": "video", "color": 5}})", {"  v.type: Invalid discriminator value. Expected 'solid' | 'image'"}},
      {member("v", paint), R"({"v": {}})", {"  v.type: Invalid discriminator value. Expected 'solid' | 'image'"}},
      {member("v", paint), R"({"v": {"type": "solid", "color": 5, "x": 1}})",
       {"  v.color: Invalid input: expected string, received number", "  v: Unrecognized key: \"x\""}},
      {member("v", paint), R"({"v": 5})", {"  v: Invalid input"}},
      {member("v", any_paint), R"({"v": {"type": "video"}})", {"  v: Invalid input"}},
      {member("v", R"({"oneOf": []})"), R"({"v": {}})", {"  v: Invalid input"}},
      {member("v", R"({"oneOf": [{"properties": {"a": {"type": "string"}}}]})"), R"({"v": 1})", {"  v: Invalid input"}},
      {member("r", radius), R"({"r": [1, 2]})", {"  r: Invalid input"}},
      {member("r", radius), R"({"r": -1})", {"  r: Too small: expected number to be >=0"}},
      {member("r", radius), R"({"r": [1, 2, 3, 4]})", {}},
      {member("r", radius), R"({"r": "x"})", {"  r: Invalid input"}},
      // A nullable tagged union takes null through its second alternative.
      {member("shape", R"({"anyOf": [)" + paint + R"(, {"type": "null"}]})"), R"({"shape": null})", {}},
      {member("shape", R"({"anyOf": [)" + paint + R"(, {"type": "null"}]})"), R"({"shape": 3})", {"  shape: Invalid input"}},
      {member("shape", R"({"anyOf": [)" + paint + R"(, {"type": "null"}]})"), R"({"shape": {"type": "x"}})",
       {"  shape.type: Invalid discriminator value. Expected 'solid' | 'image'"}},
  });
}

}  // namespace
}  // namespace florn::mcp::params
