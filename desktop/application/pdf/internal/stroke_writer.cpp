/*
 * Turns a node's strokes and shaped text into content-stream operators. Each visible stroke paint
 * becomes its own q ... Q group, which selects a solid colour or a tiling pattern and then strokes
 * the outline. Text goes glyph by glyph: the font entry is found or added, the glyph gets a code
 * in it, and a text object shows that code. Both paths record what they use in the shared
 * WriterState, so fonts, codes and resources have to be written out after the drawing that needs
 * them.
 */
#include "application/pdf/internal/stroke_writer.hpp"

#include <algorithm>
#include <limits>

#include "application/pdf/internal/paint_fill.hpp"
#include "base/text/format.hpp"

namespace florn::application::pdf::internal {

namespace {

using domain::Paint;
using domain::Stroke;
using domain::StrokeAlignment;

int cap_code(domain::StrokeCap cap) {
  switch (cap) {
    case domain::StrokeCap::Butt: return 0;
    case domain::StrokeCap::Round: return 1;
    case domain::StrokeCap::Square: return 2;
  }
  std::unreachable();
}

int join_code(domain::StrokeJoin join) {
  switch (join) {
    case domain::StrokeJoin::Miter: return 0;
    case domain::StrokeJoin::Round: return 1;
    case domain::StrokeJoin::Bevel: return 2;
  }
  std::unreachable();
}

// The font entry for a glyph: the same shared data, or equal bytes and face,
// at the same weight; a new entry reserves its Type0 number.
std::size_t font_index(WriterState& state, const PdfGlyph& glyph) {
  for (std::size_t i = 0; i < state.fonts.size(); ++i) {
    const UsedFont& used = state.fonts[i];
    if (used.weight != glyph.weight) continue;
    if (used.font == glyph.font) return i;
    // Equal bytes let a face that was loaded twice share one entry; comparing the pointers first
    // avoids that long comparison in the common case.
    if (used.font->face_index == glyph.font->face_index && used.font->bytes == glyph.font->bytes) {
      return i;
    }
  }
  // Entries are only appended, so an index stays valid as the resource name "F" plus index, as
  // write_resource_dict lists it.
  state.fonts.push_back({glyph.font, glyph.weight, {}, state.reserve()});
  return state.fonts.size() - 1;
}

// Slant of synthetic italic: about 12 degrees.
constexpr float kSyntheticSlant = 0.21255656F;

}  // namespace

std::expected<void, PdfError> write_strokes(WriterState& state, PdfSyntax& content,
                                            std::span<const Stroke> strokes,
                                            std::string_view outline, const Box& box,
                                            bool even_odd, domain::BlendMode mode, float opacity,
                                            const base::Affine2& node_to_default) {
  for (const Stroke& stroke : strokes) {
    // Written as a negation so that a NaN width is skipped as well.
    if (!(stroke.width > 0.0F)) continue;
    for (const Paint& paint : stroke.paints) {
      if (!paint_is_visible(paint)) continue;
      content.raw("q\n");
      // PDF centres a stroke on its path. Inside and outside strokes are therefore drawn twice as
      // wide and clipped to one side: a width of 2 inside is written "4 w", of which 2 remain
      // visible.
      float line_width = stroke.width * 2.0F;
      const float margin = stroke.outset() + 1.0F;
      switch (stroke.alignment) {
        case StrokeAlignment::Inside:
          content.raw(outline).raw(even_odd ? "W* n\n" : "W n\n");
          break;
        case StrokeAlignment::Center:
          line_width = stroke.width;
          break;
        case StrokeAlignment::Outside:
          // Under the even-odd rule a point inside both this rectangle and the outline is crossed
          // twice and drops out, leaving only the ring around the shape. A box of 10 by 10 with an
          // outset of 3 gets a margin of 4, so the rectangle is "-4 -4 18 18 re".
          content.op({box.x - margin, box.y - margin, box.width + 2.0F * margin,
                      box.height + 2.0F * margin},
                     "re");
          content.raw(outline).raw("W* n\n");
          break;
      }
      if (const auto* solid = std::get_if<Paint::Solid>(&paint.kind)) {
        write_ext_gstate(state, content, mode, solid->color.alpha * opacity);
        const auto rgb = device_rgb(solid->color);
        content.op({rgb[0], rgb[1], rgb[2]}, "RG");
      } else {
        // The paint's own alpha is drawn into the pattern cell, so only the node's opacity belongs
        // here.
        write_ext_gstate(state, content, mode, opacity);
        if (auto done = stroke_pattern(state, content, paint, box, margin, node_to_default); !done) return done;
      }
      content.op({line_width}, "w").op({stroke.miter_limit}, "M");
      content.raw(fmt::format("{} J\n{} j\n", cap_code(stroke.cap), join_code(stroke.join)));
      content.raw("[");
      for (std::size_t i = 0; i < stroke.dashes.size(); ++i) {
        if (i > 0) content.raw(" ");
        // A separate buffer avoids the space number() would put after "[", giving "[4 2.5]".
        // absorb() then hands on its finite flag, which would otherwise be lost with the buffer.
        PdfSyntax dash;
        dash.number(stroke.dashes[i]);
        content.absorb(dash);
        content.raw(dash.text());
      }
      // The outline is written again because a path used for clipping is ended by "n" and cannot
      // be stroked afterwards.
      content.raw("] ").op({stroke.dash_offset}, "d").raw(outline).raw("S\nQ\n");
    }
  }
  return {};
}

std::expected<void, PdfError> stroke_pattern(WriterState& state, PdfSyntax& content,
                                             const Paint& paint, const Box& box, float outset,
                                             const base::Affine2& node_to_default) {
  const float cx = box.x - outset;
  const float cy = box.y - outset;
  const float cw = box.width + 2.0F * outset;
  const float ch = box.height + 2.0F * outset;
  PdfSyntax cell;
  PdfSyntax path;
  path.op({cx, cy, cw, ch}, "re");
  // The clip path covers the grown cell, but the paint is laid out in the plain box, so it lines
  // up with a fill of the same node. Blend mode and opacity are neutral because the caller has
  // already set them for the stroke itself.
  if (auto done = fill_with_paint(state, cell, paint, domain::BlendMode::Normal, path.text(), false,
                                  box.x, box.y, box.width, box.height, 1.0F);
      !done) {
    return done;
  }
  const Resource pattern = register_resource(state, "Pattern");
  PdfSyntax d;
  d.absorb(path);
  d.absorb(cell);
  d.key("Type").name("Pattern").key("PatternType").integer(1);
  d.key("PaintType").integer(1).key("TilingType").integer(1);
  d.key("BBox").numbers({cx, cy, cx + cw, cy + ch});
  // PDF does not allow a step of 0, hence the floor of 1.
  d.key("XStep").number(cw > 1.0F ? cw : 1.0F);
  d.key("YStep").number(ch > 1.0F ? ch : 1.0F);
  d.key("Resources");
  // Must follow the drawing of the cell: it lists the resources registered so far, including those
  // the cell has just added.
  write_resource_dict(state, d, false, {"XObject", "Shading", "ExtGState"});
  // The cell is laid out in the node's space; the matrix puts pattern space
  // there, so a gradient or image in the cell lines up with the node.
  const base::Affine2& m = node_to_default;
  d.key("Matrix").numbers({m.a, m.b, m.c, m.d, m.e, m.f});
  state.writer.write_stream(pattern.number, d, cell.text());
  content.raw(fmt::format("/Pattern CS /{} SCN\n", pattern.name));
  return {};
}

std::expected<void, PdfError> draw_text_runs(WriterState& state, PdfSyntax& content,
                                             const domain::Text& text, float width, float height,
                                             domain::BlendMode mode, float opacity) {
  auto glyphs = state.port.shape_text(text, width, height);
  if (!glyphs) return std::unexpected(PdfError::Passed{glyphs.error()});
  for (const PdfGlyph& glyph : *glyphs) {
    if (glyph.font == nullptr) return std::unexpected(PdfError::Passed{"shaped font face was unloaded"});
    const std::size_t index = font_index(state, glyph);
    UsedFont& font = state.fonts[index];
    // The cluster text is part of the key, so one glyph standing for two different texts gets two
    // codes.
    const auto key = std::make_pair(glyph.glyph_id, glyph.cluster_text);
    auto found = font.glyphs.find(key);
    if (found == font.glyphs.end()) {
      // Codes are 16 bits and start at 1. The entry that finds 65534 others takes code 65535, and
      // the next new one is refused.
      if (font.glyphs.size() >= std::numeric_limits<std::uint16_t>::max()) {
        return std::unexpected(PdfError::Refused{"PDF font uses more than 65535 glyph codes"});
      }
      const auto code = static_cast<std::uint16_t>(font.glyphs.size() + 1);
      found = font.glyphs.emplace(key, code).first;
    }
    write_ext_gstate(state, content, mode, glyph.color.alpha * opacity);
    const auto rgb = device_rgb(glyph.color);
    content.op({rgb[0], rgb[1], rgb[2]}, "rg").raw("BT\n");
    // Render mode 3 places the text without painting it; 0 fills it.
    content.raw(fmt::format("{} Tr\n", state.raster_mode ? 3 : 0));
    PdfSyntax size;
    size.number(glyph.font_size);
    content.absorb(size);
    content.raw(fmt::format("/F{} {} Tf\n", index, size.text()));
    const float shear = glyph.synthetic_italic ? kSyntheticSlant : 0.0F;
    // The -1 keeps glyphs upright in a space whose y grows downwards. With the slant, a point 10
    // above the baseline moves about 2.13 to the right.
    content.op({1, 0, shear, -1, glyph.x, glyph.y}, "Tm");
    // Four hex digits make a two-byte code, so code 1 is shown as <0001>.
    content.raw(fmt::format("<{:04X}> Tj\nET\n", found->second));
  }
  return {};
}

}  // namespace florn::application::pdf::internal
