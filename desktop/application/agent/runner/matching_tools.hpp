#pragma once
// `matching_tools`: the search behind the agent's tool query. Picks the
// non-core tools whose name or description contains the query, ignoring
// letter case by the full Unicode lower-case mapping.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/agent/tool_descriptor.hpp"

namespace florn::application::agent::runner {

// Copies of the matching tools in list order; empty when none match. The
// query is used as given: the caller has lower-cased it with
// `lower_case_text` and nothing is trimmed or split. The empty query matches
// every non-core tool. A core tool is never returned.
[[nodiscard]] std::vector<ToolDescriptor> matching_tools(std::span<const ToolDescriptor> tools,
                                                         std::string_view query);

// The full default lower-case mapping, the same for every language: final
// sigma where it ends a word, capital I with dot above as i and a combining
// dot. Bytes that are not valid UTF-8 are kept as they are.
[[nodiscard]] std::string lower_case_text(std::string_view text);

}  // namespace florn::application::agent::runner
