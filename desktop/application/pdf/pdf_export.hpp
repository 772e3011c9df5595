#pragma once
// The vector PDF exporter's entry points: `export_pdf` writes nodes of 2D
// scenes as one in-memory PDF 1.7 file, a page per target sized to its
// visual bounds; `target_bounds` and `collect_backdrops` answer, before an
// export, the page rectangle and whether a backdrop raster is needed.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "application/pdf/pdf_error.hpp"
#include "application/pdf/pdf_resources.hpp"
#include "domain/paint/effect.hpp"

namespace florn::domain {
class Document;
}

namespace florn::application::pdf {

// An enabled effect inside a subtree that was drawn as a raster.
struct RasterisedEffect {
  domain::SceneId scene;
  domain::NodeId node;
  std::uint64_t index = 0;  // in the node's effect list
  domain::Effect effect;
  bool operator==(const RasterisedEffect&) const = default;
};

struct PageSize {
  float width = 0.0F;
  float height = 0.0F;
  bool operator==(const PageSize&) const = default;
};

struct PdfExport {
  std::vector<std::uint8_t> bytes;
  std::vector<PageSize> pages;  // in target order, in points
  std::vector<RasterisedEffect> rasterised_effects;
};

struct BackdropNeed {
  bool needed = false;
  float radius = 0.0F;  // the largest background-blur radius; meaningless unless needed
};

struct PageRect {
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
};

// One page per target, in order. Reads `document` only and writes nothing
// to disk; any refusal ends the whole export and nothing is returned.
[[nodiscard]] std::expected<PdfExport, PdfError> export_pdf(const domain::Document& document,
                                                            std::span<const PdfTarget> targets,
                                                            PdfResources& resources);

// The page rectangle of `target` in its scene's root space: the node's box
// through its full transform, grown by its stroke and effect outsets.
[[nodiscard]] std::expected<PageRect, PdfError> target_bounds(const domain::Document& document,
                                                              const PdfTarget& target,
                                                              domain::layout::Measure& measure);

// The area an effect raster of `target` covers: its page rectangle grown
// by everything its effects draw (a blur's tail to three times the blur),
// so no shadow ends in the raster's edge.
[[nodiscard]] std::expected<PageRect, PdfError> effect_raster_bounds(const domain::Document& document,
                                                                     const PdfTarget& target,
                                                                     domain::layout::Measure& measure);
// Whether the target's subtree (instances included) holds a blend mode PDF
// lacks or a background blur, so that the renderer must composite it over
// a backdrop.
[[nodiscard]] std::expected<BackdropNeed, PdfError> collect_backdrops(
    const domain::Document& document, const PdfTarget& target);

}  // namespace florn::application::pdf
