/*
 * Maps the two handle words to their enum values by exact comparison, otherwise giving `nullopt`.
 */
#include "domain/scene/path_handle.hpp"

namespace florn::domain {

std::optional<PathHandle> path_handle_from_wire(std::string_view word) {
  if (word == "outgoing") return PathHandle::Outgoing;
  if (word == "incoming") return PathHandle::Incoming;
  return std::nullopt;
}

}  // namespace florn::domain
