/*
 * Derives node ids from role paths, looks entries up by those ids, and ends the program on panel
 * faults.
 */
#include "ui/roles.hpp"

#include <cstdio>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "base/uuid/uuid_generator.hpp"

namespace florn::ui {

const base::Uuid& role_namespace() {
  // Changing this namespace changes every id that role_id derives.
  static const base::Uuid ns = *base::Uuid::parse("f2cc0b4e-6b32-4e64-923e-70f4a0d2b214");
  return ns;
}

NodeId role_id(std::string_view role_path) { return NodeId::from_uuid(base::new_v5(role_namespace(), role_path)); }

void chrome_fault(const std::string& message) {
  spdlog::critical("{}", message);
  std::fprintf(stderr, "%s\n", message.c_str());
  // The message is flushed before abort, which does not promise to flush open streams.
  std::fflush(stderr);
  std::abort();
}

const RoleEntry* Roles::get(const NodeId& id) const {
  if (map_.empty()) return nullptr;
  const auto found = map_.find(id);
  return found == map_.end() ? nullptr : &found->second;
}

// The pointer refers into the map, so removing the entry invalidates it.
RoleEntry* Roles::get_mut(const NodeId& id) {
  if (map_.empty()) return nullptr;
  const auto found = map_.find(id);
  return found == map_.end() ? nullptr : &found->second;
}

}  // namespace florn::ui
