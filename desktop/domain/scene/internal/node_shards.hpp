#pragma once
// `NodeShards<V>`: a node-keyed table cut into 256 shard maps, the shard of an
// id chosen by its last byte. The shards sit in 16 groups of 16, the group of
// a shard chosen by the byte's high half. The table, each group and each shard
// are copy-on-write: copying a `NodeShards` copies one reference, and a write
// copies at most the table of 16 group references, the group of 16 shard
// references and the one shard it touches. Copying a reference counts it
// atomically, on a count that other threads' copies of the table share, so a
// write touches 32 counts rather than one for each of the 256 shards. A new
// table's groups all refer to one group whose slots all refer to one empty
// map carrying the table's fresh seed.

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "base/shared/shared.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/internal/node_shard_map.hpp"
#include "domain/scene/internal/shard_seed.hpp"

namespace florn::domain::internal {

template <std::copyable V>
class NodeShards {
 public:
  using Shard = NodeShardMap<V>;
  static constexpr std::size_t kShardCount = 256;

  // Fresh seed; every slot holds the same empty map.
  NodeShards() : NodeShards(base::Shared<Shard>(Shard(ShardSeed::fresh()))) {}

  [[nodiscard]] static std::size_t shard_index(const NodeId& id) { return id.bytes()[15]; }

  [[nodiscard]] const Shard& shard(std::size_t index) const { return *table_->shards[index]; }
  [[nodiscard]] const base::Shared<Shard>& shared_shard(std::size_t index) const {
    return (*table_->groups[index / kGroupSize])[index % kGroupSize];
  }

  [[nodiscard]] const V* find(const NodeId& id) const { return shard(shard_index(id)).find(id); }

  // Write access to the value under `id`, making the table and its shard
  // writable first; null, with nothing copied, when absent.
  [[nodiscard]] V* find_mut(const NodeId& id) {
    if (find(id) == nullptr) return nullptr;
    return writable_shard(shard_index(id)).find_mut(id);
  }

  // Stores `value` under `id`; answers the replaced value, if any.
  std::optional<V> insert_or_assign(const NodeId& id, V value) {
    return writable_shard(shard_index(id)).insert_or_assign(id, std::move(value));
  }

  // Takes the value under `id` out; nothing, with nothing copied, when absent.
  std::optional<V> erase(const NodeId& id) {
    if (find(id) == nullptr) return std::nullopt;
    return writable_shard(shard_index(id)).erase(id);
  }

 private:
  static constexpr std::size_t kGroupSize = 16;
  static constexpr std::size_t kGroupCount = kShardCount / kGroupSize;
  using Group = std::array<base::Shared<Shard>, kGroupSize>;
  struct Table {
    std::array<base::Shared<Group>, kGroupCount> groups;
    // Each slot's shard as its group holds it, so that a read goes through
    // one reference, not two.
    std::array<const Shard*, kShardCount> shards;
  };

  explicit NodeShards(const base::Shared<Shard>& empty) : table_(Table{empty_groups(empty), {}}) {
    table_.make_mut().shards.fill(&*empty);
  }

  static std::array<base::Shared<Group>, kGroupCount> empty_groups(const base::Shared<Shard>& empty) {
    const base::Shared<Group> group(filled<Group>(empty, std::make_index_sequence<kGroupSize>{}));
    return filled<std::array<base::Shared<Group>, kGroupCount>>(group, std::make_index_sequence<kGroupCount>{});
  }

  // An array of `Slots` whose every slot holds `value`.
  template <typename Slots, typename Slot, std::size_t... I>
  static Slots filled(const Slot& value, std::index_sequence<I...>) {
    return Slots{((void)I, value)...};
  }

  Shard& writable_shard(std::size_t index) {
    Table& table = table_.make_mut();
    Shard& shard = table.groups[index / kGroupSize].make_mut()[index % kGroupSize].make_mut();
    table.shards[index] = &shard;
    return shard;
  }

  base::Shared<Table> table_;
};

}  // namespace florn::domain::internal
