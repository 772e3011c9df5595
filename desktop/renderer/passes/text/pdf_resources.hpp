#pragma once
// RendererPdfResources: the renderer's side of a PDF export — text shaped by
// the export's own shaper into glyphs carrying their font files, image
// assets read and decoded in process, and effect rasters prepared before the
// export, each handed out once. Measuring goes through the process-wide
// measuring shaper. Used on the export worker thread only.

#include <expected>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "application/assets/asset_source.hpp"
#include "application/pdf/pdf_resources.hpp"
#include "base/text/description.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text {

class RendererPdfResources final : public application::pdf::PdfResources {
 public:
  using Raster = std::pair<application::pdf::PdfTarget, application::pdf::PdfRaster>;

  RendererPdfResources(std::shared_ptr<const application::assets::AssetSource> source,
                       std::vector<Raster> rasters);

  // Glyphs of the text set in a `width` × `height` box; "shaped font face
  // was unloaded" when a face's bytes can no longer be read.
  std::expected<std::vector<application::pdf::PdfGlyph>, std::string> shape_text(const domain::Text& text,
                                                                                 float width,
                                                                                 float height) override;
  // "PDF image source unavailable" without a source; otherwise the asset
  // read (at most 32 MiB) and decoded, or the asset or decode error's text.
  std::expected<application::images::DecodedImage, std::string> image(const domain::AssetId& asset) override;
  // The raster prepared for the target, once; "missing 2x PDF effect raster
  // for <node id>" otherwise.
  std::expected<application::pdf::PdfRaster, std::string> rasterize_effects(
      const domain::Document& document, const application::pdf::PdfTarget& target) override;
  domain::layout::Size text(const domain::Text& text, bool wrap, float width) override;

  [[nodiscard]] Shaper& shaper() { return shaper_; }
  // "RendererPdfResources { shaper: Shaper { .. }, source: None, rasters: [] }":
  // the shaper's counts, the asset source's own description and every
  // prepared raster not handed out yet, pixel bytes included.
  [[nodiscard]] std::string debug_description(
      base::DescriptionLayout layout = base::DescriptionLayout::Compact) const override;

 private:
  Shaper shaper_;
  std::shared_ptr<const application::assets::AssetSource> source_;
  std::vector<Raster> rasters_;
};

}  // namespace florn::renderer::text
