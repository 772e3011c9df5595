/*
 * Collects per-node drawing problems in a list of limited length and gives each reason a short
 * text. Once the list is full, further entries are dropped and `overflowed` records the loss.
 */
#include "renderer/scene_draw/diagnostics.hpp"

#include <utility>

#include "base/variant/overloaded.hpp"

namespace florn::renderer::scene_draw {

// Only the SVG case carries its own text; the others return fixed literals. The visitor has no
// catch-all, so a new reason kind fails to compile until it gets a text here.
std::string_view DiagnosticReason::text() const {
  return std::visit(
      base::Overloaded{
          [](const UnsupportedSvg& svg) -> std::string_view { return svg.text; },
          [](const UnknownKind&) -> std::string_view { return "unknownKind"; },
          [](const UnsupportedAppearance&) -> std::string_view { return "unsupported appearance"; },
          [](const AssetUnavailable&) -> std::string_view { return "asset unavailable"; },
          [](const DegenerateGeometry&) -> std::string_view { return "degenerate geometry"; },
          [](const ClippedAway&) -> std::string_view { return "clipped away"; },
          [](const TextTruncated&) -> std::string_view { return "text truncated"; },
          [](const DanglingOverride&) -> std::string_view { return "dangling override"; },
          [](const DanglingStyle&) -> std::string_view { return "dangling style"; },
      },
      kind);
}

void Diagnostics::push(domain::NodeId node, DiagnosticReason reason) {
  if (entries.size() >= capacity) {
    overflowed = true;
    return;
  }
  entries.push_back({std::move(reason), node});
}

// Copies entries in order until full: with room for one and two incoming, the first is kept and
// the flag set. An overflow already recorded in `other` carries over even if everything fits.
void Diagnostics::absorb(const Diagnostics& other) {
  for (const Diagnostic& entry : other.entries) {
    if (entries.size() >= capacity) {
      overflowed = true;
      break;
    }
    entries.push_back(entry);
  }
  overflowed = overflowed || other.overflowed;
}

}  // namespace florn::renderer::scene_draw
