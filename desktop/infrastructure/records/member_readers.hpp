#pragma once
// Member readers of records other subsystems own: the recovery journal's
// state record (read from JSON text), the raster worker's error frame and
// the agent's thread items. Each reads one member through a `json::Source`,
// so faults read from text carry their line and column; a null found there
// is described as "unit value". The records themselves belong to their
// owners, who declare them with these readers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "application/raster/decode_resource.hpp"
#include "base/json/buffered.hpp"
#include "base/json/readers.hpp"
#include "base/json/source.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::infrastructure::records {

// --- the recovery record's members
// "session": a UUID text ("a formatted UUID string").
json::Read<base::Uuid> read_session(json::Source& in);
// "writtenAtMillis": an unsigned 64-bit integer ("u64").
json::Read<std::uint64_t> read_written_at_millis(json::Source& in);
// "scenes": a size ("usize").
json::Read<std::uint64_t> read_scene_count(json::Source& in);
// "locatorRoot": null gives none, else "u32".
json::Read<std::optional<std::uint32_t>> read_locator_root(json::Source& in);
// "locatorRelative": null gives none, else "a string".
json::Read<std::optional<std::string>> read_locator_relative(json::Source& in);
// "origin": null gives none, else a path as written ("path string").
json::Read<std::optional<std::filesystem::path>> read_origin(json::Source& in);

// --- the worker's error frame
// "resource" of a "Limit": a name, or a one-member object whose value is
// null, among "DecodeTime", "WorkerMemory", "EncodedBytes", "Width",
// "Height", "Pixels", "DecodedBytes".
json::Read<application::images::DecodeResource> read_limit_resource(json::Source& in);

// --- the agent's thread items
enum class ThreadItemKind { User, Assistant, ToolResult, Compaction };
enum class ToolPartKind { Text, Image };

// A thread line's "type": a string among "user", "assistant",
// "tool_result", "compaction"; another kind "variant identifier".
json::Read<ThreadItemKind> read_thread_item_kind(json::Source& in);
// A "compaction" item's "discard_items" ("usize").
json::Read<std::uint64_t> read_thread_item_count(json::Source& in);
// A tool part's "type": "text" or "image", or from buffered content the
// index 0 or 1; another kind "variant identifier".
json::Read<ToolPartKind> read_tool_part_kind(json::Source& in);

// One element of an assistant item's "parts", in the externally tagged
// form: the part's kind name and its value (null for a bare name).
struct TaggedPart {
  std::string kind;
  json::Buffered value;
};
// "parts": an array ("a sequence") of bare kind names or one-member objects
// ("string or map"; "map with a single key"), each handed to `read_part`
// in order; its first fault ends the list. Room is reserved for at most
// 1 MiB of parts up front.
template <typename Part, typename F>
json::Read<std::vector<Part>> read_assistant_parts(json::Source& in, F read_part);

namespace internal {
json::Read<std::vector<TaggedPart>> read_tagged_parts(json::Source& in);
}

template <typename Part, typename F>
json::Read<std::vector<Part>> read_assistant_parts(json::Source& in, F read_part) {
  auto tagged = internal::read_tagged_parts(in);
  if (!tagged) return std::unexpected(std::move(tagged).error());
  std::vector<Part> out;
  out.reserve(std::min(tagged->size(), json::kReserveBytes / std::max<std::size_t>(sizeof(Part), 1)));
  for (TaggedPart& part : *tagged) {
    json::Read<Part> read = read_part(part.kind, part.value);
    if (!read) return std::unexpected(in.locate(std::move(read).error()));
    out.push_back(std::move(*read));
  }
  return out;
}

}  // namespace florn::infrastructure::records
