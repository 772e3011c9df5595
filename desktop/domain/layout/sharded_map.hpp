#pragma once
// `ShardedMap<V>`: the layout's per-node table, shaped like the scene's node
// container — 256 copy-on-write hash shards chosen by the id's last byte, all
// starting as one shared empty shard with one random seed — plus an entry
// count kept on every insertion and removal. Copying a map copies one
// reference and the count; a write copies the shard table, one group of its
// shards and the one shard it touches, so an incremental update copies only
// the shards it rewrites.

#include <cstddef>
#include <optional>
#include <utility>

#include "domain/scene/ids.hpp"
#include "domain/scene/internal/node_shards.hpp"

namespace florn::domain::layout {

template <std::copyable V>
class ShardedMap {
 public:
  using Shards = internal::NodeShards<V>;
  static constexpr std::size_t kShardCount = Shards::kShardCount;

  [[nodiscard]] std::size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }

  // The value under `id`, or null.
  [[nodiscard]] const V* find(const NodeId& id) const { return shards_.find(id); }
  [[nodiscard]] bool contains(const NodeId& id) const { return find(id) != nullptr; }

  // The shards, for callers that compare sharing between copies.
  [[nodiscard]] const Shards& shards() const { return shards_; }

  // Writable access to the value under `id`, copying its shard when shared;
  // null, with nothing copied, when absent.
  [[nodiscard]] V* find_mut(const NodeId& id) { return shards_.find_mut(id); }

  // Stores `value` under `id`, replacing what was there.
  void insert_or_assign(const NodeId& id, V value) {
    if (!shards_.insert_or_assign(id, std::move(value))) ++count_;
  }

  // Removes the entry under `id`; nothing changes when it is absent.
  void erase(const NodeId& id) {
    if (shards_.erase(id)) --count_;
  }

  // Same entries under the same ids, whatever the sharing.
  friend bool operator==(const ShardedMap& a, const ShardedMap& b)
    requires std::equality_comparable<V>
  {
    if (a.count_ != b.count_) return false;
    for (std::size_t k = 0; k < kShardCount; ++k) {
      const auto& mine = a.shards_.shard(k);
      const auto& theirs = b.shards_.shard(k);
      if (mine.size() != theirs.size()) return false;
      for (const auto& entry : mine.entries()) {
        const V* found = theirs.find(entry.id);
        if (found == nullptr || !(*found == entry.value)) return false;
      }
    }
    return true;
  }

 private:
  Shards shards_;
  std::size_t count_ = 0;
};

}  // namespace florn::domain::layout
