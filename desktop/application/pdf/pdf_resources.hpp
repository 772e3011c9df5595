#pragma once
// PdfResources: the port through which the PDF exporter reaches the
// renderer — text shaped exactly as the canvas lays it out, decoded image
// assets and effect rasters prepared before the export — and the records it
// hands out (PdfGlyph, PdfRaster). It is also the layout's text measure.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "application/raster/decoded_image.hpp"
#include "base/text/description.hpp"
#include "domain/layout/measure.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::domain {
class Document;
}

namespace florn::application::pdf {

// A font file's bytes and the face within it, shared by every glyph shaped
// from it.
struct PdfFont {
  std::vector<std::uint8_t> bytes;
  std::uint32_t face_index = 0;
};

struct PdfGlyph {
  std::string cluster_text;  // the characters it stands for; "…" for an ellipsis
  std::shared_ptr<const PdfFont> font;
  float x = 0.0F;  // baseline origin in the node's space
  float y = 0.0F;
  domain::Rgba color;  // the span's, sRGB channels
  float font_size = 0.0F;
  std::uint16_t glyph_id = 0;
  // The weight the span asked for (100 … 900): a variable face is embedded
  // as an instance at this weight.
  std::uint16_t weight = 400;
  // Italic asked of a face that has none: drawn with a slanted text matrix.
  bool synthetic_italic = false;
};

struct PdfTarget {
  domain::SceneId scene;
  domain::NodeId node;
  bool operator==(const PdfTarget&) const = default;
};

// A node with its subtree and effects rendered at twice the scene's
// resolution; origin and size in the root space of the node's scene.
struct PdfRaster {
  images::DecodedImage image;
  float x = 0.0F;
  float y = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
};

class PdfResources : public domain::layout::Measure {
 public:
  // `debug_description`, the first operation, comes with the text measure:
  // what the resources hold, for logs; never parsed.
  // Glyphs in drawing order, placed in the node's own space within a box of
  // `width` × `height`; an error text when the text cannot be shaped.
  [[nodiscard]] virtual std::expected<std::vector<PdfGlyph>, std::string> shape_text(
      const domain::Text& text, float width, float height) = 0;
  // The asset decoded to RGBA8 sRGB (edges 1 … 8192); an error text otherwise.
  [[nodiscard]] virtual std::expected<images::DecodedImage, std::string> image(
      const domain::AssetId& asset) = 0;
  // The raster prepared for exactly `target`; each is handed out once.
  [[nodiscard]] virtual std::expected<PdfRaster, std::string> rasterize_effects(
      const domain::Document& document, const PdfTarget& target) = 0;
};

}  // namespace florn::application::pdf
