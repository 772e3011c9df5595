#pragma once
// `NodeShards<V>`: a node-keyed table cut into 256 shard maps, the shard of an
// id chosen by its last byte. The table and each shard are copy-on-write:
// copying a `NodeShards` copies one reference, and a write copies at most the
// table of 256 references and the one shard it touches. A new table's slots
// all refer to one empty map carrying the table's fresh seed.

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

  [[nodiscard]] const Shard& shard(std::size_t index) const { return *(*table_)[index]; }
  [[nodiscard]] const base::Shared<Shard>& shared_shard(std::size_t index) const {
    return (*table_)[index];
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
  using Table = std::array<base::Shared<Shard>, kShardCount>;

  explicit NodeShards(const base::Shared<Shard>& empty)
      : table_(filled(empty, std::make_index_sequence<kShardCount>{})) {}

  template <std::size_t... I>
  static base::Shared<Table> filled(const base::Shared<Shard>& empty, std::index_sequence<I...>) {
    return base::Shared<Table>(Table{((void)I, empty)...});
  }

  Shard& writable_shard(std::size_t index) { return table_.make_mut()[index].make_mut(); }

  base::Shared<Table> table_;
};

}  // namespace florn::domain::internal
