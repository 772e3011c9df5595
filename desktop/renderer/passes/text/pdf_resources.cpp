/*
 * Supplies a PDF export with positioned glyphs, decoded images, effect rasters and text sizes.
 * Glyphs come from the object's own `shaper_`, while sizes come from the shared measuring shaper;
 * both build their requests with `measure::shape_runs_for`. Failures are returned as message
 * strings. Effect rasters are handed over once and then removed, so the object changes as it is
 * used.
 */
#include "renderer/passes/text/pdf_resources.hpp"

#include <algorithm>
#include <map>

#include "application/pdf/pdf_description.hpp"
#include "application/raster/decode.hpp"
#include "renderer/passes/text/measure.hpp"
#include "renderer/passes/text/shaper_description.hpp"
#include "text/fonts/font_database.hpp"
#include "text/layout/text_buffer.hpp"

namespace florn::renderer::text {
namespace {

namespace pdf = application::pdf;

// Also returned when the face is known but its bytes cannot be read or are empty.
constexpr const char* face_unloaded = "shaped font face was unloaded";

// Whether [start, end) is a whole-character range of the text.
bool character_range(std::string_view text, std::size_t start, std::size_t end) {
  // UTF-8 continuation bytes have the form 10xxxxxx. In "é", bytes C3 A9, offset 1 is no boundary
  // because A9 & C0 is 80; offsets 0 and 2 are. An offset past the end is none either.
  auto boundary = [&](std::size_t i) {
    return i == text.size() || (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80);
  };
  return start <= end && end <= text.size() && boundary(start) && boundary(end);
}

}  // namespace

RendererPdfResources::RendererPdfResources(std::shared_ptr<const application::assets::AssetSource> source,
                                           std::vector<Raster> rasters)
    : source_(std::move(source)), rasters_(std::move(rasters)) {}

std::string RendererPdfResources::debug_description(base::DescriptionLayout layout) const {
  base::Description out(layout);
  out.record("RendererPdfResources").field("shaper");
  describe(out, shaper_);
  out.field("source");
  if (source_ == nullptr) {
    out.none();
  } else {
    out.some().name(source_->debug_description()).end();
  }
  out.field("rasters");
  base::describe_value(out, rasters_);
  out.end();
  return out.take();
}

std::expected<std::vector<pdf::PdfGlyph>, std::string> RendererPdfResources::shape_text(const domain::Text& text,
                                                                                       float width,
                                                                                       float height) {
  // A scale of 1 keeps positions in document units, in step with the unscaled font size set below.
  const ShapeRequest request = measure::shape_runs_for(text, width, height, 1.0F);
  const ShapedText& shaped = shaper_.shape(request);
  float offset = 0.0F;
  if (text.vertical_align != domain::TextVerticalAlign::Top) {
    // In a box 100 high, text 60 high leaves 40: the middle moves it down by 20, the bottom by 40.
    // Text taller than the box gets no offset and starts at the top.
    const float spare = std::fmax(height - shaped.height, 0.0F);
    offset = text.vertical_align == domain::TextVerticalAlign::Middle ? spare / 2.0F : spare;
  }
  const std::string content = text.content();
  const auto paragraphs = florn::text::split_paragraphs(content);
  // One font per face for this call, shared by its glyphs, so the bytes are read once however many
  // glyphs use them.
  std::map<FontFaceId, std::shared_ptr<const pdf::PdfFont>> fonts;
  const auto& db = shaper_.font_system().database();
  std::vector<pdf::PdfGlyph> out;
  out.reserve(shaped.glyphs.size());
  const ShapedGlyph* previous = nullptr;
  for (const ShapedGlyph& glyph : shaped.glyphs) {
    pdf::PdfGlyph g;
    if (glyph.line == ShapedGlyph::ellipsis_line) {
      // The ellipsis stands for no range of the source text, so its text is set directly.
      g.cluster_text = "\u2026";
    } else if (previous != nullptr && previous->line == glyph.line && previous->start == glyph.start &&
               previous->end == glyph.end) {
      // When several glyphs in a row draw one cluster, the first carries its text and the rest
      // stay empty; otherwise text read back from the glyphs would repeat it.
      g.cluster_text.clear();
    } else if (glyph.line < paragraphs.size() && character_range(paragraphs[glyph.line].first, glyph.start, glyph.end)) {
      // `start` and `end` are byte offsets within the glyph's own paragraph. A range that cuts a
      // character leaves the text empty.
      g.cluster_text = std::string(paragraphs[glyph.line].first.substr(glyph.start, glyph.end - glyph.start));
    }
    previous = &glyph;
    // The lookup inserts a null entry for a new face, and the reference lets the code below fill
    // it in place.
    auto& font = fonts[glyph.key.face];
    if (!font) {
      const florn::text::FaceRecord* record = db.face(glyph.key.face);
      if (record == nullptr) return std::unexpected(face_unloaded);
      // A face held in memory is used before its path is tried.
      const auto bytes = record->memory ? record->memory : florn::text::read_font_file(record->path);
      if (!bytes || bytes->empty()) return std::unexpected(face_unloaded);
      font = std::make_shared<const pdf::PdfFont>(pdf::PdfFont{*bytes, record->index});
    }
    g.font = font;
    g.x = glyph.x;
    g.y = glyph.baseline + offset;
    if (!text.spans.empty()) {
      // A run index past the last span falls back to that span; with no spans, colour and size
      // keep their defaults.
      const auto& span = text.spans[std::min(glyph.run, text.spans.size() - 1)];
      g.color = span.style.color;
      g.font_size = span.style.size;
    }
    g.glyph_id = glyph.key.glyph;
    g.weight = glyph.key.weight;
    g.synthetic_italic = (glyph.key.flags & GlyphKey::fake_italic) != 0;
    out.push_back(std::move(g));
  }
  return out;
}

std::expected<application::images::DecodedImage, std::string> RendererPdfResources::image(
    const domain::AssetId& asset) {
  if (!source_) return std::unexpected("PDF image source unavailable");
  // The read is bounded, so the limit applies before decoding starts.
  auto bytes = source_->load_bounded(asset, application::assets::kImageAssetReadLimit);
  if (!bytes) return std::unexpected(bytes.error().message());
  auto decoded = application::raster::decode(*bytes);
  if (!decoded) return std::unexpected(decoded.error().message());
  return std::move(*decoded);
}

std::expected<pdf::PdfRaster, std::string> RendererPdfResources::rasterize_effects(
    const domain::Document& /*document*/, const pdf::PdfTarget& target) {
  auto it = std::find_if(rasters_.begin(), rasters_.end(), [&](const Raster& r) { return r.first == target; });
  if (it == rasters_.end()) {
    return std::unexpected("missing 2x PDF effect raster for " + target.node.to_string());
  }
  // The raster is moved out before its entry is erased. A second request for the same target
  // therefore fails, unless the list held that target twice.
  pdf::PdfRaster raster = std::move(it->second);
  rasters_.erase(it);
  return raster;
}

domain::layout::Size RendererPdfResources::text(const domain::Text& text, bool wrap, float width) {
  // The same call as in `layout::Shaper::text`, so the export measures text as layout does.
  const auto [w, h] = measure::measured_within(text, wrap ? std::optional<float>(width) : std::nullopt);
  return {w, h};
}

}  // namespace florn::renderer::text
