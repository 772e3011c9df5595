#include "application/pdf/testing/test_pdf_resources.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>
#include <hb-ot.h>
#include <hb.h>

#include "application/raster/decode.hpp"

namespace florn::application::pdf::testing {

namespace {

struct Shaped {
  std::vector<PdfGlyph> glyphs;
  float width = 0.0F;
  float ascent = 0.0F;
};

Shaped shape_line(const std::shared_ptr<const PdfFont>& font, const domain::TextSpan& span,
                  const std::string& content) {
  Shaped out;
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font->bytes.data()),
                                   static_cast<unsigned>(font->bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, font->face_index);
  hb_font_t* hb_font = hb_font_create(face);
  const unsigned upem = hb_face_get_upem(face);
  hb_font_set_scale(hb_font, static_cast<int>(upem), static_cast<int>(upem));
  const std::uint16_t weight = TestPdfResources::weight_number(span.style.weight);
  hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(weight)};
  hb_font_set_variations(hb_font, &variation, 1);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(hb_font, &extents);
  const float scale = span.style.size / static_cast<float>(upem);
  out.ascent = static_cast<float>(extents.ascender) * scale;

  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, content.data(), static_cast<int>(content.size()), 0,
                     static_cast<int>(content.size()));
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(hb_font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  float pen = 0.0F;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned start = infos[i].cluster;
    unsigned end = static_cast<unsigned>(content.size());
    for (unsigned j = i + 1; j < count; ++j) {
      if (infos[j].cluster != start) {
        end = infos[j].cluster;
        break;
      }
    }
    PdfGlyph glyph;
    // Glyphs after the first of a cluster carry no text of their own.
    const bool first = i == 0 || infos[i - 1].cluster != start;
    glyph.cluster_text = first ? content.substr(start, end - start) : std::string();
    glyph.font = font;
    glyph.x = pen + static_cast<float>(positions[i].x_offset) * scale;
    glyph.y = out.ascent - static_cast<float>(positions[i].y_offset) * scale;
    glyph.color = span.style.color;
    glyph.font_size = span.style.size;
    glyph.glyph_id = static_cast<std::uint16_t>(infos[i].codepoint);
    glyph.weight = weight;
    glyph.synthetic_italic = span.style.style == domain::FontStyle::Italic;
    out.glyphs.push_back(std::move(glyph));
    pen += static_cast<float>(positions[i].x_advance) * scale;
  }
  out.width = pen;
  hb_buffer_destroy(buffer);
  hb_font_destroy(hb_font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return out;
}

}  // namespace

std::uint16_t TestPdfResources::weight_number(domain::FontWeight weight) {
  return static_cast<std::uint16_t>((static_cast<int>(weight) + 1) * 100);
}

bool TestPdfResources::add_font(const std::string& family, const std::string& path,
                                std::uint32_t face_index) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  auto font = std::make_shared<PdfFont>();
  font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  font->face_index = face_index;
  fonts_[family] = std::move(font);
  return true;
}

void TestPdfResources::add_image(const domain::AssetId& asset, std::vector<std::uint8_t> encoded) {
  images_[fmt::format("{}", asset)] = std::move(encoded);
}

void TestPdfResources::add_raster(const PdfTarget& target, PdfRaster raster) {
  rasters_.emplace_back(target, std::move(raster));
}

std::expected<std::vector<PdfGlyph>, std::string> TestPdfResources::shape_text(
    const domain::Text& text, float /*width*/, float /*height*/) {
  if (text.spans.empty()) return std::vector<PdfGlyph>{};
  const auto found = fonts_.find(text.spans.front().style.family);
  if (found == fonts_.end()) return std::unexpected(std::string("shaped font face was unloaded"));
  return shape_line(found->second, text.spans.front(), text.content()).glyphs;
}

std::expected<images::DecodedImage, std::string> TestPdfResources::image(
    const domain::AssetId& asset) {
  const auto found = images_.find(fmt::format("{}", asset));
  if (found == images_.end()) return std::unexpected(std::string("PDF image source unavailable"));
  auto decoded = raster::decode(found->second);
  if (!decoded) return std::unexpected(decoded.error().message());
  return std::move(*decoded);
}

std::expected<PdfRaster, std::string> TestPdfResources::rasterize_effects(
    const domain::Document& /*document*/, const PdfTarget& target) {
  for (auto it = rasters_.begin(); it != rasters_.end(); ++it) {
    if (it->first == target) {
      PdfRaster raster = std::move(it->second);
      rasters_.erase(it);
      return raster;
    }
  }
  return std::unexpected(fmt::format("missing 2x PDF effect raster for {}", target.node));
}

domain::layout::Size TestPdfResources::text(const domain::Text& text, bool /*wrap*/,
                                            float /*width*/) {
  if (text.spans.empty()) return {};
  const auto found = fonts_.find(text.spans.front().style.family);
  const float size = text.spans.front().style.size;
  if (found == fonts_.end()) return {0.0F, size * 1.2F};
  return {shape_line(found->second, text.spans.front(), text.content()).width, size * 1.2F};
}

std::string system_font(const std::string& file_name) {
  for (const char* root : {"/usr/share/fonts"}) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
      if (entry.path().filename() == file_name) return entry.path().string();
    }
  }
  return {};
}

}  // namespace florn::application::pdf::testing
