#pragma once
// `BasicOrderedNodes<Record, Facts>`: a scene's persistent node container.
// Nodes are found by id in 256 hash shards and walked in ascending id order
// through a list of chunks; both hold the same shared records. Copies share
// everything, and an edit copies only the shard table and one group of its
// shards, one shard, the chunk list, one chunk and one record. It also keeps
// the set of nodes that reference a style, per-scene counts of scene-instance
// nodes, and a stamp renewed on every change, and counts the mask nodes.
// `Facts` tells the container those facts of a record (see `NodeIndexFacts`);
// start with `insert`, `edit` and `remove`.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

#include "base/shared/shared.hpp"
#include "base/shared/stamp.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/internal/node_order.hpp"
#include "domain/scene/internal/node_shards.hpp"

namespace florn::domain {

// What the container must know of a record to keep its indexes: whether it
// references at least one style, which scene it instances, if any, and
// whether it is a mask.
template <typename Facts, typename Record>
concept NodeIndexFacts = requires(const Record& node) {
  { Facts::references_style(node) } -> std::same_as<bool>;
  { Facts::instanced_scene(node) } -> std::same_as<std::optional<SceneId>>;
  { Facts::is_mask(node) } -> std::same_as<bool>;
};

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record>
class BasicOrderedNodes {
 public:
  using Order = internal::NodeOrder<base::Shared<Record>>;
  using Shards = internal::NodeShards<base::Shared<Record>>;
  // An order entry: the id and the shared record.
  using Entry = typename Order::Entry;
  using Location = typename Order::Location;
  using const_iterator = typename Order::const_iterator;

  // One pair of `nodes_beside`: the other container's entry and this one's,
  // at the same position.
  struct BesidePair {
    const Entry& other;
    const Entry& node;
  };
  class Beside;

  // An empty container with a fresh seed and a fresh stamp.
  BasicOrderedNodes() : number_(base::next_stamp()) {}

  // Copies share every piece. A move copies too, so that no container is
  // ever left without its pieces.
  BasicOrderedNodes(const BasicOrderedNodes&) = default;
  BasicOrderedNodes& operator=(const BasicOrderedNodes&) = default;

  // ---------------------------------------------------------------- queries

  [[nodiscard]] std::size_t size() const { return len_; }
  [[nodiscard]] bool empty() const { return len_ == 0; }
  // The stamp: renewed by every change, kept by copies until they change.
  [[nodiscard]] std::uint64_t stamp() const { return number_; }

  // The record stored under `id`, or null; looks in the id's shard only. The
  // pointer holds until this container next changes.
  [[nodiscard]] const Record* get(const NodeId& id) const {
    const base::Shared<Record>* node = shards_.find(id);
    return node == nullptr ? nullptr : &**node;
  }
  // The same as the shared holder, to tell whether two copies hold the very
  // same record.
  [[nodiscard]] const base::Shared<Record>* get_shared(const NodeId& id) const {
    return shards_.find(id);
  }
  [[nodiscard]] bool contains_key(const NodeId& id) const { return shards_.find(id) != nullptr; }

  // The nodes that reference at least one style, in id order.
  [[nodiscard]] const std::set<NodeId>& styled() const { return *styled_; }
  // For each scene that scene-instance nodes refer to, how many do.
  [[nodiscard]] const std::map<SceneId, std::uint64_t>& instances() const { return *instances_; }
  // The same tally as the shared object itself: an edit that changes the
  // instances replaces it, any other edit keeps the very same object.
  [[nodiscard]] const base::Shared<std::map<SceneId, std::uint64_t>>& shared_instances() const {
    return instances_;
  }
  // How many nodes are masks: with none, no node is masked.
  [[nodiscard]] std::size_t mask_count() const { return masks_; }

  [[nodiscard]] const Order& order() const { return order_; }
  [[nodiscard]] const Shards& shards() const { return shards_; }

  // Where `id` sits in the order, or where it would be inserted; an id past
  // every stored id gives the end of the last chunk.
  [[nodiscard]] Location locate(const NodeId& id) const { return order_.locate(id); }

  // All nodes in ascending id order.
  [[nodiscard]] const_iterator begin() const { return order_.begin(); }
  [[nodiscard]] const_iterator end() const { return order_.end(); }

  // Whether the shard counts and the chunk lengths both add up to the size
  // and every order entry is in its shard as the very same record.
  [[nodiscard]] bool indexes_agree() const;

  // Positional pairs (other's entry, this one's entry). When both orders are
  // cut alike (same chunk count, same lengths pairwise), chunks that are the
  // very same object in both are skipped; otherwise every position is paired
  // until the shorter order ends.
  [[nodiscard]] Beside nodes_beside(const BasicOrderedNodes& other) const {
    return Beside(other, *this);
  }

  // Equal sizes and, in ascending id order, equal ids holding equal records,
  // however the two orders are cut into chunks. Seeds, indexes and stamps
  // are not compared.
  friend bool operator==(const BasicOrderedNodes& a, const BasicOrderedNodes& b) {
    return a.equals(b);
  }

  // --------------------------------------------------------------- mutators

  // Gives the container a stamp of the caller's making (a derived copy
  // stamps itself after what it was derived from); nothing else changes.
  void set_stamp(std::uint64_t stamp) { number_ = stamp; }

  // Stores `node` under `id` (the caller sees that it is the node's own id),
  // replacing a stored one. Answers the replaced record: the stored object
  // itself when no copy shares it, else a copy.
  std::optional<Record> insert(const NodeId& id, Record node);

  // Takes the node under `id` out; answers it as `insert` answers a replaced
  // one. Nothing changes, and nothing is answered, when `id` is absent.
  std::optional<Record> remove(const NodeId& id);

  // Applies `change` to the node under `id` (copying the record first only
  // when another container copy shares it) and answers what `change`
  // answered, or true for a change that answers nothing. Answers nothing
  // and changes nothing when the id is not in this container (not in both
  // the order and its shard as one record). `change` must not refuse: check
  // what needs checking through `get` first.
  template <std::invocable<Record&> Change>
  auto edit(const NodeId& id, Change&& change);

 private:
  struct IndexFacts {
    bool styled = false;
    std::optional<SceneId> scene;
    bool mask = false;
  };

  static IndexFacts facts_of(const Record& node) {
    return IndexFacts{Facts::references_style(node), Facts::instanced_scene(node), Facts::is_mask(node)};
  }
  // An owned record from a holder no longer stored: moved out when unique.
  static Record owned(base::Shared<Record>&& node) { return std::move(node.make_mut()); }

  void update_indexes(const NodeId& id, const std::optional<IndexFacts>& before,
                      const std::optional<IndexFacts>& after);
  [[nodiscard]] bool equals(const BasicOrderedNodes& other) const;

  Shards shards_;
  Order order_;
  base::Shared<std::set<NodeId>> styled_;
  base::Shared<std::map<SceneId, std::uint64_t>> instances_;
  std::uint64_t number_ = 0;
  std::size_t len_ = 0;
  std::size_t masks_ = 0;
};

// ---------------------------------------------------------------------------
// Pairing

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record>
class BasicOrderedNodes<Record, Facts>::Beside {
 public:
  class iterator {
   public:
    using value_type = BesidePair;
    using difference_type = std::ptrdiff_t;

    iterator() = default;
    BesidePair operator*() const {
      return BesidePair{other_->chunk(at_other_.chunk)[at_other_.position],
                        mine_->chunk(at_mine_.chunk)[at_mine_.position]};
    }
    iterator& operator++() {
      step(*other_, at_other_);
      const bool entered_chunk = step(*mine_, at_mine_);
      if (skip_same_ && entered_chunk) skip_same_chunks();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const iterator& it, std::default_sentinel_t) {
      return it.at_other_.chunk == it.other_->chunk_count() ||
             it.at_mine_.chunk == it.mine_->chunk_count();
    }

   private:
    friend class Beside;
    iterator(const Order& other, const Order& mine, bool skip_same)
        : other_(&other), mine_(&mine), skip_same_(skip_same) {
      if (skip_same_) skip_same_chunks();
    }

    // Moves one position on; true when that entered a new chunk.
    static bool step(const Order& order, Location& at) {
      if (++at.position < order.chunk(at.chunk).size()) return false;
      ++at.chunk;
      at.position = 0;
      return true;
    }
    void skip_same_chunks() {
      while (
          at_mine_.chunk < mine_->chunk_count() &&
          same_object(other_->shared_chunk(at_mine_.chunk), mine_->shared_chunk(at_mine_.chunk))) {
        ++at_mine_.chunk;
      }
      at_other_.chunk = at_mine_.chunk;
    }

    const Order* other_ = nullptr;
    const Order* mine_ = nullptr;
    bool skip_same_ = false;
    Location at_other_;
    Location at_mine_;
  };

  [[nodiscard]] iterator begin() const { return iterator(*other_, *mine_, alike_); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }

 private:
  friend class BasicOrderedNodes;
  Beside(const BasicOrderedNodes& other, const BasicOrderedNodes& mine)
      : other_(&other.order_), mine_(&mine.order_), alike_(cut_alike(other.order_, mine.order_)) {}

  static bool cut_alike(const Order& a, const Order& b) {
    if (a.chunk_count() != b.chunk_count()) return false;
    for (std::size_t i = 0; i < a.chunk_count(); ++i) {
      if (a.chunk(i).size() != b.chunk(i).size()) return false;
    }
    return true;
  }

  const Order* other_;
  const Order* mine_;
  bool alike_;
};

// ---------------------------------------------------------------------------
// Definitions

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record>
bool BasicOrderedNodes<Record, Facts>::indexes_agree() const {
  std::size_t in_shards = 0;
  for (std::size_t k = 0; k < Shards::kShardCount; ++k) in_shards += shards_.shard(k).size();
  if (in_shards != len_) return false;
  std::size_t in_chunks = 0;
  for (std::size_t c = 0; c < order_.chunk_count(); ++c) in_chunks += order_.chunk(c).size();
  if (in_chunks != len_) return false;
  return std::all_of(order_.begin(), order_.end(), [&](const Entry& entry) {
    const base::Shared<Record>* stored = shards_.find(entry.id);
    return stored != nullptr && same_object(*stored, entry.node);
  });
}

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record>
bool BasicOrderedNodes<Record, Facts>::equals(const BasicOrderedNodes& other) const {
  if (len_ != other.len_) return false;
  // Both orders are walked in step, across chunk boundaries, since two
  // containers holding the same nodes may be cut into chunks differently. A
  // chunk both hold as the very same object, met at its start in both, is
  // skipped whole. Shards hold the very same records as the order, so the
  // order alone decides.
  Location mine;
  Location theirs;
  const auto at_chunk_end = [](const Order& order, Location& at) {
    while (at.chunk < order.chunk_count() && at.position == order.chunk(at.chunk).size()) {
      ++at.chunk;
      at.position = 0;
    }
    return at.chunk == order.chunk_count();
  };
  while (!at_chunk_end(order_, mine) && !at_chunk_end(other.order_, theirs)) {
    if (mine.position == 0 && theirs.position == 0 &&
        same_object(order_.shared_chunk(mine.chunk), other.order_.shared_chunk(theirs.chunk))) {
      ++mine.chunk;
      ++theirs.chunk;
      continue;
    }
    const Entry& a = order_.chunk(mine.chunk)[mine.position++];
    const Entry& b = other.order_.chunk(theirs.chunk)[theirs.position++];
    if (a.id != b.id || !(*a.node == *b.node)) return false;
  }
  return at_chunk_end(order_, mine) && at_chunk_end(other.order_, theirs);
}

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record>
void BasicOrderedNodes<Record, Facts>::update_indexes(const NodeId& id,
                                                      const std::optional<IndexFacts>& before,
                                                      const std::optional<IndexFacts>& after) {
  const std::optional<SceneId> old_scene = before ? before->scene : std::nullopt;
  const std::optional<SceneId> new_scene = after ? after->scene : std::nullopt;
  if (old_scene != new_scene) {
    auto& counts = instances_.make_mut();
    if (old_scene) {
      // A stored instance node was counted when it came in.
      if (const auto it = counts.find(*old_scene); it != counts.end() && --it->second == 0)
        counts.erase(it);
    }
    if (new_scene) ++counts[*new_scene];
  }
  const bool was_mask = before && before->mask;
  const bool is_mask = after && after->mask;
  if (was_mask != is_mask) {
    if (is_mask) {
      ++masks_;
    } else {
      --masks_;
    }
  }
  const bool was_styled = before && before->styled;
  const bool is_styled = after && after->styled;
  if (was_styled == is_styled) return;
  if (is_styled) {
    styled_.make_mut().insert(id);
    return;
  }
  styled_.make_mut().erase(id);
}

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record> std::optional<Record>
BasicOrderedNodes<Record, Facts>::insert(const NodeId& id, Record node) {
  const base::Shared<Record>* stored = shards_.find(id);
  const std::optional<IndexFacts> before =
      stored ? std::optional(facts_of(**stored)) : std::nullopt;
  update_indexes(id, before, facts_of(node));

  base::Shared<Record> shared(std::move(node));
  const Location where = order_.locate(id);
  if (where.found) {
    order_.writable_node(where) = shared;
  } else {
    order_.insert_at(where, Entry{id, shared});
    ++len_;
  }
  number_ = base::next_stamp();
  std::optional<base::Shared<Record>> replaced = shards_.insert_or_assign(id, std::move(shared));
  if (!replaced) return std::nullopt;
  return owned(std::move(*replaced));
}

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record> std::optional<Record>
BasicOrderedNodes<Record, Facts>::remove(const NodeId& id) {
  const Location where = order_.locate(id);
  const base::Shared<Record>* stored = shards_.find(id);
  if (!where.found || stored == nullptr) return std::nullopt;
  update_indexes(id, facts_of(**stored), std::nullopt);
  order_.erase_at(where);
  number_ = base::next_stamp();
  std::optional<base::Shared<Record>> taken = shards_.erase(id);
  --len_;
  return owned(std::move(*taken));
}

template <std::copyable Record, NodeIndexFacts<Record> Facts>
requires std::equality_comparable<Record>
template <std::invocable<Record&> Change>
auto BasicOrderedNodes<Record, Facts>::edit(const NodeId& id, Change&& change) {
  using Answer = std::invoke_result_t<Change, Record&>;
  using Outcome = std::optional<std::conditional_t<std::is_void_v<Answer>, bool, Answer>>;

  const Location where = order_.locate(id);
  const base::Shared<Record>* stored = shards_.find(id);
  if (!where.found || stored == nullptr || !same_object(*stored, order_.at(where).node))
    return Outcome();
  const IndexFacts before = facts_of(**stored);

  base::Shared<Record>* in_shard = shards_.find_mut(id);
  base::Shared<Record>& in_chunk = order_.writable_node(where);
  // Drop the shard's reference first, so that a record shared only by this
  // shard and this chunk is not copied. The shard gets the chunk's record
  // back however the change ends.
  { const base::Shared<Record> dropped = std::move(*in_shard); }
  struct PutBack {
    base::Shared<Record>& shard_slot;
    const base::Shared<Record>& chunk_slot;
    ~PutBack() { shard_slot = chunk_slot; }
  };
  const PutBack put_back{*in_shard, in_chunk};
  Record& node = in_chunk.make_mut();

  Outcome outcome;
  if constexpr (std::is_void_v<Answer>) {
    std::invoke(std::forward<Change>(change), node);
    outcome = true;
  } else {
    outcome = std::invoke(std::forward<Change>(change), node);
  }
  update_indexes(id, before, facts_of(node));
  number_ = base::next_stamp();
  return outcome;
}

}  // namespace florn::domain
