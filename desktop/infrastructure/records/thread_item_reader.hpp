#pragma once
// Reading one line of an agent thread file back into a `ThreadItem`: the
// item's object with its members in any order, white space between tokens,
// unknown members skipped, a repeated member refused. Nesting is limited to
// 128 levels. The refusal's wording never reaches the person.

#include <string_view>

#include "application/agent/thread_item.hpp"
#include "base/json/source.hpp"

namespace florn::infrastructure::records {

inline constexpr std::size_t kThreadLineDepth = 128;

// One whole line (its line feed may be included); only white space may
// follow the object.
[[nodiscard]] json::Read<application::agent::ThreadItem> read_thread_line(std::string_view line);

// The item reader itself, for other inputs.
[[nodiscard]] json::Read<application::agent::ThreadItem> read_thread_item(json::Source& in);

}  // namespace florn::infrastructure::records
