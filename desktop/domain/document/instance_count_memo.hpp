#pragma once
// `InstanceCountMemo`: what a document remembers of its component instance
// counts between calls. Kept in the document's own `DocumentCache`; empty
// until the counting fills it.

#include <cstdint>
#include <map>

#include "base/shared/shared.hpp"
#include "domain/scene/ids.hpp"

namespace florn::domain {

struct InstanceCountMemo {
  // A scene's instance tally: per instanced scene, how many of its scene
  // instance nodes place it. Compared by object, never by value.
  using Tally = base::Shared<std::map<SceneId, std::uint64_t>>;

  // Per scene, the tally object last counted for it (kept alive here).
  std::map<SceneId, Tally> tallies;
  // Per instanced scene, the sum over every cached tally; never 0.
  std::map<SceneId, std::uint64_t> totals;
  // How many tallies have been added into `totals` since the memo was made:
  // shows how much each call had to count again.
  std::uint64_t tallies_counted = 0;
};

}  // namespace florn::domain
