#pragma once
// Writing identities onto a line: the hyphenated lower-case form, appended
// in place without a format string or a temporary text.

#include <cstddef>
#include <string>

#include "base/uuid/uuid.hpp"

namespace florn::protocol {

inline void append_id(std::string& out, const base::Uuid& uuid) {
  const std::size_t at = out.size();
  out.resize(at + 36);
  uuid.write_hyphenated(out.data() + at);
}

// Any identity that wraps a UUID (node, scene, style ids).
template <typename Id>
  requires requires(const Id& id) { id.uuid(); }
void append_id(std::string& out, const Id& id) {
  append_id(out, id.uuid());
}

}  // namespace florn::protocol
