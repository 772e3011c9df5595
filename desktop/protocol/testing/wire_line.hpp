#pragma once
// Test helper: a control line from its fields, joined with US.

#include <initializer_list>
#include <string>

namespace florn::protocol {

inline std::string wire_line(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& field : fields) {
    if (&field != fields.begin()) out += '\x1f';
    out += field;
  }
  return out;
}

}  // namespace florn::protocol
