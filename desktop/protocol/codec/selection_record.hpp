#pragma once
// `Selection`: what the inspector shows for a selection of one or more
// nodes, as the "sel" event carries it: the selection as a whole (name,
// kind, count, box, opacity, radii, flags, blend mode), then the inspector
// property block.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "domain/paint/blend_mode.hpp"
#include "protocol/codec/inspector_properties.hpp"
#include "protocol/wire/fields.hpp"

namespace florn::protocol {

using InspectorSelection = InspectorProperties;

struct Selection {
  std::string name;
  // A kind word, written as it stands.
  std::string kind;
  // At least 1 in a readable event.
  std::uint64_t count = 1;
  // Written with two decimals.
  float x = 0, y = 0, width = 0, height = 0, rotation = 0;
  std::optional<float> opacity;
  std::optional<std::array<float, 4>> corner_radius;
  // Absent where the selected nodes differ or the property does not apply.
  std::optional<bool> visible, locked, clips_content;
  // Modes that do not travel are written "normal".
  std::optional<domain::BlendMode> blend_mode;
  InspectorSelection inspector;
  bool operator==(const Selection&) const = default;
};

// Appends US and every field of the record.
void append_selection(std::string& out, const Selection& selection);
// Reads the record from the fields after the verb; nothing may follow it.
std::optional<Selection> decode_selection(FieldIter& fields);

}  // namespace florn::protocol
