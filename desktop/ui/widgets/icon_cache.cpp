/*
 * Entries are keyed by name alone, so `resources` is not consulted for a name already stored.
 */
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui {

std::optional<domain::Path> IconCache::get(const std::string& name, const Resources& resources) {
  auto found = entries_.find(name);
  if (found == entries_.end()) found = entries_.emplace(name, resources.icon(name)).first;
  return found->second;
}

}  // namespace florn::ui
