// The node and asset tools' argument checks as a call meets them: the
// validator's lines against the published schema, then every refinement in
// order (the tool call check).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/format.hpp"
#include "mcp/lib/tool_call_check.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using testing::json_of;

// Has the form the handle members accept, so it adds no line of its own to a case. It need not
// belong to a real node, because these checks look at the arguments alone and no editor is
// involved.
constexpr std::string_view kHandle = "0a0b0c0d-0000-4000-8000-00000000000a";

// Runs the check against the schema the tool publishes. Both lookups are dereferenced, so the tool
// has to be in the table and `arguments` has to be JSON text.
params::Messages lines_of(std::string_view tool, const std::string& arguments) {
  return check_tool_arguments(tool, json_of(arguments), *input_schema(*find_tool(tool)));
}

// One text per list makes a failure show all lines in order. A list without lines becomes the
// empty text, which is how an accepted call compares.
std::string joined(const params::Messages& lines) { return fmt::format("{}", fmt::join(lines, "\n")); }

struct Case {
  // Only a view, so it must refer to text that outlives the case, such as a literal.
  std::string_view tool;
  std::string arguments;
  // The exact lines in order; an empty list means the arguments are accepted.
  std::vector<std::string> lines;
};

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Names the tool and its arguments in a failure, since all cases share the one comparison
    // below.
    SCOPED_TRACE(std::string(c.tool) + " " + c.arguments);
    EXPECT_EQ(joined(lines_of(c.tool, c.arguments)), joined(c.lines));
  }
}

// `times` counts pieces, not bytes: "é" repeated 2049 times is 4098 bytes.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(NodeChecks, ScaleNodesOriginAndFactors) {
  // A bare member without outer braces, so that each case can add others beside it. In the formats
  // below, "{{" is a literal brace and "{}" takes this text.
  const std::string handles = fmt::format(R"("handles": ["{}"])", kHandle);
  // The first case breaks two rules but gets one line: the refinement on factor and factors runs
  // only once the schema is satisfied. With a valid origin, giving both or neither draws the same
  // line. A wrong x inside the origin object is reported at origin, not at origin.x.
  run({
      {"scale_nodes", fmt::format(R"({{{}, "factor": 2, "factors": [1, 2], "origin": "center"}})", handles),
       {"  origin: Invalid input"}},
      {"scale_nodes", fmt::format(R"({{{}, "origin": "centre"}})", handles),
       {"  (root): Supply exactly one of factor or factors"}},
      {"scale_nodes", fmt::format(R"({{{}, "factor": 2, "factors": [1, 2], "origin": "centre"}})", handles),
       {"  (root): Supply exactly one of factor or factors"}},
      {"scale_nodes", fmt::format(R"({{{}, "factor": 2, "origin": {{"x": 1, "y": 2}}}})", handles), {}},
      {"scale_nodes", fmt::format(R"({{{}, "factor": 2, "origin": {{"x": "1", "y": 2}}}})", handles),
       {"  origin: Invalid input"}},
      {"scale_nodes", fmt::format(R"({{{}, "factor": 2}})", handles), {"  origin: Invalid input"}},
  });
}

TEST(NodeChecks, GridNotesDashesAndShapes) {
  const std::string node = fmt::format(R"("node": "{}")", kHandle);
  // Also without its outer braces, so that a case can add "dashes" inside the stroke object. Its
  // inner braces are single because fmt does not parse the arguments it inserts.
  const std::string stroke = R"("colors": [{"red": 1, "green": 0, "blue": 0}], "width": 1, "alignment": "center")";
  const std::string geometry = R"("x": 0, "y": 0, "width": 10, "height": 10)";
  // Limits are tried from both sides. 2049 two-byte characters make 4098 bytes, over 4096, while
  // 4096 one-byte letters just fit. 1e39 exceeds the largest 32-bit float, about 3.4e38, and 3e38
  // does not. A dash pattern may be empty or contain a zero, but not consist of zeros. The
  // align_nodes case repeats one handle and gets a line for `align` alone.
  run({
      {"set_document_grid", "{}", {"  (root): provide pixel_grid or snap_to_pixel"}},
      {"set_document_grid", R"({"pixel_grid": true})", {}},
      {"create_note", fmt::format(R"({{"kind": "prompt", "text": "{}", "x": 0, "y": 0}})", repeated("é", 2049)),
       {"  text: Note text must fit 4096 UTF-8 bytes"}},
      {"create_note", fmt::format(R"({{"kind": "prompt", "text": "{}", "x": 0, "y": 0}})", repeated("a", 4096)), {}},
      {"set_node_stroke", fmt::format(R"({{{}, "stroke": {{{}, "dashes": [0, 0]}}}})", node, stroke),
       {"  stroke.dashes: a dash pattern needs at least one run with a length"}},
      {"set_node_stroke", fmt::format(R"({{{}, "stroke": {{{}, "dashes": [0, 2]}}}})", node, stroke), {}},
      {"set_node_stroke", fmt::format(R"({{{}, "stroke": {{{}, "dashes": []}}}})", node, stroke), {}},
      {"create_shape", fmt::format(R"({{"shape": "ellipse", {}}})", geometry),
       {"  shape: Invalid input: expected object, received string"}},
      {"create_shape", fmt::format(R"({{"shape": {{"kind": "ellipse", "start": 1e39}}, {}}})", geometry),
       {"  shape.start: must fit a finite 32-bit number"}},
      {"create_shape", fmt::format(R"({{"shape": {{"kind": "ellipse", "start": 3e38}}, {}}})", geometry), {}},
      {"set_shape", fmt::format(R"({{"handle": "{}", "shape": null}})", kHandle), {}},
      {"align_nodes", fmt::format(R"({{"nodes": ["{0}", "{0}"], "align": "middle"}})", kHandle),
       {R"(  align: Invalid option: expected one of "left"|"horizontal center"|"right"|"top"|"vertical center"|"bottom")"}},
      // Other groups' tools keep the validator's lines.
      {"get_nodes", "{}", {}},
  });
}

TEST(AssetChecks, ViewsPathsAndNames) {
  // The pattern takes plain decimal digits without a sign or a leading zero; "0" itself matches,
  // as the create_theme case below relies on.
  const std::string view_line = "  view: Invalid string: must match pattern /^(0|[1-9][0-9]*)$/u";
  const std::string relative_line =
      "  relative: expected a portable relative path using forward slashes and no dot segments";
  // The members the import tools here share, all valid, so that `relative` alone decides the
  // outcome.
  const std::string import = R"("root": "1", "index": 0, "x": 0, "y": 0)";
  std::vector<Case> cases;
  for (std::string_view view : {"01", "+1", ""}) {
    cases.push_back({"apply_theme", fmt::format(R"({{"view": "{}", "index": 0}})", view), {view_line}});
  }
  // One path has a dot segment in its middle and the other a drive-like prefix without a slash;
  // both get the same line.
  for (std::string_view relative : {"icons/../a.png", "c:a.png"}) {
    cases.push_back({"import_image", fmt::format(R"({{{}, "relative": "{}"}})", import, relative), {relative_line}});
  }
  cases.push_back({"import_svg", fmt::format(R"({{{}, "relative": "icons/logo.svg"}})", import), {}});
  // One member can draw two lines, and both are reported, in this order.
  cases.push_back({"export_html", fmt::format(R"({{"node": "{}", "root": "1", "path": "/out/site?"}})", kHandle),
                   {"  path: expected a portable relative path using forward slashes and no dot segments",
                    "  path: expected a portable folder path"}});
  // The suffix is compared with its case, so the capitals are refused.
  cases.push_back({"import_zqv", R"({"root": "1", "path": "home.ZQV"})",
                   {"  path: A relative .zqv path beneath an approved root"}});
  // The JSON escape stands for one backslash, which this tool's path accepts.
  cases.push_back({"import_zqv", R"({"root": "1", "path": "designs\\home.zqv"})", {}});
  // The reserved name is refused even in capitals and with blanks around it.
  cases.push_back({"attach_library", R"({"name": " THIS FILE ", "source": {"type": "builtIn", "value": "lucide"}})",
                   {"  name: Invalid input"}});
  cases.push_back({"attach_library", R"({"name": "Icons", "source": {"type": "builtIn", "value": "Lucide"}})",
                   {R"(  source.value: Invalid input: expected "lucide")"}});
  cases.push_back({"attach_library", R"({"name": "Icons", "source": {"type": "file", "value": "lib.FLORN"}})",
                   {R"(  source.value: Invalid string: must match pattern /^[^\p{Cc}]+\.florn$/u)"}});
  // Three blanks would satisfy a plain count of 1 to 256, so the refusal shows that blanks alone
  // do not make a name.
  cases.push_back({"create_theme", R"({"view": "0", "name": "   "})",
                   {"  name: theme name must contain 1\u2013256 Unicode characters"}});
  // A leading blank is accepted here, so the name rules of the other tools must not be applied to
  // this one.
  cases.push_back({"detach_library", R"({"name": " a"})", {}});
  run(cases);
}

}  // namespace
}  // namespace florn::mcp
