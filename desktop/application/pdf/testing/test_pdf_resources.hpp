#pragma once
// TestPdfResources: a PdfResources for tests and benchmarks over real
// things — each text shaped as one line by HarfBuzz from a real font file,
// image assets decoded by the raster decoder, effect rasters prepared by the
// test and handed out once. Test code only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/pdf/pdf_resources.hpp"

namespace florn::application::pdf::testing {

class TestPdfResources final : public PdfResources {
 public:
  TestPdfResources();
  TestPdfResources(const TestPdfResources&) = delete;
  TestPdfResources& operator=(const TestPdfResources&) = delete;
  ~TestPdfResources() override;

  // Texts whose first span names `family` shape with the face at
  // `path`; false when the file cannot be read.
  bool add_font(const std::string& family, const std::string& path, std::uint32_t face_index = 0);
  void add_image(const domain::AssetId& asset, std::vector<std::uint8_t> encoded);
  void add_raster(const PdfTarget& target, PdfRaster raster);

  [[nodiscard]] std::string debug_description(
      base::DescriptionLayout /*layout*/ = base::DescriptionLayout::Compact) const override {
    return "TestPdfResources";
  }
  std::expected<std::vector<PdfGlyph>, std::string> shape_text(const domain::Text& text,
                                                               float width,
                                                               float height) override;
  std::expected<images::DecodedImage, std::string> image(const domain::AssetId& asset) override;
  std::expected<PdfRaster, std::string> rasterize_effects(const domain::Document& document,
                                                          const PdfTarget& target) override;
  domain::layout::Size text(const domain::Text& text, bool wrap, float width) override;

  // The weight number of a span weight (Thin 100 … Black 900).
  static std::uint16_t weight_number(domain::FontWeight weight);

 private:
  struct Shaper;
  // One HarfBuzz font per family and weight, made on first use, as a real
  // shaper keeps its faces.
  const Shaper& shaper(const std::string& family, std::uint16_t weight);

  std::map<std::string, std::shared_ptr<const PdfFont>> fonts_;
  std::map<std::pair<std::string, std::uint16_t>, std::unique_ptr<Shaper>> shapers_;
  std::map<std::string, std::vector<std::uint8_t>> images_;
  std::vector<std::pair<PdfTarget, PdfRaster>> rasters_;
};

// The path of a font file of the machine's fonts by file name, or empty.
std::string system_font(const std::string& file_name);

}  // namespace florn::application::pdf::testing
