#pragma once
// `PackageSizeGauge`: what a document's package files take written compact,
// measured again as the document changes. A scene keeps its node records in
// shared chunks, and an edit copies only the chunks it changes; the gauge
// keeps every chunk it measured, with its bytes, so the next measure writes
// only the chunks that are new since. Holding a chunk also means an edit
// can never change it in place, so a chunk known by its address is the one
// that was measured.

#include <cstdint>
#include <unordered_map>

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
  struct Measured {
    base::Shared<Chunk> chunk;
    std::uint64_t bytes = 0;
  };
  std::unordered_map<const Chunk*, Measured> chunks_;
};

}  // namespace florn::infrastructure::storage
