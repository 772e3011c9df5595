#pragma once
// `ToolDescriptor`: one tool as the design agent sees it. Core tools are
// offered to the model with every request; the others are found through the
// agent's tool query (runner/matching_tools.hpp).

#include <cstdint>
#include <span>
#include <string>

#include "base/json/value.hpp"

namespace florn::json {
class Writer;
}

namespace florn::application::agent {

enum class ToolKind { Read, Edit };

struct ToolDescriptor {
  static constexpr std::uint64_t default_text_budget_bytes = 32768;
  static constexpr std::uint64_t default_image_budget_pixels = 2073600;

  std::string name;
  std::string description;
  json::Value schema;  // the input schema
  ToolKind kind = ToolKind::Read;
  bool core = false;
  bool requires_approval = false;
  std::uint64_t text_budget_bytes = default_text_budget_bytes;
  std::uint64_t image_budget_pixels = default_image_budget_pixels;

  bool operator==(const ToolDescriptor&) const = default;
};

// The descriptor JSON form: a compact object of the eight members in
// declaration order, "kind" as "Read" or "Edit", the schema as its value.
void write_descriptor(json::Writer& out, const ToolDescriptor& descriptor);
// A list of descriptors as a compact JSON array ("[]" when empty).
[[nodiscard]] std::string descriptors_json(std::span<const ToolDescriptor> descriptors);

}  // namespace florn::application::agent
