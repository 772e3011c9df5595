#pragma once
// What a PDF export draws as raster rather than vector content: nodes with
// an enabled effect or a linear burn or dodge blend, and the backdrop behind
// a background blur. `pdf_effect_snapshots` prepares, for each such node, a
// private copy of the document in which the GPU can draw it alone (or, for a
// backdrop, with everything painted above it hidden). The document given is
// never changed.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "application/pdf/pdf_resources.hpp"
#include "domain/document/document.hpp"

namespace florn::renderer::window {

// Levels below the target the collection walks; children and instance
// mains count alike.
inline constexpr std::uint32_t kPdfSnapshotDepth = 64;

struct PdfEffectSnapshot {
  std::unique_ptr<domain::Document> document;
  domain::SceneId scene;  // the drawn scene the node lies in
  domain::NodeId node;
};

// One snapshot per rasterised node in walk order; with a backdrop exactly
// one, of the target itself. The first refusal's text otherwise.
[[nodiscard]] std::expected<std::vector<PdfEffectSnapshot>, std::string> pdf_effect_snapshots(
    const domain::Document& document, const application::pdf::PdfTarget& target);

// The walk below `node` of `drawn` at `depth`; `isolate` snapshots the node
// itself as a backdrop. Appends to `out`; the first refusal's text.
[[nodiscard]] std::expected<void, std::string> collect_pdf_effect_snapshots(const domain::Document& document,
                                                                           const domain::Scene& drawn,
                                                                           const domain::NodeId& node,
                                                                           std::uint32_t depth, bool isolate,
                                                                           std::vector<PdfEffectSnapshot>& out);

}  // namespace florn::renderer::window
