// The asset tools' request lines and their five refusals, the schema
// defaults they are filled with, the trimming of library names and the
// point writer of path replies.

#include "mcp/assets/asset_requests.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "mcp/assets/js_trim.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::assets {
namespace FLORN_UNIT {

using testing::json_of;
using testing::text_of;

// Makes the separators readable in expected lines. A real | in a field looks the same afterwards,
// so where that matters a test must compare the raw line.
std::string shown(std::string line) {
  for (char& c : line) {
    if (c == '\x1f') c = '|';
  }
  return line;
}

// The arguments as the call path encodes them: decoded, written back and
// completed with the tool's schema defaults.
json::Value prepared(std::string_view tool, std::string_view arguments) {
  // The tool name must exist in the table, because the lookup result is dereferenced unchecked.
  const ToolSpec& spec = *find_tool(tool);
  auto decoded = spec.decode(json_of(arguments));
  // Throwing makes a mistake in a test's own arguments fail that test at once, instead of showing
  // up as a wrong line.
  if (!decoded) throw std::invalid_argument(decoded.error().message());
  defaults(*input_schema(spec), *decoded);
  return std::move(*decoded);
}

// Runs arguments through decoding and defaults before encoding, so the expected lines also pin the
// schema defaults, such as size 24 for an icon or the name "Image" for an imported image.
TEST(AssetRequests, LinesOfTheTools) {
  struct Case {
    std::string_view tool;
    std::string_view arguments;
    std::string_view line;
  };
  // Two adjoining bars mark an empty field, as for the missing parent in the icon lines. In the
  // styled icon the name itself is a|b, so its bar is text and not a separator.
  const Case cases[] = {
      {"create_icon", R"({"icon": "I", "index": 0, "x": 10, "y": 20})", "newicon||0|10.0|20.0|24|0|0|0|1||I|"},
      {"create_icon", R"({"icon": "I", "index": 0, "x": 10, "y": 20, "color": {"red": 1, "green": 0, "blue": 0}})",
       "newicon||0|10.0|20.0|24|1.0|0.0|0.0|1||I|"},
      {"create_icon", R"({"icon": "I", "index": 0, "x": 10, "y": 20, "style": "S", "name": "a|b"})",
       "newiconstyle||0|10.0|20.0|24|0|0|0|1||I|a|b|S"},
      {"list_themes", "{}", "property|theme list|"},
      {"list_libraries", "{}", "libraries"},
      {"list_icons", "{}", "icons||0|100"},
      {"list_icons", R"({"query": "arrow"})", "icons|arrow|0|100"},
      {"apply_theme", R"({"view": "18446744073709551615", "index": 2})", "property|theme apply|18446744073709551615|2"},
      {"export_theme", R"({"view": "0", "index": 0})", "property|theme export|0|0"},
      {"clear_override", R"({"instance": "I", "path": ["A", "B"], "key": "corner radius"})",
       "clearoverride|I|2|A|B|corner radius"},
      {"get_instance_nodes", R"({"path": ["A", "B"]})", "instancenodes|A|B"},
      {"detach_style", R"({"node": "N", "kind": "color"})", "detachstyle|N|color"},
      {"detach_style", R"({"node": "N", "kind": "color", "slot": "fill"})", "detachstyle|N|color|fill"},
      {"import_zqv", R"({"root": "3", "path": "a.zqv", "discard": true})", "importzqv|1|3|a.zqv"},
      {"import_zqv", R"({"root": "3", "path": "a.zqv"})", "importzqv|0|3|a.zqv"},
      {"import_image", R"({"root": "1", "relative": "a.png", "index": 0, "x": 1, "y": 2})",
       "importpng|1|a.png||0|1.0|2.0|Image"},
      {"import_svg", R"({"root": "1", "relative": "a.svg", "index": 0, "x": 1, "y": 2})",
       "importsvg|1|a.svg||0|1.0|2.0|SVG"},
      {"attach_library", R"({"name": "Icons", "source": {"type": "builtIn", "value": "lucide"}})",
       "attachlibrary|Icons|builtIn|lucide"},
      {"connect_points", R"({"node": "N", "subpath": 0, "point": 1, "otherSubpath": 2, "otherPoint": 3})",
       "connect_points|N|0|1|2|3"},
      {"set_point_kind", R"({"node": "N", "subpath": 0, "point": 1, "smooth": true})", "set_point_kind|N|0|1|1"},
      {"move_path_point", R"({"node": "N", "subpath": 0, "point": 1, "x": 1, "y": 2})", "pathpoint|N|0|1|1.0|2.0"},
      {"export_html", R"({"node": "N", "root": "1", "path": "out/site"})", "exporthtml|N|1|out/site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const auto line = encode(c.tool, prepared(c.tool, c.arguments));
    // Prints the refusal text when encoding fails and stops before the missing line is read.
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(shown(*line), c.line);
  }
  // Compared without shown, to pin the separator byte itself and the one that closes the line. The
  // length adds up as 8 + 1 + 10 + 1 = 20.
  EXPECT_EQ(*encode("list_themes", prepared("list_themes", "{}")), std::string("property\x1ftheme list\x1f"));
  EXPECT_EQ(encode("list_themes", prepared("list_themes", "{}"))->size(), 20u);
}

TEST(AssetRequests, EscapedFields) {
  // Built by hand and not through prepared, so the raw bytes reach encode directly. The literal is
  // split after \x1f because the b that follows would otherwise be read as another hex digit.
  const json::Value package = json::Value::object(
      {{"package", json::Value::string("a\x1f" "b\\")}, {"view", json::Value::string("1")}});
  EXPECT_EQ(*encode("import_theme", package), "property\x1ftheme import\x1f" "1\x1f" "a\\ub\\\\");
  // The blanks around the name must survive: they are ignored when testing for an empty name but
  // are still sent.
  const json::Value detach = json::Value::object({{"name", json::Value::string(" a ")}});
  EXPECT_EQ(*encode("detach_library", detach), "detachlibrary\x1f a ");
}

TEST(AssetRequests, Refusals) {
  std::string wide;
  // Each é takes two bytes in UTF-8, so 131073 of them make 262146 bytes, two over the limit, with
  // only half as many characters. Counting characters would let the package through.
  for (int i = 0; i < 131073; ++i) wide += "é";
  // Exactly at the limit, which must still be accepted.
  std::string exact(262144, 'a');
  struct Case {
    std::string_view tool;
    json::Value arguments;
    std::string refusal;  // empty: encoded
  };
  // Arguments go to encode without decoding or defaults, so values that a schema might already
  // turn away still reach the refusals. Accepted neighbours stand beside refused ones to mark the
  // limits: two path steps against three, a slot with "color" against one with "effect".
  const Case cases[] = {
      {"apply_theme", json_of(R"({"view": "18446744073709551616", "index": 0})"),
       R"(theme view exceeds u64: "18446744073709551616")"},
      {"import_theme",
       json::Value::object({{"view", json::Value::string("1")}, {"package", json::Value::string(wide)}}),
       R"(theme payload exceeds limit: "importTheme")"},
      {"import_theme",
       json::Value::object({{"view", json::Value::string("1")}, {"package", json::Value::string(exact)}}), ""},
      // The view refusal comes first.
      {"import_theme",
       json::Value::object({{"view", json::Value::string("99999999999999999999")}, {"package", json::Value::string(wide)}}),
       R"(theme view exceeds u64: "99999999999999999999")"},
      {"detach_library", json_of(R"({"name": "   "})"), R"(invalid library name: "detachlibrary")"},
      {"detach_library", json_of(R"({"name": "\u3000\u00a0"})"), R"(invalid library name: "detachlibrary")"},
      {"get_nodes", json_of("{}"), "internal error: entered unreachable code: unknown asset tool get_nodes"},
      // The path field holds at most two steps; a third is refused in the
      // editor's words, not sent.
      {"clear_override", json_of(R"({"instance": "I", "path": ["A", "B"], "key": "text"})"), ""},
      {"clear_override", json_of(R"({"instance": "I", "path": ["A", "B", "C"], "key": "text"})"),
       "an override path may name at most 2 nodes, and 3 were given; the renderer composites 2 levels of nesting, "
       "so a deeper override would change a node that reaches no canvas"},
      {"detach_style", json_of(R"({"node": "N", "kind": "color", "slot": "stroke"})"), ""},
      {"detach_style", json_of(R"({"node": "N", "kind": "effect", "slot": "stroke"})"),
       R"(The member "slot" names a colour slot and goes only with the kind "color"; leave it out for the kind )"
       R"("effect".)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    const auto line = encode(c.tool, c.arguments);
    if (c.refusal.empty()) {
      EXPECT_TRUE(line.has_value());
    } else {
      // error() may only be read when there is no line, so the test stops here if encoding
      // succeeded.
      ASSERT_FALSE(line.has_value());
      EXPECT_EQ(line.error(), c.refusal);
    }
  }
}

TEST(AssetDefaults, OnlyPropertiesAreWalked) {
  // Each member covers one rule: a is absent and takes its default, b has its default completed
  // from its member schemas, c hides a default in a union and must stay absent, d is present and
  // gains e, and f is null and must not become 5.
  const json::Value schema = json_of(R"({"properties": {
      "a": {"default": 1},
      "b": {"default": {"x": 1}, "properties": {"x": {}, "y": {"default": 2}}},
      "c": {"anyOf": [{"default": 3}]},
      "d": {"properties": {"e": {"default": 4}}},
      "f": {"default": 5}}})");
  json::Value arguments = json_of(R"({"d": {}, "f": null})");
  defaults(schema, arguments);
  EXPECT_EQ(text_of(arguments), R"({"a":1,"b":{"x":1,"y":2},"d":{"e":4},"f":null})");
}

// The no-break space, ideographic space, byte order mark, line separator and U+205F count as white
// space in ECMAScript and go. U+200B, U+0085 and U+180E do not and must stay, though other
// trimming functions may remove some of them.
TEST(JsTrim, TrimsExactlyTheScriptEnginesWhiteSpace) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\n", ""},
      {"\t a b \n", "a b"},
      {"\u00a0Icons\u3000", "Icons"},
      {"\ufeffx\ufeff", "x"},
      {"\u2028x\u205f", "x"},
      {"\u200bx\u200b", "\u200bx\u200b"},
      {"\u0085x", "\u0085x"},
      {"\u180ex", "\u180ex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(js_trim(c.text), c.trimmed);
  }
  // The letter takes one UTF-16 unit and the emoji, which lies beyond U+FFFF, a surrogate pair of
  // two, which makes 3.
  EXPECT_EQ(utf16_length("a\U0001F600"), 3u);
}

// Each call has one bad coordinate, on a different side, so the test shows that x and y turn to
// null independently.
TEST(PointJson, NonFiniteCoordinatesAreNull) {
  EXPECT_EQ(text_of(point_json(1.5f, std::nanf(""))), R"({"x":1.5,"y":null})");
  EXPECT_EQ(text_of(point_json(std::numeric_limits<float>::infinity(), 0.1f)), R"({"x":null,"y":0.10000000149011612})");
}

}  // namespace
}  // namespace florn::mcp::assets
