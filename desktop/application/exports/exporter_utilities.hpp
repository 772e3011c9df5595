#pragma once
// Two small helpers of the importers and exporters: `new_node_named` wraps a
// payload in a fresh node with every other member at its default, and
// `numbers_to_strings` gives the decimal texts of a dash list.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/scene/node.hpp"
#include "domain/scene/node_data.hpp"

namespace florn::application::exports {

// A node with a fresh version-7 id, the given name and payload, the
// identity transform, opacity 1, visible and unlocked, and every other
// member absent, empty or at its first value. Not inserted anywhere.
[[nodiscard]] domain::Node new_node_named(std::string_view name, domain::NodeData data);

// Each number in decimal digits, in order; empty for an empty list.
[[nodiscard]] std::vector<std::string> numbers_to_strings(std::span<const std::uint32_t> numbers);

}  // namespace florn::application::exports
