/*
 * Checks `encode` against tables of calls: one test compares accepted calls with their exact
 * request lines, the next compares refused ones with their exact messages. Arguments are written
 * as JSON text and parsed for each case, and `wire` turns readable expectations into real
 * separators. A last test calls the value encoders directly, since their small syntaxes end up
 * inside single fields.
 */
#include "mcp/session/encode.hpp"

#include <gtest/gtest.h>

#include "mcp/session/value_encoders.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::session {
namespace FLORN_UNIT {

using testing::json_of;

// Fields joined by US; "|" stands for US and "^" for RS in expectations.
std::string wire(std::string text) {
  // Replaces every "|" and "^", so an expected line passed through here cannot contain either
  // character as itself.
  for (char& c : text) {
    if (c == '|') c = '\x1f';
    if (c == '^') c = '\x1e';
  }
  return text;
}

TEST(Encode, WritesEachToolAsItsRequestLine) {
  struct Case {
    std::string tool, arguments, line;
  };
  // The lines are compared byte for byte, so the cases also fix how values are spelled: true is 1,
  // 1.0 stays 1.0, and an absent or null member leaves an empty field. A backslash is doubled in
  // the path of `open_project`, which is escaped, but not in the name of `create_frame`, which is
  // copied.
  const Case cases[] = {
      {"get_styles", "{}", "styles"},
      {"rename_node", R"({"node":"H"})", "rename|H|"},
      {"new_project", R"({"discard":true,"name":"Plan"})", "new|1|Plan"},
      {"open_project", R"({"discard":false,"root":"1","path":"a\\b"})", "open|0|1|a\\\\b"},
      {"create_frame", R"({"parent":"P","x":10,"y":10.5,"width":1.0,"height":2,"name":"a\\b"})",
       "newframe|P|10|10.5|1.0|2|a\\b"},
      {"delete_node", R"({"node":"H"})", "erase|H"},
      {"export_node", R"({"scene":"S","node":"N","setting":0,"root":"1","overwrite":true,"path":"x.png","format":null})",
       "exportnode|S|N|0|||||1|1|x.png|"},
      {"export_png", R"({"target":{"type":"scene","scene":"S"},"width":10,"height":10,"root":"1","overwrite":false,"path":"p"})",
       "exportpng|scene|S||10|10|||||1|0|p"},
      {"combine_paths", R"({"operation":"union","nodes":["H1","H2","H3"],"name":"N"})", "boolean|union|3|H1|H2|H3|N"},
      {"set_node_corner_radius", R"({"node":"H","radius":8})", "radius|H|8|8|8|8"},
      {"set_node_corner_radius", R"({"node":"H","radius":[1,2,3,4]})", "radius|H|1|2|3|4"},
      {"set_node_fill", R"({"node":"H","colors":[]})", "fill|H"},
      {"set_auto_layout", R"({"node":"H","autoLayout":null})", "autolayout|H|"},
      {"set_text_style", R"({"node":"H","style":{}})", "textstyle|H||0|||||"},
      {"set_constraints", R"({"node":"H","constraints":{"horizontal":"start","vertical":"end"}})",
       "constraints|H|start|end"},
      {"set_node_strokes",
       R"({"node":"H","strokes":[{"width":1,"alignment":"inside","cap":"butt","join":"miter","miterLimit":4,"dashOffset":0,"dashes":[4,2],"paints":[]}]})",
       "strokes|H|1|1|inside|butt|miter|4|0|4;2|"},
      {"set_override", R"({"instance":"I","path":["A"],"value":{"key":"corner radius","corners":[2,2,0,0]}})",
       "setoverride|I|1|A|corner radius|2,2,0,0"},
      {"add_interaction",
       R"({"node":"N","index":0,"trigger":{"type":"afterDelay","ms":500},"action":{"type":"navigate","to":{"type":"scene","scene":"S"}},"transition":{"durationMs":300,"easing":"linear"}})",
       "addinteraction|N|0|after delay|500|navigate|scene|S|300|linear"},
      {"add_interaction",
       R"({"node":"N","index":0,"trigger":{"type":"afterDelay","ms":500},"action":{"type":"navigate","to":{"type":"scene","scene":"S"}},"transition":{"durationMs":300,"easing":"linear","kind":"push"}})",
       "addinteraction|N|0|after delay|500|navigate|scene|S|300|linear|push|left"},
      {"create_path",
       R"({"parent":"P","index":0,"x":0,"y":0,"subpaths":[{"start":{"x":1,"y":2},"closed":true,"segments":[{"type":"line","to":{"x":3,"y":4}},{"type":"cubic","control1":{"x":5,"y":6},"control2":{"x":7,"y":8},"to":{"x":9,"y":10}}]}],"name":"p"})",
       "newpath|P|0|0|0|0|0|1|1|2|1|2|l|3|4|c|5|6|7|8|9|10|p"},
      {"apply_edits", R"({"edits":[]})", "batch|0"},
      {"apply_edits",
       R"({"edits":[{"kind":"moveNode","node":"H","x":1,"y":2},{"kind":"setNodeName","node":"H","name":"n"},{"kind":"setNodePaints","node":"H","paints":[]}]})",
       "batch|3^move|H|1|2^rename|H|n^paints|H|"},
      {"setNodeFill", R"({"node":"H","colors":[]})", "fill|H"},
      {"createNote", R"({"text":"t","x":1,"y":2,"noteKind":"comment","parent":"P"})", "newnote|P|comment|1|2|t"},
  };
  for (const auto& c : cases) {
    // Names the failing case, as all of them share the same assertions.
    SCOPED_TRACE(c.tool + " " + c.arguments);
    const auto line = encode(c.tool, json_of(c.arguments));
    // An unexpected refusal ends the test here, since the result has no line to read; its message
    // is printed. A mere difference in the line lets the remaining cases run.
    ASSERT_TRUE(line.has_value()) << line.error();
    EXPECT_EQ(*line, wire(c.line));
  }
}

// The message for a path of 3 steps. It is expected both for a lone call and for an edit in a
// batch, because a batch passes an edit's refusal on without adding to it.
constexpr char kThreeSteps[] =
    "an override path may name at most 2 nodes, and 3 were given; the renderer composites 2 levels of nesting, so a "
    "deeper override would change a node that reaches no canvas";
// The message for an empty path, which is an array and so gets past `count` before its length is
// refused.
constexpr char kNoStep[] =
    "name at least one node; an override path is instance handles inside the main, outermost first, with the node "
    "being overridden last";

TEST(Encode, RefusesNamesAndValuesItCannotWrite) {
  struct Case {
    std::string tool, arguments, refusal;
  };
  // Several cases pin down which refusal wins. In the batch, "moveNode" and "setNodeName" encode
  // without their members, so the unknown third kind is what gets reported. Of the suffixes "a/b"
  // and ".", both unusable, the first is named. "createFrame" is refused here because only a batch
  // translates it.
  const Case cases[] = {
      {"get_nodes", "{}", "Unsupported batch edit get_nodes"},
      {"createFrame", "{}", "Unsupported batch edit createFrame"},
      {"apply_edits", R"({"edits":[{"kind":"moveNode"},{"kind":"setNodeName"},{"kind":"explode"}]})",
       "Unsupported batch edit explode"},
      {"set_node_exports", R"({"node":"H","exports":[{"format":"png","scale":1,"suffix":"a/b"},{"suffix":"."}]})",
       R"(export suffix "a/b" is not usable in a file name: "request:setNodeExports")"},
      {"set_node_exports", R"({"node":"H","exports":[{"format":"png","scale":1,"suffix":"a\tb"}]})",
       R"(export suffix "a\tb" is not usable in a file name: "request:setNodeExports")"},
      {"set_node_exports", R"({"node":"H","exports":[{"suffix":"a."}]})",
       R"(export suffix "a." is not usable in a file name: "request:setNodeExports")"},
      {"set_node_exports", R"({"node":"H","exports":[{"suffix":"a "}]})",
       R"(export suffix "a " is not usable in a file name: "request:setNodeExports")"},
      {"rename_node", R"({"node":"H","name":"a\u001fb"})",
       R"(The text "a\u001fb" holds a control separator (U+001E or U+001F) and cannot be sent.)"},
      {"open_project", R"({"discard":false,"root":"1","path":7})", R"(The member "path" must be a text.)"},
      {"set_node_paints", R"({})", "Unsupported batch edit set_node_paints"},
      {"setNodePaints", R"({"node":"H","paints":[{"type":"noise"}]})", R"(The member "paints" must be a list of paints.)"},
      // An override path past what the line carries, alone and in a batch,
      // in the words the editor refuses it with.
      {"set_override", R"({"instance":"I","path":["A","B","C"],"value":{"key":"text","content":"x"}})", kThreeSteps},
      {"apply_edits",
       R"({"edits":[{"kind":"setNodeName","node":"H","name":"x"},)"
       R"({"kind":"setOverride","instance":"I","path":["A","B","C"],"value":{"key":"visible","visible":false}}]})",
       kThreeSteps},
      {"set_override", R"({"instance":"I","path":[],"value":{"key":"text","content":"x"}})", kNoStep},
      // Only the colour kind has slots; the line's reader takes no other.
      {"clear_node_style", R"({"node":"H","kind":"text","slot":"fill"})",
       R"(The member "slot" names a colour slot and goes only with the kind "color"; leave it out for the kind "text".)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool + " " + c.arguments);
    const auto line = encode(c.tool, json_of(c.arguments));
    // If a line comes back after all, it is printed and the test ends, because there would be no
    // error to compare.
    ASSERT_FALSE(line.has_value()) << *line;
    EXPECT_EQ(line.error(), c.refusal);
  }
  // Suffixes that must pass: a plain one, none at all, and a letter of two bytes in UTF-8, which
  // shows that bytes above 127 are not taken for control characters.
  for (const std::string suffix : {"a-1", "", "é"}) {
    SCOPED_TRACE(suffix);
    json::Value args = json_of(R"({"node":"H","exports":[{"format":"png","scale":1}]})");
    // The empty text stands for leaving the member out, not for sending an empty suffix. The
    // others are pasted into the JSON as they are, so they must not need escaping there.
    if (!suffix.empty()) {
      args = json_of(R"({"node":"H","exports":[{"format":"png","scale":1,"suffix":")" + suffix + R"("}]})");
    }
    const auto line = encode("set_node_exports", args);
    ASSERT_TRUE(line.has_value()) << line.error();
    // Without a suffix the expected line still ends in a separator, because the setting keeps its
    // third field.
    EXPECT_EQ(*line, wire("nodeexports|H|1|png|1|" + suffix));
  }
}

TEST(ValueEncoders, WritePaintsStylesAndFields) {
  // Paints are split by semicolons and their parts by commas, each led by a letter for its type.
  // The enabled flag becomes 1 or 0, and 1.0 keeps its decimal.
  EXPECT_EQ(paints_text(json_of(R"([{"type":"solid","enabled":true,"color":{"red":1.0,"green":0.5,"blue":0.0,"alpha":1.0}},)"
                                R"({"type":"image","enabled":false,"asset":"A","fit":"F","opacity":0.8}])")),
            "s,1,1.0,0.5,0.0,1.0;i,0,A,F,0.8");
  // The two empty parts after "linear" are members this gradient does not give. Then come the size
  // 1, 2, the rotation 0, a 1 ahead of the single stop, and that stop's four channels and
  // position.
  EXPECT_EQ(paints_text(json_of(R"([{"type":"gradient","enabled":true,"gradientType":"linear","size":[1,2],"rotation":0,)"
                                R"("stops":[{"color":{"red":0,"green":0,"blue":0,"alpha":1},"position":0}]}])")),
            "g,1,linear,,,1,2,0,1,0,0,0,1,0");
  const auto style = style_value_values(json_of(R"({"kind":"effect","effects":[{"kind":"K","enabled":true,"radius":4.5}]})"));
  // Must hold before the index below is read; `encode` also relies on a second value for effect
  // styles.
  ASSERT_EQ(style.size(), 2U);
  // The "|" here is a literal character between the parts of one effect, so the text is not passed
  // through `wire`.
  EXPECT_EQ(field_text(style[1]), "K|1|4.5");
  const auto text = text_style_values(json_of(R"({"family":"a\u001fb\u001ec\u001dd\\e","size":12})"));
  // Nine values come back although only two members were given; the others keep their places as
  // nulls, as the last one shows.
  ASSERT_EQ(text.size(), 9U);
  EXPECT_EQ(field_text(text[0]), "a\\ub\\vc\\gd\\\\e");
  EXPECT_TRUE(text[8].is_null());
  const auto values = json_of(R"([null,true,"a",2])");
  // Null gives an empty field, so the joined line starts with a separator.
  EXPECT_EQ(join_fields(values.as_array()), wire("|1|a|2"));
  const auto channels = color_values(json_of(R"({"red":1,"green":0,"blue":0})"));
  // A colour without an alpha still yields a fourth value, a null, so whatever follows the colour
  // on a line does not move.
  EXPECT_TRUE(channels[3].is_null());
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::session
