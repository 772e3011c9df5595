#pragma once
// The capability report: the engine's fixed vocabularies (node kinds,
// paints, blend modes, typography and layout words, formats, prototype
// words, diagnostic reasons, node properties) and the hard limits the rest
// of the system enforces. The same for every document. Start with `report`.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace florn::renderer::capabilities {

struct CapabilityReport {
  using Words = std::vector<std::string>;

  Words node_kinds;
  Words paint_kinds;
  Words gradient_kinds;
  Words image_fits;
  Words effect_kinds;
  Words blend_modes;
  Words font_weights;
  Words font_styles;
  Words text_aligns;
  Words text_vertical_aligns;
  Words text_resize_modes;
  Words text_truncation_modes;
  Words sizing_modes;
  Words layout_directions;
  Words primary_alignments;
  Words cross_alignments;
  Words constraint_anchors;
  Words layout_positions;
  Words capture_surface_kinds;
  Words alignments;
  Words distributions;
  Words z_orders;
  Words override_keys;
  Words style_kinds;
  Words stroke_alignments;
  Words export_formats;
  Words import_formats;
  Words stroke_caps;
  Words stroke_joins;
  Words prototype_triggers;
  Words pointer_phases;
  Words prototype_actions;
  Words transition_easings;
  Words frame_scroll_axes;
  Words path_handles;
  Words path_operations;
  Words diagnostic_reasons;
  Words properties;
  Words line_height_modes;
  Words theme_choices;
  // (name, value) in their stated order.
  std::vector<std::pair<std::string, std::uint64_t>> limits;

  friend bool operator==(const CapabilityReport&, const CapabilityReport&) = default;
};

// A new report; takes no input.
[[nodiscard]] CapabilityReport report();

}  // namespace florn::renderer::capabilities
