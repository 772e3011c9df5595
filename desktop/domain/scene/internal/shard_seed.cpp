/*
 * Draws a seed's two random keys and hashes node ids under them, so equal seeds give equal hashes.
 */
#include "domain/scene/internal/shard_seed.hpp"

#include "base/hash/siphash.hpp"
#include "base/random/random.hpp"

namespace florn::domain::internal {

ShardSeed ShardSeed::fresh() { return ShardSeed{base::random_u64(), base::random_u64()}; }

std::uint64_t ShardSeed::hash(const NodeId& id) const {
  return base::siphash13(k0, k1, id.bytes());
}

}  // namespace florn::domain::internal
