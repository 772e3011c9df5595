#pragma once
// The parameter records of the raster export and import tools: export_png
// renders a scene or node to an exact pixel size, export_node publishes a
// node through one of its export settings, import_png inserts an image
// node.

#include <cstdint>
#include <optional>
#include <string>

#include "mcp/session_params/project_records.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::session_params {

// export_png.
struct ExportPng {
  ExportPngTarget target;
  std::int64_t width = 0;
  std::int64_t height = 0;
  ExportPngBackground background;
  std::string root;
  std::string path;
  std::optional<bool> overwrite;
  static const RecordSpec<ExportPng>& spec();
  bool operator==(const ExportPng&) const = default;
};

// export_node: through the node's setting `setting`, or an explicit format.
struct ExportNode {
  Handle scene;
  Handle node;
  std::optional<std::int64_t> setting;
  std::optional<ExportNodeFormat> format;
  std::optional<ExportNodeBackground> background;
  std::string root;
  std::string path;
  std::optional<bool> overwrite;
  static const RecordSpec<ExportNode>& spec();
  bool operator==(const ExportNode&) const = default;
};

// import_png.
struct ImportPng {
  std::string root;
  std::string relative;
  std::optional<ImportPngParent> parent;
  std::int64_t index = 0;
  double x = 0;
  double y = 0;
  std::optional<std::string> name;
  static const RecordSpec<ImportPng>& spec();
  bool operator==(const ImportPng&) const = default;
};

}  // namespace florn::mcp::session_params
