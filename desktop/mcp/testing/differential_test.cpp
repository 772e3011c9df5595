// The published schemas against ajv: every schema produced so far and the
// sample records that take every published form.

#include "mcp/testing/differential.hpp"

#include <gtest/gtest.h>

#include "mcp/lib/tool_table.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/testing/schema_samples.hpp"

namespace florn::mcp::testing {
namespace FLORN_UNIT {

std::vector<ToolSchema> produced_schemas() {
  // These five records are listed by hand. The samples and the tools of two groups from the tool
  // table are added below.
  std::vector<ToolSchema> schemas = {
      {"get_state", params::input_schema_for<params::Empty>()},
      {"get_nodes", params::input_schema_for<params::Nodes>()},
      {"select_nodes", params::input_schema_for<params::Select>()},
      {"activate_scene", params::input_schema_for<params::Activate>()},
      {"screenshot", params::input_schema_for<params::Screenshot>()},
  };
  for (SampleSchema& sample : sample_schemas()) schemas.push_back({sample.tool, std::move(sample.schema)});
  for (const ToolSpec& tool : tool_table()) {
    // Tools of other groups do not enter the comparison.
    if (tool.group == ToolGroup::Nodes || tool.group == ToolGroup::Assets) {
      schemas.push_back({std::string(tool.name), input_schema(tool)});
    }
  }
  return schemas;
}

TEST(Differential, NodeAndAssetSchemasCompileInStrictMode) {
  std::vector<ToolSchema> schemas;
  for (const ToolSpec& tool : tool_table()) {
    if (tool.group == ToolGroup::Nodes || tool.group == ToolGroup::Assets) {
      schemas.push_back({std::string(tool.name), input_schema(tool)});
    }
  }
  // With no values to check, each fault is a schema that failed to compile.
  const auto check = check_with_ajv(schemas, {});
  ASSERT_TRUE(check.has_value()) << check.error();
  // An exact count, so adding or removing a tool in either group means changing it.
  EXPECT_EQ(check->compiled, 64u);
  for (const std::string& fault : check->faults) ADD_FAILURE() << fault;
}

TEST(Differential, ValidationAndRefinementAgreeWithAjvOutsideTheKnownClasses) {
  // The seed is constant, so each run asks the generator for the same cases.
  const DifferentialReport report = run_differential(produced_schemas(), 20260917, 12);
  ASSERT_TRUE(report.failure.empty()) << report.failure;
  // Keeps the test from passing on a nearly empty case list, which would have no mismatches to
  // show.
  EXPECT_GT(report.cases, 1000u);
  // Tolerated disagreements are printed for the reader and do not fail the test. Only the
  // mismatches below do.
  for (const auto& [label, count] : report.tolerated) std::printf("tolerated %s: %zu\n", label.c_str(), count);
  for (const std::string& mismatch : report.mismatches) ADD_FAILURE() << mismatch;
}

}  // namespace
}  // namespace florn::mcp::testing
