#pragma once
// `DrawnSceneMemo`: the scenes a document has recently drawn (styles, theme
// and instance overrides applied), kept in the document's own
// `DocumentCache`; empty until drawing fills it. `Document::drawn` is the
// only reader and writer.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "domain/scene/ids.hpp"
#include "domain/scene/overrides.hpp"
#include "domain/scene/scene.hpp"
#include "domain/themes/theme.hpp"

namespace florn::domain {

struct DrawnSceneMemo {
  // The most results kept; the oldest goes first.
  static constexpr std::size_t max_entries = 512;

  // One remembered result and everything it was made from.
  struct Entry {
    std::optional<Theme> theme;  // the active theme then, copied whole
    // The derived scene; none when the scene itself was the result.
    std::optional<Scene> drawn;
    // The scene the result was made from (sharing its nodes); none when
    // `drawn` is none.
    std::optional<Scene> source;
    SceneId scene;
    std::uint64_t stamp = 0;
    std::uint64_t styles_digest = 0;
    Overrides overrides;
  };

  std::deque<Entry> entries;  // oldest first
  // Calls that found no matching entry.
  std::uint64_t misses = 0;
};

}  // namespace florn::domain
