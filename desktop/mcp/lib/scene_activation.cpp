/*
 * Words two refusals and finds the open scene's row, counting scenes from zero throughout, so a
 * position from open_scene_row can go straight into scene_not_opened_message.
 */
#include "mcp/lib/scene_activation.hpp"

#include "base/text/format.hpp"

namespace florn::mcp {

std::string missing_scene_message(std::uint64_t index, std::span<const protocol::SceneHandleRow> rows) {
  // With no rows this stays empty, and the message ends right after the colon and space.
  std::string listed;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) listed += ", ";
    fmt::format_to(std::back_inserter(listed), "{} {}", i, rows[i].name);
  }
  return fmt::format("There is no scene {}. The document has {} scenes: {}", index, rows.size(), listed);
}

std::optional<std::size_t> open_scene_row(const protocol::Reply::SceneList& list) {
  if (!list.open) return std::nullopt;
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    if (list.rows[i].id == *list.open) return i;
  }
  return std::nullopt;
}

std::string scene_not_opened_message(std::uint64_t index, const std::string& name,
                                     std::optional<std::size_t> open_at) {
  // Tests the optional and not its number, since row 0 is a valid open scene.
  const std::string open = open_at ? fmt::format("scene {}", *open_at) : std::string("no scene");
  return fmt::format("The editor refused: Scene {} ({}) did not open; {} is open.", index, name, open);
}

}  // namespace florn::mcp
