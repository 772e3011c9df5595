/*
 * Condenses the selection's entries into one record of name, kind word, box, rotation and count. A
 * lone entry is described from its own hit or bounds, so a turned node keeps its own width and
 * height; several entries share the upright box around them. The scene is used just to look up the
 * nodes' names and kinds. Nothing is stored between calls, and an empty result means there is
 * nothing to describe.
 */
#include "editor/input/selection_summary.hpp"

#include <cmath>
#include <string>

#include "base/text/format.hpp"

namespace florn::renderer::window {

namespace {

constexpr float kSummaryDegreesPerRadian = 57.29578F;
constexpr float kSummarySameRotation = 0.001F;

// The transform takes the x axis to (a, b), so the angle of that vector is the rotation: a = 0, b
// = 1 gives 90. Results lie within -180 to 180 degrees. An entry that isn't flat counts as 0.
float summary_rotation_of(const SelectionEntry& entry) {
  const auto* flat = std::get_if<SelectionEntry::Flat>(&entry.value);
  if (flat == nullptr) return 0.0F;
  return std::atan2(flat->hit.transform.b, flat->hit.transform.a) * kSummaryDegreesPerRadian;
}

}  // namespace

std::optional<protocol::Selection> selection_summary(const domain::Scene& scene,
                                                     const std::vector<SelectionEntry>& entries) {
  if (entries.empty()) return std::nullopt;
  protocol::Selection summary;
  if (entries.size() == 1) {
    const SelectionEntry& entry = entries.front();
    const domain::Node* node = scene.node(entry.node());
    if (node == nullptr) return std::nullopt;
    summary.name = node->name;
    summary.kind = std::string(node->data.kind_name());
    summary.count = 1;
    if (const auto* flat = std::get_if<SelectionEntry::Flat>(&entry.value)) {
      const base::Affine2& t = flat->hit.transform;
      const hit::LocalBounds& b = flat->hit.bounds;
      // The bounds' own corner carried into the scene. For a turned node this is where that corner
      // lands, not the top left of an upright box around it.
      const base::Vec2 origin = t.transform_point({b.x, b.y});
      summary.x = origin.x;
      summary.y = origin.y;
      // The length of (a, b) is the scale across and that of (c, d) the scale down, so rotation
      // alone leaves the size unchanged: a = 2, b = 0 makes a width of 100 into 200.
      summary.width = b.width * std::sqrt(t.a * t.a + t.b * t.b);
      summary.height = b.height * std::sqrt(t.c * t.c + t.d * t.d);
      summary.rotation = summary_rotation_of(entry);
    } else {
      const auto& spatial = std::get<SelectionEntry::Spatial>(entry.value);
      // The box is taken in x and y; the depth is left out, and the rotation keeps the record's
      // default.
      summary.x = spatial.bounds.min.x;
      summary.y = spatial.bounds.min.y;
      summary.width = spatial.bounds.max.x - spatial.bounds.min.x;
      summary.height = spatial.bounds.max.y - spatial.bounds.min.y;
    }
    return summary;
  }
  const std::optional<domain::Bounds> box = union_bounds_of(entries);
  if (!box) return std::nullopt;
  summary.name = fmt::format("{} selected", entries.size());
  summary.count = entries.size();
  summary.x = box->min_x;
  summary.y = box->min_y;
  summary.width = box->max_x - box->min_x;
  summary.height = box->max_y - box->min_y;
  std::optional<std::string> kind;
  // The first node found sets the word and the first different one settles it: frame, frame, text
  // ends as "mixed". Entries whose node is gone are passed over here, though they are still in the
  // count.
  for (const SelectionEntry& entry : entries) {
    const domain::Node* node = scene.node(entry.node());
    if (node == nullptr) continue;
    const std::string word(node->data.kind_name());
    if (!kind) {
      kind = word;
    } else if (*kind != word) {
      kind = "mixed";
      break;
    }
  }
  summary.kind = kind.value_or(std::string());
  const float first = summary_rotation_of(entries.front());
  bool same = true;
  // Each entry is compared with the first, not with its neighbour, so small steps can't add up: 0,
  // 0.0008 and 0.0016 degrees do not count as the same.
  for (std::size_t i = 1; i < entries.size() && same; ++i) same = std::abs(summary_rotation_of(entries[i]) - first) < kSummarySameRotation;
  summary.rotation = same ? first : 0.0F;
  return summary;
}

}  // namespace florn::renderer::window
