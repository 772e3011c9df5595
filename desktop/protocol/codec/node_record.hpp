#pragma once
// The node record and the path record that node events carry: everything a
// client is told about one node (identity, box, paints, layout, text, style
// and override references, export settings, the resolved appearance and the
// scroll settings), in a fixed field order with an optional tail that the
// writer shortens to the last field differing from its default.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/geometry/shape.hpp"
#include "domain/geometry/subpath.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text.hpp"

namespace florn::protocol {

// Limits of the lists a node record carries.
inline constexpr std::uint64_t kMaxRecordSpans = 256;
inline constexpr std::uint64_t kMaxRecordStyles = 5;
inline constexpr std::uint64_t kMaxRecordOverrides = 1024;
inline constexpr std::uint64_t kMaxRecordExports = 8;

struct StyleRef {
  domain::StyleKind kind = domain::StyleKind::Color;
  domain::StyleId style{};
  // The style it names is no longer in the library.
  bool dangling = false;
  bool operator==(const StyleRef&) const = default;
};

struct OverrideRef {
  domain::OverridePath path{};
  domain::OverrideKey key = domain::OverrideKey::Text;
  domain::OverrideValue value{};
  bool dangling = false;
  bool operator==(const OverrideRef&) const = default;
};

// The node as it looks after styles and overrides.
struct ResolvedAppearance {
  std::optional<std::vector<domain::Paint>> fill{};
  std::optional<std::vector<domain::Stroke>> strokes{};
  float opacity = 1;
  bool visible = true;
  std::optional<std::array<float, 4>> corner_radius{};
  std::vector<domain::Effect> effects{};
  std::string text{};
  std::vector<domain::TextSpan> text_spans{};
  bool operator==(const ResolvedAppearance&) const = default;
};

struct NodeView {
  std::optional<domain::NoteKind> note_kind{};
  bool mask = false;
  std::optional<domain::NodeId> masked_by{};
  std::optional<domain::Shape> shape{};
  domain::NodeId handle{};
  std::optional<domain::NodeId> parent{};
  // The kind word ("frame", "path", "note", "image", "scene instance", …).
  std::string kind{};
  std::uint8_t depth = 0;
  float x = 0, y = 0, width = 0, height = 0;
  std::optional<std::vector<domain::Paint>> fill{};
  bool stroke_supported = false;
  std::vector<domain::Stroke> strokes{};
  float opacity = 1;
  std::vector<domain::Effect> effects{};
  domain::BlendMode blend_mode = domain::BlendMode::Normal;
  // Top-left, top-right, bottom-right, bottom-left.
  std::optional<std::array<float, 4>> corner_radius{};
  std::optional<bool> clips_content{};
  std::optional<domain::ScrollAxis> scroll{};
  domain::ScrollPosition scroll_position{};
  std::optional<domain::FrameScrollBehaviour> scroll_behaviour{};
  float rotation_degrees = 0;
  float scale_x = 1, scale_y = 1;
  bool visible = true, locked = false;
  std::optional<domain::SceneId> instance_scene{};
  std::string text{};
  std::string name{};
  std::optional<domain::AssetId> image_asset{};
  std::optional<std::string> image_source_name{};
  std::optional<domain::TextBlock> text_block{};
  domain::Sizing sizing{};
  domain::Constraints constraints{};
  domain::LayoutPosition layout_position = domain::LayoutPosition::Auto;
  std::optional<domain::AutoLayout> auto_layout{};
  float resolved_x = 0, resolved_y = 0, resolved_width = 0, resolved_height = 0;
  bool placed = false;
  // Each span may name a colour style.
  std::vector<domain::TextSpan> text_spans{};
  std::vector<StyleRef> styles{};
  std::vector<OverrideRef> overrides{};
  std::vector<domain::ExportSetting> exports{};
  std::optional<ResolvedAppearance> resolved_appearance{};

  bool operator==(const NodeView&) const = default;
};

// Min x, min y, max x, max y.
using LocalBounds = std::array<float, 4>;

struct PathView {
  NodeView node{};
  std::vector<domain::Subpath> subpaths{};
  std::optional<LocalBounds> local_bounds{};
  bool operator==(const PathView&) const = default;
};

// The record's fields joined by US, without a leading separator.
std::string encode_node_view(const NodeView& view);
// Appends the record to `out`.
void append_node_view(std::string& out, const NodeView& view);
// Nothing for any text that breaks a rule of the record.
std::optional<NodeView> decode_node_view(std::string_view text);

// "1" and the bounds or "0", the subpaths, then the node record.
std::string encode_path_view(const PathView& view);
std::optional<PathView> decode_path_view(std::string_view text);

// "-" is absent; otherwise exactly four finite, non-negative radii below
// 16777216 joined by ",". The outer optional is the verdict.
std::optional<std::optional<std::array<float, 4>>> decode_corner_radii(std::string_view text);
// "-" or the four radii joined by ",".
std::string encode_corner_radii(const std::optional<std::array<float, 4>>& radii);
// A finite rotation of magnitude at most 180.
std::optional<float> parse_rotation_degrees(std::string_view text);
// Sets each span's colour style from one entry per span ("-" for none); the
// empty text only over no spans. False on any refusal.
bool decode_span_color_styles(std::string_view text, std::vector<domain::TextSpan>& spans);

}  // namespace florn::protocol
