// The comment tools' records: decoded from a call's arguments in both forms,
// written back as the argument object, and each published schema equal to
// its reviewed golden file (golden/<tool>.json), which ajv compiles in strict
// mode and which accepts every written object.
//
// After a deliberate change to a schema, rewrite the golden files with
// FLORN_UPDATE_GOLDEN=1 and review the difference.

#include "mcp/comments/comment_records.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/system/testing/checkout_folder.hpp"
#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/argument_outcome.hpp"
#include "mcp/testing/differential.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::comments {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;
using testing::text_of;

// The JSON quotes are part of the value, so it can be spliced into JSON text as a complete string.
const std::string kH = R"("0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5")";

// The argument object the dispatcher hands the tool, or the refusal.
std::string written(std::string_view tool, std::string_view arguments) {
  // Goes through the tool table rather than a record type, so a tool that is missing there, or has
  // no decoder, shows up as "not declared" in the comparison.
  const ToolSpec* spec = find_tool(tool);
  if (spec == nullptr || spec->decode == nullptr) return "not declared";
  auto object = spec->decode(json_of(arguments));
  return object ? text_of(*object) : object.error().message();
}

// Covers objects and positional arrays, and pins the exact refusal texts. Null counts as absent
// for the optional members, and the names listed in a refusal follow the order of the spec.
TEST(CommentRecords, DecodeInBothForms) {
  const std::string resolve = R"({"comment": )" + kH + "}";
  const std::string reply_array = "[" + kH + R"(, " hi ", ["a", "b"]])";
  expect_outcomes<ListComments>({
      {"{}", "ok"},
      {R"({"state": null, "scene": null})", "ok"},
      {R"({"state": "all", "scene": "s"})", "ok"},
      {R"({"state": "closed"})", "unknown variant `closed`, expected one of `open`, `resolved`, `all`"},
      {R"({"states": "all"})", "unknown field `states`, expected `state` or `scene`"},
      {R"(["resolved"])", "ok"},
      {"5", "invalid type: integer `5`, expected struct ListComments"},
  });
  // A repeated key is accepted, as the last case shows, while a missing comment or a string in
  // place of the boolean is refused.
  expect_outcomes<ResolveComment>({
      {resolve.c_str(), "ok"},
      {"{}", "missing field `comment`"},
      {R"({"comment": "c", "resolved": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"comment": "c", "comment": "d"})", "ok"},
  });
  expect_outcomes<ReplyComment>({
      {reply_array.c_str(), "ok"},
      {R"({"comment": "c", "text": "t", "activity": null})", "ok"},
      {R"({"comment": "c"})", "missing field `text`"},
      {R"({"comment": "c", "text": "t", "activity": [1]})", "invalid type: integer `1`, expected a string"},
  });
}

// Absent and null members are left out and defaults are not filled in: {"comment": "c"} comes back
// without "resolved". Keys come out in alphabetical order whatever the input order, so scene
// precedes state, and the text " hi " keeps its spaces.
TEST(CommentRecords, ArgumentObjectsKeepOnlyWhatWasGiven) {
  const struct {
    std::string_view tool;
    std::string arguments;
    std::string object;
  } cases[] = {
      {"list_comments", "{}", "{}"},
      {"list_comments", R"({"state": null})", "{}"},
      {"list_comments", R"({"state": "resolved", "scene": )" + kH + "}", R"({"scene":)" + kH + R"(,"state":"resolved"})"},
      {"resolve_comment", R"({"comment": "c", "resolved": false})", R"({"comment":"c","resolved":false})"},
      {"resolve_comment", R"({"comment": "c"})", R"({"comment":"c"})"},
      {"reply_to_comment", R"({"comment": "c", "text": " hi "})", R"({"comment":"c","text":" hi "})"},
      {"reply_to_comment", R"(["c", "t", ["a"]])", R"({"activity":["a"],"comment":"c","text":"t"})"},
  };
  for (const auto& item : cases) {
    // Names the failing case by its arguments, since all cases share one expectation line.
    SCOPED_TRACE(item.arguments);
    EXPECT_EQ(written(item.tool, item.arguments), item.object);
  }
}

TEST(CommentRecords, SchemasEqualTheirGoldenFilesAndCompileStrict) {
  const std::string folder = florn::base_testing::checkout_folder() + "/desktop/mcp/comments/golden/";
  // Only the presence of the variable counts, so even an empty value or 0 turns on rewriting.
  const bool update = std::getenv("FLORN_UPDATE_GOLDEN") != nullptr;
  std::vector<testing::ToolSchema> schemas;
  for (const std::string tool : {"list_comments", "reply_to_comment", "resolve_comment"}) {
    const ToolSpec* spec = find_tool(tool);
    ASSERT_NE(spec, nullptr);
    // The schema has to come from the record's spec; otherwise the golden comparison would say
    // nothing about the specs tested here.
    ASSERT_EQ(spec->source, SchemaSource::Record) << tool;
    const auto schema = input_schema(*spec);
    const std::string text = text_of(*schema);
    const std::string path = folder + tool + ".json";
    // Collected before the update branch, so the ajv check below also runs on schemas that have
    // just been rewritten.
    schemas.push_back({tool, schema});
    if (update) {
      // The closing line feed is for the file only; the comparison strips trailing line feeds from
      // the golden text before matching.
      std::ofstream(path) << text << "\n";
      continue;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no golden file " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    std::string expected = golden.str();
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    EXPECT_EQ(text, expected) << tool;
  }
  // Sample argument objects for ajv to validate against the collected schemas. Each tool has at
  // least one, and list_comments is also tried with no members at all.
  const std::vector<testing::ToolValue> values = {
      {"list_comments", json_of("{}")},
      {"list_comments", json_of(R"({"state": "all", "scene": )" + kH + "}")},
      {"resolve_comment", json_of(R"({"comment": )" + kH + R"(, "resolved": false})")},
      {"reply_to_comment", json_of(R"({"comment": )" + kH + R"(, "text": " hi ", "activity": ["Moved it"]})")},
  };
  const auto check = testing::check_with_ajv(schemas, values);
  ASSERT_TRUE(check) << check.error();
  // One compiled schema for each of the three tools; a tool added to the loop above has to raise
  // this number. Faults are then reported one by one, so a single run shows them all.
  EXPECT_EQ(check->compiled, 3u);
  for (const std::string& fault : check->faults) ADD_FAILURE() << fault;
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::comments
