#pragma once
// The differential check of published input schemas: a Node.js generator
// (client/schema_cases.mjs) builds valid values and mutations for each schema
// and gives ajv's verdict on each; every case is then run through our own
// `validate` and `refine`. A case where the two disagree is a mismatch unless
// it falls in a known class of difference, going the known way:
//   - refused here, accepted by ajv: the refinement rules, integers past
//     2^53 - 1, string lengths in UTF-16 units;
//   - accepted here, refused by ajv: patterns other than the handle and
//     asset-id ones, "const" outside a union tag, first-fit unions, object
//     forms without "properties", string lengths in UTF-16 units.
// Record tests reuse it on their own schemas.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/json/value.hpp"

namespace florn::mcp::testing {

struct ToolSchema {
  std::string tool;
  std::shared_ptr<const json::Value> schema;
};

struct DifferentialReport {
  std::size_t cases = 0;
  // How many cases of each tolerated class disagreed.
  std::map<std::string, std::size_t> tolerated;
  // One description per unexplained disagreement.
  std::vector<std::string> mismatches;
  // Set when the generator could not run (node or the npm folder missing).
  std::string failure;
};

// The generator's cases for `schemas`: a JSON array of {"tool", "labels",
// "valid", "value"}, "valid" being ajv's verdict; or the failure text when
// the generator could not run (node or the npm folder missing).
std::expected<json::Value, std::string> generate_cases(const std::vector<ToolSchema>& schemas, std::uint64_t seed,
                                                       int rounds);

struct ToolValue {
  std::string tool;
  json::Value value;
};

struct AjvCheck {
  // How many schemas compiled in strict mode.
  std::size_t compiled = 0;
  // One text per schema that did not compile and per value refused.
  std::vector<std::string> faults;
};

// Compiles every schema with ajv (strict, draft 2020-12) and checks each
// value against its tool's schema; or the failure text when node could not
// run.
std::expected<AjvCheck, std::string> check_with_ajv(const std::vector<ToolSchema>& schemas,
                                                    const std::vector<ToolValue>& values);

// Runs `rounds` valid values per schema (and their mutations) from `seed`.
DifferentialReport run_differential(const std::vector<ToolSchema>& schemas, std::uint64_t seed, int rounds);

}  // namespace florn::mcp::testing
