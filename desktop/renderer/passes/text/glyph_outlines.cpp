// Shaper::glyph_outlines and the outline sink: glyph outlines read by
// FreeType (wght axis set, light hinting unless the key disables it), with
// HarfBuzz's glyph drawing as the fallback extraction.

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb.h>

#include "renderer/passes/text/internal/numbers.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::text {
namespace {

namespace engine = florn::text;

// Horizontal shift per unit of height, used when a key asks for a fake italic.
constexpr float italic_shear = 0.249328F;  // tan 14°
constexpr std::uint32_t wght_tag = FT_MAKE_TAG('w', 'g', 'h', 't');


// ---- FreeType outline decomposition --------------------------------------

int ft_move(const FT_Vector* to, void* user) {
  // FreeType gives coordinates in 26.6 fixed point, so 96 becomes 1.5 pixels. Returning 0 lets the
  // decomposition go on; any other value would abort it.
  static_cast<OutlineCommands*>(user)->move_to(to->x / 64.0F, to->y / 64.0F);
  return 0;
}
int ft_line(const FT_Vector* to, void* user) {
  static_cast<OutlineCommands*>(user)->line_to(to->x / 64.0F, to->y / 64.0F);
  return 0;
}
int ft_conic(const FT_Vector* c, const FT_Vector* to, void* user) {
  static_cast<OutlineCommands*>(user)->quad_to(c->x / 64.0F, c->y / 64.0F, to->x / 64.0F, to->y / 64.0F);
  return 0;
}
int ft_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  static_cast<OutlineCommands*>(user)->curve_to(c1->x / 64.0F, c1->y / 64.0F, c2->x / 64.0F, c2->y / 64.0F,
                                                to->x / 64.0F, to->y / 64.0F);
  return 0;
}

// ---- HarfBuzz drawing (the fallback) --------------------------------------

struct HbSink {
  OutlineCommands* out;
  // Pixels per font unit, size / units per em: at size 16 with 2048 units per em, a coordinate of
  // 1024 lands at 8.
  float scale;
};
void hb_move(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* s = static_cast<HbSink*>(data);
  s->out->move_to(x * s->scale, y * s->scale);
}
void hb_line(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
  auto* s = static_cast<HbSink*>(data);
  s->out->line_to(x * s->scale, y * s->scale);
}
void hb_quad(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
  auto* s = static_cast<HbSink*>(data);
  s->out->quad_to(cx * s->scale, cy * s->scale, x * s->scale, y * s->scale);
}
void hb_cubic(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y,
              float x, float y, void*) {
  auto* s = static_cast<HbSink*>(data);
  s->out->curve_to(c1x * s->scale, c1y * s->scale, c2x * s->scale, c2y * s->scale, x * s->scale,
                   y * s->scale);
}
void hb_close(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) {
  // HarfBuzz reports the end of a contour itself, unlike FreeType, so the move_to or finish that
  // follows finds a Close already there and adds no second one.
  static_cast<HbSink*>(data)->out->close();
}

hb_draw_funcs_t* draw_funcs() {
  // Built once on first use and kept for the life of the process; it holds no per-glyph state,
  // since the sink travels in the data pointer of each draw call.
  static hb_draw_funcs_t* funcs = [] {
    hb_draw_funcs_t* f = hb_draw_funcs_create();
    hb_draw_funcs_set_move_to_func(f, hb_move, nullptr, nullptr);
    hb_draw_funcs_set_line_to_func(f, hb_line, nullptr, nullptr);
    hb_draw_funcs_set_quadratic_to_func(f, hb_quad, nullptr, nullptr);
    hb_draw_funcs_set_cubic_to_func(f, hb_cubic, nullptr, nullptr);
    hb_draw_funcs_set_close_path_func(f, hb_close, nullptr, nullptr);
    hb_draw_funcs_make_immutable(f);
    return f;
  }();
  return funcs;
}

// Slants around the baseline: a point at y = 10 moves right by about 2.49, one at y = 0 stays.
// Unused coordinate pairs are zero and remain zero, so the loop needs no check of the tag.
void shear(std::vector<OutlineCommand>& commands) {
  for (OutlineCommand& c : commands) {
    for (int i = 0; i < 6; i += 2) c.p[i] += italic_shear * c.p[i + 1];
  }
}

// Number of coordinate pairs a command really uses, control points included. It keeps the zero
// padding in the command's array out of the bounds; Close has none.
int points_of(std::uint32_t tag) {
  switch (tag) {
    case OutlineCommand::MoveTo:
    case OutlineCommand::LineTo: return 1;
    case OutlineCommand::CurveTo: return 3;
    case OutlineCommand::QuadTo: return 2;
    default: return 0;
  }
}

// The engine's own extraction: HarfBuzz draws the glyph at the key's weight.
std::vector<OutlineCommand> engine_outline(engine::FontDatabase& db, const GlyphKey& key) {
  OutlineCommands sink;
  hb_font_t* font = db.shaping_font(key.face, key.weight);
  const engine::LoadedFace* loaded = db.load(key.face);
  // Written as a negated comparison so that a NaN size is turned away together with zero and
  // negative ones.
  if (font == nullptr || loaded == nullptr || !(key.size() > 0.0F)) return {};
  HbSink data{&sink, key.size() / static_cast<float>(loaded->units_per_em)};
  hb_font_get_glyph_shape(font, key.glyph, draw_funcs(), &data);
  sink.finish();
  auto commands = std::move(sink.commands());
  // finish adds a Close even to an empty sink, so a single command means that nothing was drawn.
  if (commands.size() <= 1) return {};
  // The slant is applied here, so the caller must not shear the result again.
  if ((key.flags & GlyphKey::fake_italic) != 0) shear(commands);
  return commands;
}

// Whether FreeType may outline the face: an OpenType signature, a head
// table of at least 54 bytes and a units-per-em.
bool readable_sfnt(const engine::LoadedFace& face) {
  const auto& bytes = *face.bytes;
  if (bytes.size() < 4) return false;
  const std::uint8_t* b = bytes.data();
  const bool signature = (b[0] == 0 && b[1] == 1 && b[2] == 0 && b[3] == 0) ||
                         std::memcmp(b, "OTTO", 4) == 0 || std::memcmp(b, "true", 4) == 0 ||
                         std::memcmp(b, "ttcf", 4) == 0;
  if (!signature) return false;
  FT_ULong length = 0;
  // With a null buffer and a length of zero, FreeType only reports the size of the table and
  // copies nothing.
  if (FT_Load_Sfnt_Table(face.ft_face, TTAG_head, 0, nullptr, &length) != 0 || length < 54) return false;
  return face.ft_face->units_per_EM != 0;
}

// Sets the wght axis (others at their defaults); nothing for faces without it.
void set_weight(FT_Library library, FT_Face face, std::uint16_t weight) {
  if (!FT_HAS_MULTIPLE_MASTERS(face)) return;
  FT_MM_Var* mm = nullptr;
  if (FT_Get_MM_Var(face, &mm) != 0) return;
  const FT_UInt axes = std::min<FT_UInt>(mm->num_axis, 32);
  FT_Fixed coords[32];
  bool has_wght = false;
  for (FT_UInt i = 0; i < axes; ++i) {
    // Each axis starts at its default, and only wght is then overridden, because the coordinates
    // are handed over as one array.
    coords[i] = mm->axis[i].def;
    if (mm->axis[i].tag != wght_tag) continue;
    has_wght = true;
    const float lo = static_cast<float>(mm->axis[i].minimum) / 65536.0F;
    const float hi = static_cast<float>(mm->axis[i].maximum) / 65536.0F;
    // Axis limits and coordinates are 16.16 fixed point. A weight of 950 on an axis from 100 to
    // 900 is clamped to 900 and stored as 900 × 65536.
    const float w = std::clamp(static_cast<float>(weight), lo, hi);
    coords[i] = static_cast<FT_Fixed>(w * 65536.0F + 0.5F);
  }
  if (has_wght) FT_Set_Var_Design_Coordinates(face, axes, coords);
  // FreeType allocated the axis description, so it must be released with the library the face
  // belongs to.
  FT_Done_MM_Var(library, mm);
}

// Compares just what the face setup depends on. Glyph and subpixel bins may differ within a run,
// as they are handled key by key.
bool same_run(const GlyphKey& a, const GlyphKey& b) {
  return a.face == b.face && a.size_bits == b.size_bits && a.weight == b.weight && a.flags == b.flags;
}

}  // namespace

// ===== Outline sink =======================================================

void OutlineCommands::move_to(float x, float y) {
  // FreeType has no callback for the end of a contour, so the start of the next one closes the one
  // before; finish closes the last.
  if (!commands_.empty() && commands_.back().tag != OutlineCommand::Close) close();
  commands_.push_back(OutlineCommand{OutlineCommand::MoveTo, {x, y, 0, 0, 0, 0}});
}
void OutlineCommands::line_to(float x, float y) {
  commands_.push_back(OutlineCommand{OutlineCommand::LineTo, {x, y, 0, 0, 0, 0}});
}
void OutlineCommands::quad_to(float cx, float cy, float x, float y) {
  commands_.push_back(OutlineCommand{OutlineCommand::QuadTo, {cx, cy, x, y, 0, 0}});
}
void OutlineCommands::curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  commands_.push_back(OutlineCommand{OutlineCommand::CurveTo, {c1x, c1y, c2x, c2y, x, y}});
}
void OutlineCommands::close() { commands_.push_back(OutlineCommand{OutlineCommand::Close, {}}); }
void OutlineCommands::finish() {
  if (commands_.empty() || commands_.back().tag != OutlineCommand::Close) close();
}

// ===== Glyph outlines =====================================================

GlyphPixelBox glyph_pixel_box(const float (&bounds)[4], const GlyphKey& key) {
  GlyphPixelBox box;
  box.dx = static_cast<float>(key.x_bin) / 4.0F;
  box.dy = static_cast<float>(key.y_bin) / 4.0F;
  if ((key.flags & GlyphKey::pixel_font) != 0) {
    // Pixel fonts move by whole pixels only: bins 0 and 1 become 0, bins 2 and 3 become 1.
    box.dx = internal::round_half_away(box.dx);
    box.dy = internal::round_half_away(box.dy);
  }
  box.left = std::floor(bounds[0] + box.dx);
  box.top = std::ceil(bounds[3] + box.dy);
  box.width = std::ceil(bounds[2] + box.dx) - box.left;
  box.height = box.top - std::floor(bounds[1] + box.dy);
  return box;
}

// Takes the bounds over all points, control points too. A curve stays within the hull of its
// points, so the box encloses it but can be larger than the ink.
GlyphOutline measure_outline(std::vector<OutlineCommand> commands, const GlyphKey& key) {
  GlyphOutline outline;
  if (commands.empty()) return outline;
  float bounds[4] = {INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const OutlineCommand& c : commands) {
    for (int p = 0; p < points_of(c.tag); ++p) {
      bounds[0] = std::min(bounds[0], c.p[2 * p]);
      bounds[1] = std::min(bounds[1], c.p[2 * p + 1]);
      bounds[2] = std::max(bounds[2], c.p[2 * p]);
      bounds[3] = std::max(bounds[3], c.p[2 * p + 1]);
    }
  }
  // Without a point the bounds keep their starting infinities, the minimum above the maximum, and
  // the outline stays at its defaults.
  if (!(bounds[0] <= bounds[2])) return outline;  // no points at all
  // Stored without the subpixel shift, which goes into offset separately.
  std::copy(bounds, bounds + 4, outline.bounds);
  const GlyphPixelBox box = glyph_pixel_box(bounds, key);
  outline.offset[0] = box.dx;
  outline.offset[1] = box.dy;
  const float left = box.left;
  const float top = box.top;
  const float width = box.width;
  const float height = box.height;
  // Converting an out-of-range float to an integer is undefined, so both helpers clamp first to
  // limits that fit in 32 bits.
  auto to_i32 = [](float v) { return static_cast<std::int32_t>(std::clamp(v, -2.0e9F, 2.0e9F)); };
  auto to_u32 = [](float v) { return v > 0.0F ? static_cast<std::uint32_t>(std::min(v, 4.0e9F)) : 0U; };
  outline.left = to_i32(left);
  outline.top = to_i32(top);
  outline.width = to_u32(width);
  outline.height = to_u32(height);
  // A box without area keeps its measurements but gets no commands, so there is nothing to
  // rasterise.
  if (outline.width == 0 || outline.height == 0) return outline;
  outline.commands = std::make_shared<const std::vector<OutlineCommand>>(std::move(commands));
  return outline;
}

// Gives one outline per key at the same index, duplicates being worked out anew. Neighbouring keys
// that share face, size, weight and flags form a run that sets up the face once, so keys grouped
// this way cost less. A glyph without contours leaves a default entry.
std::vector<GlyphOutline> Shaper::glyph_outlines(std::span<const GlyphKey> keys) {
  std::vector<GlyphOutline> out(keys.size());
  engine::FontDatabase& db = fonts_->database();
  FT_Outline_Funcs funcs{ft_move, ft_line, ft_conic, ft_cubic, 0, 0};
  std::size_t i = 0;
  while (i < keys.size()) {
    std::size_t end = i + 1;
    while (end < keys.size() && same_run(keys[i], keys[end])) ++end;
    const GlyphKey& run = keys[i];
    const float size = run.size();
    const engine::LoadedFace* face = db.load(run.face);
    const engine::FaceRecord* record = db.face(run.face);
    // Counts runs, not distinct faces: keys on faces A, A, B, A add 3.
    ++outline_face_loads_;
    const bool readable = face != nullptr && record != nullptr && record->scalable && size > 0.0F &&
                          std::isfinite(size) && readable_sfnt(*face);
    FT_Int32 load_flags = FT_LOAD_NO_BITMAP;
    if (readable) {
      FT_Face ft = face->ft_face;
      // Weight and size are state of the shared FreeType face, so they are set again for each run
      // before its glyphs are loaded.
      set_weight(db.library(), ft, run.weight);
      // Size in 26.6 units, rounded: 13.5 becomes 864. The cap keeps the conversion in range, and
      // at 72 dpi one point is one pixel.
      const auto char_size = static_cast<FT_F26Dot6>(std::min(size, 1.0e6F) * 64.0F + 0.5F);
      const bool sized = FT_Set_Char_Size(ft, 0, std::max<FT_F26Dot6>(char_size, 1), 72, 72) == 0;
      // Above 1000 pixels hinting is dropped even if the key allows it.
      const bool hinted = (run.flags & GlyphKey::no_hinting) == 0 && sized && size <= 1000.0F;
      load_flags |= hinted ? FT_LOAD_TARGET_LIGHT : FT_LOAD_NO_HINTING;
      // Marks the run as not loadable, which sends every key in it to the HarfBuzz fallback.
      if (!sized) load_flags = -1;
    }
    for (std::size_t k = i; k < end; ++k) {
      const GlyphKey& key = keys[k];
      std::vector<OutlineCommand> commands;
      if (readable && load_flags != -1 &&
          FT_Load_Glyph(face->ft_face, key.glyph, load_flags) == 0 &&
          face->ft_face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        OutlineCommands sink;
        // The loaded glyph lives in the face's single slot and the next load overwrites it, so it
        // is copied into the sink at once.
        if (FT_Outline_Decompose(&face->ft_face->glyph->outline, &funcs, &sink) == 0) {
          sink.finish();
          commands = std::move(sink.commands());
          if (commands.size() <= 1) commands.clear();
          if (!commands.empty() && (key.flags & GlyphKey::fake_italic) != 0) shear(commands);
        }
      }
      // Reached by unreadable faces, failed loads, glyphs that are not outlines and blank glyphs
      // alike; a space comes back empty here too and is skipped.
      if (commands.empty()) commands = engine_outline(db, key);
      if (commands.empty()) continue;
      out[k] = measure_outline(std::move(commands), key);
    }
    i = end;
  }
  return out;
}

}  // namespace florn::renderer::text
