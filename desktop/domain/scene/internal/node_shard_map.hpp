#pragma once
// `NodeShardMap<V>`: one shard of a node-keyed table, a small open-addressing
// hash map from `NodeId` to V. Entries sit densely in one vector (in no
// meaningful order) and are found through a power-of-two index of slots,
// probed linearly and kept at most half full; each slot carries 32 bits of
// the key's hash, so a lookup compares about one key. Copying the map copies
// two flat vectors and nothing else, which is what makes copy-on-write of a
// shard cheap.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "domain/scene/ids.hpp"
#include "domain/scene/internal/shard_seed.hpp"

namespace florn::domain::internal {

template <std::copyable V>
class NodeShardMap {
 public:
  struct Entry {
    NodeId id;
    V value;
  };

  explicit NodeShardMap(ShardSeed seed) : seed_(seed) {}

  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] const ShardSeed& seed() const { return seed_; }
  // Every entry once, in no particular order.
  [[nodiscard]] std::span<const Entry> entries() const { return entries_; }

  // The value stored under `id`, or null.
  [[nodiscard]] const V* find(const NodeId& id) const {
    const std::size_t slot = slot_of(id, hash32(id));
    return slot == kNone ? nullptr : &entries_[slots_[slot].entry - 1].value;
  }
  [[nodiscard]] V* find_mut(const NodeId& id) {
    const std::size_t slot = slot_of(id, hash32(id));
    return slot == kNone ? nullptr : &entries_[slots_[slot].entry - 1].value;
  }

  // Stores `value` under `id`; answers the value it replaced, if any.
  std::optional<V> insert_or_assign(const NodeId& id, V value) {
    const std::uint32_t hash = hash32(id);
    if (const std::size_t slot = slot_of(id, hash); slot != kNone) {
      return std::exchange(entries_[slots_[slot].entry - 1].value, std::move(value));
    }
    if (entries_.size() >= kMaxEntries) throw std::length_error("node shard map is full");
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    entries_.push_back(Entry{id, std::move(value)});
    place(Slot{static_cast<std::uint32_t>(entries_.size()), hash});
    return std::nullopt;
  }

  // Takes the entry under `id` out and answers its value; nothing (and no
  // change) when absent.
  std::optional<V> erase(const NodeId& id) {
    std::size_t hole = slot_of(id, hash32(id));
    if (hole == kNone) return std::nullopt;
    const std::size_t index = slots_[hole].entry - 1;
    close_hole(hole);

    std::optional<V> taken(std::move(entries_[index].value));
    const std::size_t last = entries_.size() - 1;
    if (index != last) {
      // The last entry fills the gap; its slot follows it.
      entries_[index] = std::move(entries_[last]);
      slots_[slot_pointing_at(last, hash32(entries_[index].id))].entry =
          static_cast<std::uint32_t>(index + 1);
    }
    entries_.pop_back();
    return taken;
  }

 private:
  struct Slot {
    std::uint32_t entry = 0;  // index into entries_ plus one; 0 marks an empty slot
    std::uint32_t hash = 0;
  };

  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  static constexpr std::size_t kMinSlots = 8;
  static constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max() / 4;

  [[nodiscard]] std::uint32_t hash32(const NodeId& id) const {
    return static_cast<std::uint32_t>(seed_.hash(id));
  }
  [[nodiscard]] std::size_t mask() const { return slots_.size() - 1; }

  [[nodiscard]] std::size_t slot_of(const NodeId& id, std::uint32_t hash) const {
    if (slots_.empty()) return kNone;
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.entry == 0) return kNone;
      if (slot.hash == hash && entries_[slot.entry - 1].id == id) return i;
    }
  }

  [[nodiscard]] std::size_t slot_pointing_at(std::size_t index, std::uint32_t hash) const {
    std::size_t i = hash & mask();
    while (slots_[i].entry != index + 1) i = (i + 1) & mask();
    return i;
  }

  // Puts a slot at the first free place from its home; a free place always
  // exists because the index is kept at most half full.
  void place(Slot slot) {
    std::size_t i = slot.hash & mask();
    while (slots_[i].entry != 0) i = (i + 1) & mask();
    slots_[i] = slot;
  }

  void grow() {
    std::vector<Slot> old =
        std::exchange(slots_, std::vector<Slot>(std::max(kMinSlots, slots_.size() * 2)));
    for (const Slot& slot : old) {
      if (slot.entry != 0) place(slot);
    }
  }

  // Empties slot `hole` and shifts later members of its probe run back, so
  // that no lookup stops early at the gap (no tombstones are needed).
  void close_hole(std::size_t hole) {
    for (std::size_t i = (hole + 1) & mask(); slots_[i].entry != 0; i = (i + 1) & mask()) {
      const std::size_t home = slots_[i].hash & mask();
      // The slot at i may move back to the hole unless its home lies
      // cyclically within (hole, i].
      const bool home_after_hole =
          hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
      if (home_after_hole) continue;
      slots_[hole] = slots_[i];
      hole = i;
    }
    slots_[hole] = Slot{};
  }

  ShardSeed seed_;
  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
};

}  // namespace florn::domain::internal
