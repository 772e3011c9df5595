#pragma once
// `Group`: the payload of a group node. A group holds no fields and stores no
// size: its extent is its children's.

namespace florn::domain {

struct Group {
  friend bool operator==(const Group&, const Group&) = default;
};

}  // namespace florn::domain
