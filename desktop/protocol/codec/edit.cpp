#include "protocol/codec/edit.hpp"

#include <utility>

namespace florn::protocol {

std::optional<Edit> Edit::decode(std::string_view line) {
  if (line == "undo") return Edit{Undo{}};
  if (line == "redo") return Edit{Redo{}};
  return std::nullopt;
}

std::string Edit::encode() const { return std::string(verb()); }

std::string_view Edit::verb() const {
  switch (value.index()) {
    case 0:
      return "undo";
    case 1:
      return "redo";
  }
  std::unreachable();
}

}  // namespace florn::protocol
