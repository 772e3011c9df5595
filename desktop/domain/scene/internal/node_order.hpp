#pragma once
// `NodeOrder<V>`: entries (id, value) in ascending id order, kept in a shared
// list of shared chunks. A chunk never is empty and never holds more than 512
// entries: an insertion that would make 513 splits it into 256 + 257, and a
// removal from a chunk of at most 128 entries merges it with a neighbour when
// the two fit in 256. Writes copy at most the list of chunk references and
// one chunk; untouched chunks stay shared with every copy.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "base/shared/shared.hpp"
#include "domain/scene/ids.hpp"

namespace florn::domain::internal {

template <std::copyable V>
class NodeOrder {
 public:
  struct Entry {
    NodeId id;
    V node;
  };
  using Chunk = std::vector<Entry>;

  static constexpr std::size_t kMaxChunk = 512;
  static constexpr std::size_t kSplitKeeps = 256;
  static constexpr std::size_t kMergeFrom = 128;
  static constexpr std::size_t kMergedMax = 256;

  // Where an id sits, or would be inserted: chunk index and position in it.
  struct Location {
    std::size_t chunk = 0;
    std::size_t position = 0;
    bool found = false;
  };

  // Every entry, chunk by chunk.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    const Entry& operator*() const { return (*(*chunks_)[chunk_])[position_]; }
    const Entry* operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++position_ == (*chunks_)[chunk_]->size()) {
        ++chunk_;
        position_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const {
      return chunk_ == other.chunk_ && position_ == other.position_;
    }

   private:
    friend class NodeOrder;
    const_iterator(const std::vector<base::Shared<Chunk>>* chunks, std::size_t chunk)
        : chunks_(chunks), chunk_(chunk) {}

    const std::vector<base::Shared<Chunk>>* chunks_ = nullptr;
    std::size_t chunk_ = 0;
    std::size_t position_ = 0;
  };

  NodeOrder() = default;

  [[nodiscard]] std::size_t chunk_count() const { return chunks_->size(); }
  [[nodiscard]] const Chunk& chunk(std::size_t index) const { return *(*chunks_)[index]; }
  [[nodiscard]] const base::Shared<Chunk>& shared_chunk(std::size_t index) const {
    return (*chunks_)[index];
  }

  [[nodiscard]] const_iterator begin() const { return const_iterator(&*chunks_, 0); }
  [[nodiscard]] const_iterator end() const { return const_iterator(&*chunks_, chunk_count()); }

  // Binary search by each chunk's last id, then within the chunk. An id past
  // every stored id gives the end of the last chunk; an empty order gives
  // (0, 0).
  [[nodiscard]] Location locate(const NodeId& id) const {
    const std::vector<base::Shared<Chunk>>& chunks = *chunks_;
    if (chunks.empty()) return Location{};
    const auto chunk_it =
        std::partition_point(chunks.begin(), chunks.end(),
                             [&](const base::Shared<Chunk>& c) { return c->back().id < id; });
    if (chunk_it == chunks.end()) {
      return Location{chunks.size() - 1, chunks.back()->size(), false};
    }
    const Chunk& chunk = **chunk_it;
    const auto entry_it =
        std::partition_point(chunk.begin(), chunk.end(), [&](const Entry& e) { return e.id < id; });
    return Location{static_cast<std::size_t>(chunk_it - chunks.begin()),
                    static_cast<std::size_t>(entry_it - chunk.begin()), entry_it->id == id};
  }

  // The entry at a found location.
  [[nodiscard]] const Entry& at(const Location& where) const {
    return chunk(where.chunk)[where.position];
  }

  // Write access to the value of the entry at a found location, making the
  // list and that chunk writable first.
  [[nodiscard]] V& writable_node(const Location& where) {
    return writable_chunk(where.chunk)[where.position].node;
  }

  // Inserts at a location `locate` gave for an absent id, splitting the
  // chunk when it reaches 513 entries.
  void insert_at(const Location& where, Entry entry) {
    std::vector<base::Shared<Chunk>>& chunks = chunks_.make_mut();
    if (chunks.empty()) {
      chunks.emplace_back(Chunk{std::move(entry)});
      return;
    }
    Chunk& chunk = chunks[where.chunk].make_mut();
    chunk.insert(chunk.begin() + static_cast<std::ptrdiff_t>(where.position), std::move(entry));
    if (chunk.size() <= kMaxChunk) return;
    Chunk tail(std::make_move_iterator(chunk.begin() + kSplitKeeps),
               std::make_move_iterator(chunk.end()));
    chunk.erase(chunk.begin() + kSplitKeeps, chunk.end());
    chunks.insert(chunks.begin() + static_cast<std::ptrdiff_t>(where.chunk) + 1,
                  base::Shared<Chunk>(std::move(tail)));
  }

  // Takes out the entry at a found location. An emptied chunk is dropped; a
  // chunk that held at most 128 entries merges with the next chunk, or else
  // the previous one, when the two hold at most 256 together.
  Entry erase_at(const Location& where) {
    std::vector<base::Shared<Chunk>>& chunks = chunks_.make_mut();
    Chunk& chunk = chunks[where.chunk].make_mut();
    const std::size_t held = chunk.size();
    Entry taken = std::move(chunk[where.position]);
    chunk.erase(chunk.begin() + static_cast<std::ptrdiff_t>(where.position));

    const auto at = [&](std::size_t index) {
      return chunks.begin() + static_cast<std::ptrdiff_t>(index);
    };
    if (chunk.empty()) {
      chunks.erase(at(where.chunk));
      return taken;
    }
    if (held > kMergeFrom) return taken;
    const std::size_t next = where.chunk + 1;
    if (next < chunks.size() && chunk.size() + chunks[next]->size() <= kMergedMax) {
      const Chunk& following = *chunks[next];
      chunk.insert(chunk.end(), following.begin(), following.end());
      chunks.erase(at(next));
      return taken;
    }
    if (where.chunk > 0 && chunk.size() + chunks[where.chunk - 1]->size() <= kMergedMax) {
      Chunk& previous = chunks[where.chunk - 1].make_mut();
      previous.insert(previous.end(), std::make_move_iterator(chunk.begin()),
                      std::make_move_iterator(chunk.end()));
      chunks.erase(at(where.chunk));
    }
    return taken;
  }

 private:
  Chunk& writable_chunk(std::size_t index) { return chunks_.make_mut()[index].make_mut(); }

  base::Shared<std::vector<base::Shared<Chunk>>> chunks_;
};

}  // namespace florn::domain::internal
