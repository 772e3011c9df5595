#pragma once
// `HtmlWriter`: the state of one HTML export — the style sheet being built,
// warnings, heading sizes, the borrowed document, measure and assets, the
// files added, the class names and style variables handed out, and the
// definition counter shared by SVG paint definitions and mask clips — and
// the small text operations every part of the exporter uses.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "application/html/html_error.hpp"
#include "application/html/html_export.hpp"
#include "base/error/error.hpp"
#include "base/math/affine2.hpp"
#include "domain/layout/resolved.hpp"
#include "domain/paint/paint.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene.hpp"

namespace florn::application::html::internal {

inline constexpr std::size_t kMaxDepth = 128;

struct HtmlWriter {
  std::string css;
  std::vector<std::string> warnings;
  std::vector<float> heading_sizes;
  const domain::Document& document;
  domain::layout::Measure& measure;
  const LoadedAssets& assets;
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::set<std::string> class_names;
  std::map<domain::StyleId, std::string> style_variables;
  std::uint64_t definitions = 0;
  // Mesh paints already rasterised, with their file: an identical mesh is
  // neither rasterised nor encoded again.
  std::vector<std::pair<domain::Paint, std::string>> mesh_files;
};

[[nodiscard]] inline HtmlError failed(std::string text) { return HtmlError::Failed{std::move(text)}; }

// The shortest f32 text that reads back as the value, never an exponent;
// either zero is "0".
[[nodiscard]] std::string css_number(float value);
// css_number followed by "px".
[[nodiscard]] std::string css_length(float value);
[[nodiscard]] std::string html_escape(std::string_view text);
[[nodiscard]] std::string css_string(std::string_view text);
[[nodiscard]] std::string css_identifier(std::string_view name);
[[nodiscard]] std::string unique_class(HtmlWriter& writer, std::string_view name);
void add_warning(HtmlWriter& writer, const domain::Node& node, std::string_view message);
[[nodiscard]] std::string css_color(const domain::Rgba& color);
[[nodiscard]] base::Result<std::string, HtmlError> image_asset_path(HtmlWriter& writer, const domain::AssetId& asset);
// "matrix(a, b, c, d, e, f)".
[[nodiscard]] std::string css_matrix(const base::Affine2& m);

// The scene of that id among the document's scenes, or null.
[[nodiscard]] const domain::Scene* find_scene(const domain::Document& document, const domain::SceneId& id);

// The colour of a paint list whose enabled paints are exactly one solid
// paint; none otherwise.
[[nodiscard]] std::optional<domain::Rgba> single_enabled_solid(const std::vector<domain::Paint>& paints);

// Hidden, a mask, or a note (a note node or an unknown node of kind "note").
[[nodiscard]] bool is_skipped(const domain::Node& node);
[[nodiscard]] bool is_note(const domain::Node& node);

// The mask a node lies under, in the parent's coordinates.
struct MaskClip {
  const domain::Node* mask = nullptr;
  base::Affine2 placement;
};

enum class ParentLayout { None, Flex, FlexWrap };

struct NodeContext {
  const domain::Scene& scene;
  const domain::layout::Resolved& resolved;
  domain::LayoutDirection parent_direction = domain::LayoutDirection::Horizontal;
  ParentLayout parent_layout = ParentLayout::None;
  bool is_root = false;
  std::size_t depth = 0;
  std::optional<MaskClip> mask;
};

[[nodiscard]] base::Result<std::string, HtmlError> write_node(HtmlWriter& writer, const NodeContext& context,
                                                              const domain::NodeId& id);
[[nodiscard]] bool fill_siblings_limited(const domain::Scene& scene, bool horizontal,
                                         const std::vector<domain::NodeId>& children);

[[nodiscard]] base::Result<void, HtmlError> node_style_css(HtmlWriter& writer, const domain::Node& node,
                                                           std::string& rule, float width, float height);
[[nodiscard]] base::Result<std::string, HtmlError> paint_css(HtmlWriter& writer, const domain::Paint& paint);

struct ViewBox {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
};
[[nodiscard]] base::Result<std::string, HtmlError> path_svg(HtmlWriter& writer, const domain::Node& node,
                                                            const domain::Path& path, const ViewBox& box);
[[nodiscard]] base::Result<std::string, HtmlError> svg_paint(HtmlWriter& writer, const domain::Paint& paint,
                                                             std::string& defs, const ViewBox& box);
[[nodiscard]] std::string path_data(const std::vector<domain::Subpath>& subpaths);
[[nodiscard]] std::string mask_clip_geometry(const domain::Scene& scene, const domain::layout::Resolved& resolved,
                                             const domain::Node& mask, const base::Affine2& placement);

}  // namespace florn::application::html::internal
