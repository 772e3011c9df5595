#pragma once
// `ShardSeed`: the per-container key of the node-keyed shard maps. Drawn once
// from the system's random source when a container is made and carried by
// every shard of it, so that all its shards (and their copies) hash alike
// while different containers hash differently.

#include <cstdint>

#include "domain/scene/ids.hpp"

namespace florn::domain::internal {

struct ShardSeed {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;

  // Two fresh random keys; throws std::system_error only when the system
  // refuses randomness altogether.
  [[nodiscard]] static ShardSeed fresh();

  // SipHash-1-3 of the id's 16 bytes under this seed's keys.
  [[nodiscard]] std::uint64_t hash(const NodeId& id) const;

  bool operator==(const ShardSeed&) const = default;
};

}  // namespace florn::domain::internal
