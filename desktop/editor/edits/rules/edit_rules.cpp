/*
 * Answers questions about nodes, their order and path requests, and leaves the scene as it was.
 * Nodes and scenes are only read, and lists are copied or taken by value before they are changed.
 * The range helpers build on each other, from a number to a point to a whole segment, and
 * path_request_in_bounds runs them over the request. The two selection checks say yes to an empty
 * selection, because all_of over nothing is true, so a caller that needs at least one node must
 * test for it.
 */
#include "editor/edits/rules/edit_rules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "editor/documents/edit_texts.hpp"

namespace florn::renderer::window::rules {

namespace {

// Exclusive: coordinate() compares with <, so 999999 passes and 1000000 does not.
constexpr float kCoordinateLimit = 1000000.0F;
constexpr float kSmallestSide = 1.1920929e-7F;

bool coordinate(float value) { return std::isfinite(value) && std::fabs(value) < kCoordinateLimit; }
bool point_in_range(base::Vec2 p) { return coordinate(p.x) && coordinate(p.y); }

// The branch is picked at compile time by the members a segment kind has: control2 marks two
// control points, control marks one, and the rest have just an end point. Control points count
// because a curve stays within the hull of its points. The start point is not here; the caller
// checks it on the subpath.
bool segment_in_range(const domain::Segment& segment) {
  return std::visit(
      [](const auto& s) {
        if constexpr (requires { s.control2; }) {
          return point_in_range(s.control1) && point_in_range(s.control2) && point_in_range(s.to);
        } else if constexpr (requires { s.control; }) {
          return point_in_range(s.control) && point_in_range(s.to);
        } else {
          return point_in_range(s.to);
        }
      },
      segment.kind);
}

// Every mode but Hug reads as "fill", so callers rule out Fixed first.
std::string_view sizing_word(domain::SizingMode mode) { return mode == domain::SizingMode::Hug ? "hug" : "fill"; }

}  // namespace

std::optional<std::string> layout_size_refusal(const domain::NodeId& id, const domain::Node& node) {
  // fmt::runtime skips the compile-time check of this text, so its three placeholders must keep
  // matching the id, the axis and the sizing word.
  constexpr std::string_view kText = "node {}'s {} is {} and comes from the layout; set it to fixed sizing first";
  if (node.sizing.width.mode != domain::SizingMode::Fixed) {
    return fmt::format(fmt::runtime(kText), id, "width", sizing_word(node.sizing.width.mode));
  }
  if (node.sizing.height.mode != domain::SizingMode::Fixed) {
    return fmt::format(fmt::runtime(kText), id, "height", sizing_word(node.sizing.height.mode));
  }
  return std::nullopt;
}

std::vector<domain::NodeId> grouping_order(const domain::Scene& scene, std::span<const domain::NodeId> nodes) {
  std::vector<domain::NodeId> sorted(nodes.begin(), nodes.end());
  if (sorted.empty()) return sorted;
  const domain::Node* first = scene.node(sorted.front());
  const domain::NodeId parent_id = first != nullptr ? first->parent.value_or(scene.root()) : scene.root();
  const domain::Node* parent = scene.node(parent_id);
  // Each node's place under the parent, found once: the sort compares
  // places many times over.
  std::unordered_map<domain::NodeId, std::size_t> places;
  if (parent != nullptr) {
    places.reserve(parent->children.size());
    for (std::size_t i = 0; i < parent->children.size(); ++i) places.try_emplace(parent->children[i], i);
  }
  std::vector<std::pair<std::size_t, domain::NodeId>> ranked;
  ranked.reserve(sorted.size());
  for (const domain::NodeId& id : sorted) {
    const auto found = places.find(id);
    // A node that is not under this parent gets the largest rank. With children a, b, c and nodes
    // c, x, a the ranks are 2, max, 0, which gives a, c, x.
    ranked.emplace_back(found != places.end() ? found->second : std::numeric_limits<std::size_t>::max(), id);
  }
  // Has to be stable: the strangers all share one rank, and stability is what keeps them in the
  // order given.
  std::ranges::stable_sort(ranked, {}, [](const auto& entry) { return entry.first; });
  for (std::size_t i = 0; i < ranked.size(); ++i) sorted[i] = ranked[i].second;
  return sorted;
}

bool path_request_in_bounds(std::span<const domain::Subpath> subpaths, float x, float y, std::string_view name) {
  if (subpaths.empty() || subpaths.size() > edit_texts::kMaxContours) return false;
  std::size_t segments = 0;
  for (const domain::Subpath& subpath : subpaths) {
    if (subpath.segments.empty() || !point_in_range(subpath.start)) return false;
    // Saturating, so an absurd count cannot wrap back under the limit.
    segments = std::min(segments + subpath.segments.size(), edit_texts::kMaxSegments + 1);
    if (!std::ranges::all_of(subpath.segments, segment_in_range)) return false;
  }
  return segments <= edit_texts::kMaxSegments && coordinate(x) && coordinate(y) &&
         base::char_count(name) <= edit_texts::kMaxNameChars;
}

bool corner_radius_supported(std::span<const domain::Node* const> nodes) {
  return std::ranges::all_of(nodes, [](const domain::Node* node) {
    return node != nullptr && (node->data.get_if<domain::Frame>() != nullptr ||
                               node->data.get_if<domain::Image>() != nullptr ||
                               node->data.get_if<domain::SceneInstance>() != nullptr);
  });
}

bool proportional_resizing_supported(std::span<const domain::Node* const> nodes) {
  return std::ranges::all_of(nodes, [](const domain::Node* node) {
    if (node == nullptr) return false;
    const std::optional<base::Vec2> size = node->data.stored_size();
    if (!size || !(std::min(size->x, size->y) > kSmallestSide)) return false;
    return node->sizing.width.mode == domain::SizingMode::Fixed &&
           node->sizing.height.mode == domain::SizingMode::Fixed;
  });
}

std::optional<std::vector<float>> resized_dashes(std::vector<float> dashes, std::uint64_t count) {
  // Tested before the cast and the resize, so a huge count is turned away without allocating. A
  // count of 0 passes and gives an empty list, which is not the same as nullopt.
  if (count > kMostDashes) return std::nullopt;
  dashes.resize(static_cast<std::size_t>(count), 1.0F);
  return dashes;
}

}  // namespace florn::renderer::window::rules
