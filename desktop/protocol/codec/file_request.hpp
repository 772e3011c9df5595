#pragma once
// The requests that read or write files beneath an approved project root:
// image imports, outside-tool document imports, and PNG and node exports.
// Every file is named by a root and a path relative to it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "application/documents/project_root_id.hpp"
#include "application/exports/export_locator.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

using RootId = application::documents::ProjectRootId;

// "importpng" and "importsvg".
struct ImageImport {
  RootId root = *RootId::from_value(1);
  std::string path;  // not empty
  std::optional<domain::NodeId> parent;
  std::uint64_t index = 0;
  float x = 0, y = 0;
  std::string name;  // at most 256 characters; read back as "Image" when empty
  bool operator==(const ImageImport&) const = default;
};

struct ZqvImport {
  bool discard = false;
  RootId root = *RootId::from_value(1);
  std::string path;  // see is_valid_zqv_path
  bool operator==(const ZqvImport&) const = default;
};

// An HTML export of a frame into a folder below a root.
struct HtmlExport {
  domain::NodeId node;
  RootId root = *RootId::from_value(1);
  std::string path;  // a portable relative folder path
  bool operator==(const HtmlExport&) const = default;
};

struct PngExportTarget {
  struct Scene {
    domain::SceneId scene;
    bool operator==(const Scene&) const = default;
  };
  struct Node {
    domain::SceneId scene;
    domain::NodeId node;
    bool operator==(const Node&) const = default;
  };
  std::variant<Scene, Node> value;
  bool operator==(const PngExportTarget&) const = default;
};

struct ExportBackground {
  struct Transparent {
    bool operator==(const Transparent&) const = default;
  };
  struct Solid {
    float red = 0, green = 0, blue = 0;
    bool operator==(const Solid&) const = default;
  };
  std::variant<Transparent, Solid> value;
  bool operator==(const ExportBackground&) const = default;
};

struct PngExport {
  PngExportTarget target;
  std::uint32_t width = 1, height = 1;  // 1 to 8192 each
  ExportBackground background;
  bool overwrite = false;
  application::exports::ExportLocator destination{*RootId::from_value(1), {}};
  bool operator==(const PngExport&) const = default;
};

struct NodeExport {
  domain::SceneId scene;
  domain::NodeId node;
  std::uint64_t setting = 0;  // 0 to 7
  ExportBackground background;
  bool overwrite = false;
  std::optional<domain::ExportFormat> format;
  application::exports::ExportLocator destination{*RootId::from_value(1), {}};
  bool operator==(const NodeExport&) const = default;
};

// Reads the "importpng" line; writes it back ("importsvg" lines swap the
// verb before and after).
std::optional<ImageImport> decode_image_import(std::string_view line);
std::string encode_image_import(const ImageImport& import);

// The rest of the line after the verb and its US.
std::optional<ZqvImport> decode_zqv_import(std::string_view rest);
std::string encode_zqv_import(const ZqvImport& import);
std::optional<HtmlExport> decode_html_export(std::string_view rest);
std::string encode_html_export(const HtmlExport& request);
std::optional<PngExport> decode_png_export(std::string_view rest);
std::string encode_png_export(const PngExport& request);
std::optional<NodeExport> decode_node_export(std::string_view rest);
std::string encode_node_export(const NodeExport& request);

// Four fields: kind word and three channels, empty for "transparent".
std::optional<ExportBackground> decode_export_background(FieldIter& fields);
// Kind word, red, green, blue as written.
std::array<std::string, 4> encode_export_background(const ExportBackground& background);

// 4 to 4096 bytes ending in ".zqv", without NUL or ":", whose components
// (split at "/" and "\") are never empty, "." or "..".
bool is_valid_zqv_path(std::string_view path);

}  // namespace florn::protocol
