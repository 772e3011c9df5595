#pragma once
// The parameter records of create_path and combine_paths.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/path_arguments.hpp"
#include "mcp/session_params/stroke_arguments.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::session_params {

// create_path: contours local to the path's own position.
struct CreatePath {
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  std::int64_t index = 0;
  double x = 0;
  double y = 0;
  std::vector<CreatePathSubpathsItem> subpaths;
  std::optional<CreatePathFill> fill;
  std::optional<CreatePathStroke> stroke;
  std::optional<std::string> name;
  static const RecordSpec<CreatePath>& spec();
  bool operator==(const CreatePath&) const = default;
};

// combine_paths: the first node is the operand the others act on.
struct CombinePaths {
  std::vector<Handle> nodes;
  CombinePathsOperation operation = CombinePathsOperation::Union;
  std::optional<std::string> name;
  static const RecordSpec<CombinePaths>& spec();
  bool operator==(const CombinePaths&) const = default;
};

}  // namespace florn::mcp::session_params
