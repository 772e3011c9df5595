/*
 * Translates diagnostic reasons to their texts and back, and fills the bounded list that holds
 * them. The texts of the fixed kinds are written down once, in `text`; the full table and the
 * reverse lookup are derived from it, so they cannot drift apart. SVG reasons carry their own
 * string, and a separate table lists the ones that can be looked up. `push` and `absorb` keep to
 * the same capacity and only ever set `overflowed`, never clear it.
 */
#include "renderer/canvas/scene_draw/diagnostics.hpp"

#include <utility>

#include "base/variant/overloaded.hpp"

namespace florn::renderer::scene_draw {

// The SVG branch returns a view into this reason's own string, valid only while the reason lives
// and is unchanged; the others return literals. There is no catch-all branch, so a new kind does
// not compile until it has a text here.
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

const std::array<std::string_view, 18>& svg_reason_texts() {
  static constexpr std::array<std::string_view, 18> texts = {
      "unsupported SVG text",           "unsupported SVG filter",
      "unsupported SVG mask",           "unsupported SVG clip paths",
      "unsupported SVG patterns",       "unsupported SVG gradients",
      "unsupported SVG images",         "unsupported SVG use",
      "unsupported SVG style",          "unsupported SVG clip-path",
      "unsupported SVG stroke-dasharray", "unsupported SVG stroke-dashoffset",
      "unsupported SVG vector-effect",  "unsupported SVG display",
      "unsupported SVG visibility",     "unsupported SVG class",
      "unsupported SVG fill paint server", "unsupported SVG stroke paint server",
  };
  return texts;
}

const std::array<std::string_view, 26>& reason_texts() {
  // Built on the first call; the language makes that initialisation happen once even with several
  // threads.
  static const std::array<std::string_view, 26> texts = [] {
    std::array<std::string_view, 26> all{};
    std::size_t at = 0;
    // The SVG texts take places 0 to 17 and the eight fixed kinds 18 to 25. The writes are not
    // bounds-checked, so a kind added below needs a larger array.
    for (const std::string_view svg : svg_reason_texts()) all[at++] = svg;
    for (const DiagnosticReason::Kind& kind :
         {DiagnosticReason::Kind{DiagnosticReason::UnknownKind{}}, DiagnosticReason::Kind{DiagnosticReason::UnsupportedAppearance{}},
          DiagnosticReason::Kind{DiagnosticReason::AssetUnavailable{}}, DiagnosticReason::Kind{DiagnosticReason::DegenerateGeometry{}},
          DiagnosticReason::Kind{DiagnosticReason::ClippedAway{}}, DiagnosticReason::Kind{DiagnosticReason::TextTruncated{}},
          DiagnosticReason::Kind{DiagnosticReason::DanglingOverride{}}, DiagnosticReason::Kind{DiagnosticReason::DanglingStyle{}}}) {
      // The view outlives the temporary reason only because these kinds return literals. An SVG
      // reason in this list would leave a dangling view.
      all[at++] = DiagnosticReason{kind}.text();
    }
    return all;
  }();
  return texts;
}

std::optional<DiagnosticReason> DiagnosticReason::from_text(std::string_view text) {
  // Only the listed SVG texts are recognised; an UnsupportedSvg holding some other string has a
  // text but is not found again from it.
  for (const std::string_view svg : svg_reason_texts()) {
    if (svg == text) return DiagnosticReason{UnsupportedSvg{std::string(svg)}};
  }
  for (const Kind& kind : {Kind{UnknownKind{}}, Kind{UnsupportedAppearance{}}, Kind{AssetUnavailable{}},
                           Kind{DegenerateGeometry{}}, Kind{ClippedAway{}}, Kind{TextTruncated{}},
                           Kind{DanglingOverride{}}, Kind{DanglingStyle{}}}) {
    DiagnosticReason reason{kind};
    if (reason.text() == text) return reason;
  }
  return std::nullopt;
}

void Diagnostics::push(domain::NodeId node, DiagnosticReason reason) {
  // The first 256 entries are kept and later ones dropped, so the earliest notes of a walk
  // survive.
  if (entries.size() >= capacity) {
    overflowed = true;
    return;
  }
  entries.push_back({std::move(reason), node});
}

void Diagnostics::absorb(const Diagnostics& other) {
  for (const Diagnostic& entry : other.entries) {
    // With 250 entries here and 10 in the other list, six are copied and the seventh sets the flag
    // and ends the loop.
    if (entries.size() >= capacity) {
      overflowed = true;
      break;
    }
    entries.push_back(entry);
  }
  // Needed even when all entries fitted: the other list may already have dropped some of its own.
  overflowed = overflowed || other.overflowed;
}

}  // namespace florn::renderer::scene_draw
