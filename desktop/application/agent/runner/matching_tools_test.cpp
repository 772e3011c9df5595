/*
 * Checks the tool search against one fixed list that mixes upper case, Greek, German and Turkish
 * letters, and then the lower-casing on its own. The queries are written in lower case because
 * `matching_tools` does not lower them. Search results are compared as lists of names, which tests
 * order and omissions together.
 */
#include "application/agent/runner/matching_tools.hpp"

#include <gtest/gtest.h>

namespace florn::application::agent::runner {
namespace FLORN_UNIT {

// Leaves the two budgets alone, so that they keep the defaults which `CopiesEveryMemberOfAMatch`
// expects.
ToolDescriptor tool(std::string name, std::string description, bool core = false) {
  ToolDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.description = std::move(description);
  descriptor.core = core;
  descriptor.kind = ToolKind::Edit;
  descriptor.requires_approval = true;
  descriptor.schema = json::Value::object({{"type", json::Value::string("object")}});
  return descriptor;
}

std::vector<std::string> names(const std::vector<ToolDescriptor>& tools) {
  std::vector<std::string> out;
  for (const ToolDescriptor& t : tools) out.push_back(t.name);
  return out;
}

const std::vector<ToolDescriptor> kTools = {
    tool("align_nodes", "Align nodes to an edge"),
    tool("create_frame", "Make a FRAME in the scene", true),
    tool("export_html", "Write the frame as a static page"),
    tool("get_path", "Read a path's segments; frame paths too"),
    tool("ΟΔΟΣ", "Ärger mit Unicode"),
    tool("İstanbul", "a city"),
    tool("set_text", "change text spans"),
};

// "create_frame" finds nothing because that tool is core, and "frame" reaches its two matches
// through their descriptions. "set text" fails since the query is one substring and the name has
// an underscore.
TEST(MatchingTools, QueriesFindNonCoreToolsInListOrder) {
  const struct {
    std::string_view query;
    std::vector<std::string> names;
  } cases[] = {
      {"", {"align_nodes", "export_html", "get_path", "ΟΔΟΣ", "İstanbul", "set_text"}},
      {"create_frame", {}},
      {"frame", {"export_html", "get_path"}},
      {"path", {"get_path"}},
      {"edge", {"align_nodes"}},
      {"ärger", {"ΟΔΟΣ"}},
      {"i", {"align_nodes", "export_html", "ΟΔΟΣ", "İstanbul"}},
      {"stanb", {"İstanbul"}},
      // The name ends in a final sigma, which the ordinary small sigma
      // does not match.
      {"\u03bf\u03b4\u03bf\u03c2", {"ΟΔΟΣ"}},
      {"\u03bf\u03b4\u03bf\u03c3", {}},
      {"text spans", {"set_text"}},
      {"set text", {}},
      {"nothing at all", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(names(matching_tools(kTools, c.query)), c.names);
  }
}

// "export" occurs only in the third entry's name, hence the comparison with index 2.
TEST(MatchingTools, CopiesEveryMemberOfAMatch) {
  const auto found = matching_tools(kTools, "export");
  ASSERT_EQ(found.size(), 1U);
  EXPECT_EQ(found[0], kTools[2]);
  EXPECT_EQ(found[0].text_budget_bytes, 32768U);
  EXPECT_EQ(found[0].image_budget_pixels, 2073600U);
}

// Sigma depends on its place: the final form at the end of a word, even before a space, but the
// ordinary one when it stands alone or a letter follows.
TEST(LowerCaseText, UsesTheFullLanguageIndependentMapping) {
  EXPECT_EQ(lower_case_text("ΟΔΟΣ"), "\u03bf\u03b4\u03bf\u03c2");
  EXPECT_EQ(lower_case_text("Σ"), "\u03c3");
  EXPECT_EQ(lower_case_text("ΣΑ"), "\u03c3\u03b1");
  EXPECT_EQ(lower_case_text("ΟΔΟΣ ΚΑΙ"), "\u03bf\u03b4\u03bf\u03c2 \u03ba\u03b1\u03b9");
  EXPECT_EQ(lower_case_text("İ"), "i\u0307");
  EXPECT_EQ(lower_case_text("I"), "i");
  EXPECT_EQ(lower_case_text("Ärger_42 中"), "ärger_42 中");
  EXPECT_EQ(lower_case_text(""), "");
}

}  // namespace
}  // namespace florn::application::agent::runner
