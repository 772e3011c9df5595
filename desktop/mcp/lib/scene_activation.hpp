#pragma once
// What activate_scene concludes from the scene lists it reads before and
// after its command: the refusal for an index past the list, and the one
// for a scene that did not open. The tool itself is in selection_tools.cpp.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "protocol/codec/reply.hpp"

namespace florn::mcp {

// "There is no scene {index}. The document has {n} scenes: 0 Home, 1 Detail".
std::string missing_scene_message(std::uint64_t index, std::span<const protocol::SceneHandleRow> rows);

// Where the active scene sits in `list`: its first row by handle, or nothing
// when none is open or its handle is not listed.
std::optional<std::size_t> open_scene_row(const protocol::Reply::SceneList& list);

// "The editor refused: Scene {index} ({name}) did not open; {scene p | no
// scene} is open."
std::string scene_not_opened_message(std::uint64_t index, const std::string& name, std::optional<std::size_t> open_at);

}  // namespace florn::mcp
