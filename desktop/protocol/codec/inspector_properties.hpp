#pragma once
// The property block of the inspector selection event: which properties
// the selection supports, one field per entry of the all-properties list
// (the value with its US written as commas, or an em dash when mixed), four
// optional numbers, the per-node paint, stroke and effect lists and the
// export view of the node the inspector shows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/paint/effect.hpp"
#include "domain/scene/export_settings.hpp"
#include "protocol/codec/property.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/paint_text.hpp"

namespace florn::protocol {

// The export settings of the shown node, the approved destinations and one
// more text. Unescaped, its block is US-separated: view, setting count (at
// most 8), format, scale and suffix per setting, destination count, the
// destinations, the trailing text.
struct ExportView {
  std::uint64_t view = 0;
  std::vector<domain::ExportSetting> settings;
  std::vector<std::string> destinations;
  std::string trailing;

  static std::optional<ExportView> decode(std::string_view block);
  std::string encode() const;
  bool operator==(const ExportView&) const = default;
};

struct InspectorProperties {
  // Each with its named-alone value.
  std::vector<Property> supported;
  // One for every property with a single value, in all-properties order.
  std::vector<Property> values;
  std::array<std::optional<float>, 4> numbers;
  std::optional<std::vector<PaintList>> paints;
  std::optional<std::vector<StrokeList>> strokes;
  std::optional<std::vector<std::vector<domain::Effect>>> effects;
  std::optional<ExportView> export_view;

  bool operator==(const InspectorProperties&) const = default;
};

// The em dash that marks a mixed value.
inline constexpr std::string_view kMixedMarker = "\xE2\x80\x94";

// Reads the block's fields from `fields`, positioned at the supported
// field; the caller checks what follows. Nothing when any part fails.
std::optional<InspectorProperties> decode_inspector_properties(FieldIter& fields);
// Appends US and each field of the block. A value in `values` whose property
// is not in the all-properties list is left out.
void encode_inspector_properties(std::string& line, const InspectorProperties& block);

// Empty: absent (the outer optional holds); a finite float; else failure.
std::optional<std::optional<float>> next_optional_number(FieldIter& fields);

}  // namespace florn::protocol
