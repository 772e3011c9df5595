#pragma once
// `PackageSizeGauge`: what a document's package files take written compact,
// measured again as the document changes. A scene keeps its node records in
// shared chunks, and an edit copies only the chunk and the records it
// changes; the gauge keeps each scene's nodes as it measured them, with the
// bytes of every record, so the next measure writes only the records that
// are new since. Holding the chunks also means no edit changes them in
// place: a chunk or record known by its address is the one measured.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "base/error/error.hpp"
#include "domain/document/document.hpp"
#include "infrastructure/format/document_write_error.hpp"

namespace florn::infrastructure::storage {

class PackageSizeGauge {
 public:
  // The bytes of the document's files written compact, each with its final
  // line feed: the least a save can write for it.
  [[nodiscard]] base::Result<std::uint64_t, format::DocumentWriteError> measure(const domain::Document& document);

 private:
  using Chunk = domain::OrderedNodes::Order::Chunk;
  struct ChunkBytes {
    std::uint64_t total = 0;
    std::vector<std::uint64_t> records;  // in the chunk's order
  };
  struct SceneMeasure {
    domain::OrderedNodes nodes;
    std::unordered_map<const Chunk*, ChunkBytes> chunks;
  };
  std::unordered_map<domain::SceneId, SceneMeasure> scenes_;
};

}  // namespace florn::infrastructure::storage
