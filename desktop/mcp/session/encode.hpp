#pragma once
// `encode`: one document or session tool call (or one batch edit kind) as
// the editor request line it stands for: the verb, then the fields the
// tool's table lists, joined by US (batch records by RS), not yet
// line-escaped. Pure: every byte comes from the name and the arguments,
// which have passed the tool's schema with defaults filled.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.hpp"

namespace florn::mcp::session {

// A name in no table: "Unsupported batch edit {name}". Also refused: an
// export suffix unusable in a file name, an unescaped text holding a field
// or record separator, an override path of no step or more than two, a
// style slot beside a kind that has none, and arguments of a shape the
// schema excludes.
[[nodiscard]] std::expected<std::string, std::string> encode(std::string_view tool, const json::Value& arguments);

// The rule of clear_node_style and detach_style: a `slot` names a colour
// slot, so it is given only with the kind "color"; nothing when it fits.
[[nodiscard]] std::optional<std::string> style_slot_refusal(const json::Value& kind, const json::Value& slot);

}  // namespace florn::mcp::session
