/*
 * Answers the PDF exporter's requests from what a test has registered beforehand: fonts by family,
 * encoded images by formatted asset id, rasters by target. Drawing and measuring both go through a
 * cached HarfBuzz font and the same line-shaping function, so a measured width is the pen travel
 * that placed the glyphs. The first span's style governs the whole text. A family has to be added
 * before a text naming it is shaped: shaping an unknown one is an error, while measuring it gives
 * zero width.
 */
#include "application/pdf/testing/test_pdf_resources.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <hb-ot.h>
#include <hb.h>

#include "application/raster/decode.hpp"
#include "base/text/format.hpp"

namespace florn::application::pdf::testing {

// Owns a HarfBuzz font, its face and its blob, and shares the PdfFont whose bytes the blob points
// into. The destructor body runs before the members go, so the bytes outlive the HarfBuzz objects.
struct TestPdfResources::Shaper {
  std::shared_ptr<const PdfFont> font;
  hb_blob_t* blob = nullptr;
  hb_face_t* face = nullptr;
  hb_font_t* hb_font = nullptr;
  ~Shaper() {
    hb_font_destroy(hb_font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
  }
};

// Defined here, where Shaper is complete, because destroying the map's unique_ptr<Shaper> values
// needs the full type.
TestPdfResources::TestPdfResources() = default;
TestPdfResources::~TestPdfResources() = default;

// The family must already be registered, since `at` throws otherwise; both callers check that
// first. The reference stays good until the next add_font, which empties the cache.
const TestPdfResources::Shaper& TestPdfResources::shaper(const std::string& family,
                                                         std::uint16_t weight) {
  auto& slot = shapers_[{family, weight}];
  if (slot) return *slot;
  slot = std::make_unique<Shaper>();
  slot->font = fonts_.at(family);
  const PdfFont& font = *slot->font;
  // Read-only mode without a destroy callback makes the blob refer to the bytes instead of copying
  // them, hence the shared font kept in the slot.
  slot->blob = hb_blob_create(reinterpret_cast<const char*>(font.bytes.data()),
                              static_cast<unsigned>(font.bytes.size()), HB_MEMORY_MODE_READONLY,
                              nullptr, nullptr);
  slot->face = hb_face_create(slot->blob, font.face_index);
  slot->hb_font = hb_font_create(slot->face);
  // With the scale equal to the units per em, HarfBuzz reports positions in font design units,
  // which shape_line then multiplies by size / upem.
  const auto upem = static_cast<int>(hb_face_get_upem(slot->face));
  hb_font_set_scale(slot->hb_font, upem, upem);
  // A face without a weight axis ignores this setting and shapes alike at each weight.
  hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), static_cast<float>(weight)};
  hb_font_set_variations(slot->hb_font, &variation, 1);
  return *slot;
}

namespace {

struct Shaped {
  std::vector<PdfGlyph> glyphs;
  float width = 0.0F;
  float ascent = 0.0F;
};

// Places glyphs along one baseline that lies `ascent` below the top of the node. At size 20 with
// 1000 units per em the scale is 0.02, so an advance of 500 moves the pen by 10.
Shaped shape_line(const std::shared_ptr<const PdfFont>& font, hb_font_t* hb_font,
                  const domain::TextSpan& span, const std::string& content) {
  Shaped out;
  const unsigned upem = hb_face_get_upem(hb_font_get_face(hb_font));
  const std::uint16_t weight = TestPdfResources::weight_number(span.style.weight);
  hb_font_extents_t extents{};
  hb_font_get_h_extents(hb_font, &extents);
  const float scale = span.style.size / static_cast<float>(upem);
  out.ascent = static_cast<float>(extents.ascender) * scale;

  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, content.data(), static_cast<int>(content.size()), 0,
                     static_cast<int>(content.size()));
  // Script and direction are taken from the content itself; shaping needs a direction to be set.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(hb_font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  float pen = 0.0F;
  for (unsigned i = 0; i < count; ++i) {
    // Clusters are byte offsets into the UTF-8 content. If "office" shapes with an "ffi" ligature,
    // the clusters are 0, 1, 4, 5, and the second glyph gets bytes 1 up to 4, "ffi".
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
    // HarfBuzz offsets grow upwards and y here grows downwards, so the offset is subtracted.
    glyph.y = out.ascent - static_cast<float>(positions[i].y_offset) * scale;
    glyph.color = span.style.color;
    glyph.font_size = span.style.size;
    // After hb_shape this field holds the glyph index, no longer the character.
    glyph.glyph_id = static_cast<std::uint16_t>(infos[i].codepoint);
    glyph.weight = weight;
    glyph.synthetic_italic = span.style.style == domain::FontStyle::Italic;
    out.glyphs.push_back(std::move(glyph));
    pen += static_cast<float>(positions[i].x_advance) * scale;
  }
  out.width = pen;
  hb_buffer_destroy(buffer);
  return out;
}

}  // namespace

// The enumerators count from zero in steps of one weight class: 0 gives 100, 3 gives 400, 8 gives
// 900.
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
  // Cached shapers may still hold the font this family had before, so they are dropped and rebuilt
  // on next use. Glyphs already handed out keep their font through the shared pointer.
  shapers_.clear();
  return true;
}

void TestPdfResources::add_image(const domain::AssetId& asset, std::vector<std::uint8_t> encoded) {
  // The bytes are stored undecoded, so damaged data shows up only when `image` is called. Adding
  // an asset again replaces its bytes.
  images_[fmt::format("{}", asset)] = std::move(encoded);
}

void TestPdfResources::add_raster(const PdfTarget& target, PdfRaster raster) {
  rasters_.emplace_back(target, std::move(raster));
}

std::expected<std::vector<PdfGlyph>, std::string> TestPdfResources::shape_text(
    const domain::Text& text, float /*width*/, float /*height*/) {
  // A text without spans is a success with no glyphs, and `front` below needs at least one span.
  if (text.spans.empty()) return std::vector<PdfGlyph>{};
  const domain::TextSpan& span = text.spans.front();
  if (!fonts_.contains(span.style.family)) {
    return std::unexpected(std::string("shaped font face was unloaded"));
  }
  const Shaper& s = shaper(span.style.family, weight_number(span.style.weight));
  return shape_line(s.font, s.hb_font, span, text.content()).glyphs;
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
      // Moved out before the erase, which destroys the entry and invalidates the iterator. A
      // target registered twice can be served twice, in the order of adding.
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
  const domain::TextSpan& span = text.spans.front();
  const float size = span.style.size;
  // The height is 1.2 times the size whatever the font says, so size 10 gives 12.
  if (!fonts_.contains(span.style.family)) return {0.0F, size * 1.2F};
  const Shaper& s = shaper(span.style.family, weight_number(span.style.weight));
  return {shape_line(s.font, s.hb_font, span, text.content()).width, size * 1.2F};
}

std::string system_font(const std::string& file_name) {
  for (const char* root : {"/usr/share/fonts"}) {
    std::error_code ec;
    // With the error code, a missing root yields an empty walk instead of an exception, and the
    // result is the empty string.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
      if (entry.path().filename() == file_name) return entry.path().string();
    }
  }
  return {};
}

}  // namespace florn::application::pdf::testing
