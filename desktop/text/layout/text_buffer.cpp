/*
 * Turns paragraphs of attributed text into lines of positioned glyphs. `TextBuffer::layout` drives
 * the work: a paragraph is cut into pieces of one span, face and direction, shaped by HarfBuzz
 * through the word cache of `FontSystem`, filled into lines, put in visual order and lastly
 * aligned. Glyph ranges stay byte offsets in the paragraph throughout, while x is first relative
 * to the piece and then to the line. Lines have to be broken in logical order before they are
 * reordered, and alignment waits until all paragraphs are measured.
 */
#include "text/layout/text_buffer.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

namespace florn::text {
namespace {

// ===== UTF-8 ==============================================================

// The code point at `i` and its length; malformed bytes read as U+FFFD one
// byte long.
std::pair<char32_t, std::size_t> decode(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1};
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
  // Lead bytes 0xC0 and 0xC1 could only begin overlong forms, so they are refused here; the range
  // checks below refuse longer overlong forms and surrogates. The bytes E2 82 AC give 0x2000 |
  // 0x80 | 0x2C, which is U+20AC. The length is at least 1, so loops that step by it come to an
  // end.
  if ((b0 & 0xE0) == 0xC0 && b0 >= 0xC2 && cont(1)) return {((b0 & 0x1FU) << 6) | byte(1), 2};
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    const char32_t c = ((b0 & 0x0FU) << 12) | (byte(1) << 6) | byte(2);
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
  }
  if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    const char32_t c = ((b0 & 0x07U) << 18) | (byte(1) << 12) | (byte(2) << 6) | byte(3);
    if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
  }
  return {0xFFFD, 1};
}

// ICU's test leaves out the no-break space U+00A0, so it is added by hand.
bool is_space(char32_t c) { return u_isWhitespace(static_cast<UChar32>(c)) != 0 || c == 0xA0; }

// Characters that stay in the face of the character before them.
bool joins_previous(char32_t c) {
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK ||
         c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// ===== Paragraph shaping ==================================================

// A shaped piece of a paragraph: one face, one span, between two line-break
// opportunities.
struct Piece {
  // Byte offsets in the paragraph, the end exclusive; the next piece starts where this one ends.
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<LayoutGlyph> glyphs;  // x relative to the piece's start
  float width = 0.0F;
  float trailing_space = 0.0F;  // advance of trailing white space
  // False where a piece ends only because the span, face or direction changes, which lets
  // `break_lines` keep the pieces of one word together.
  bool break_after = false;     // a line may end after this piece
  float ascent = 0.0F;
  float descent = 0.0F;
};

struct Cluster {
  std::size_t first = 0;  // glyph range in the piece
  std::size_t last = 0;
  float width = 0.0F;
};

}  // namespace

// ===== Paragraphs =========================================================

std::string_view line_ending_text(LineEnding ending) {
  // Joining each paragraph's text with these bytes gives back exactly the text that
  // `split_paragraphs` took apart.
  switch (ending) {
    case LineEnding::None: return "";
    case LineEnding::Lf: return "\n";
    case LineEnding::CrLf: return "\r\n";
    case LineEnding::Cr: return "\r";
    case LineEnding::LfCr: return "\n\r";
  }
  std::unreachable();
}

// The first span that holds the byte wins, and bytes outside the spans take the defaults. The
// result has to be a reference into the paragraph: `shape_paragraph` compares addresses to notice
// a change of span and keeps the pointers until shaping is done.
const Attrs& Paragraph::attrs_at(std::size_t byte) const {
  for (const AttrSpan& span : spans) {
    if (byte >= span.start && byte < span.end) return span.attrs;
  }
  return defaults;
}

std::vector<std::pair<std::string_view, LineEnding>> split_paragraphs(std::string_view text) {
  std::vector<std::pair<std::string_view, LineEnding>> out;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    // Two different line-end characters in a row make one ending, while two equal ones make two
    // and leave an empty paragraph between them. "a\r\nb\n" gives "a" with CrLf, "b" with Lf, and
    // a last empty paragraph with no ending.
    const bool pair = i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != c;
    LineEnding ending = c == '\n' ? (pair ? LineEnding::LfCr : LineEnding::Lf)
                                  : (pair ? LineEnding::CrLf : LineEnding::Cr);
    out.emplace_back(text.substr(start, i - start), ending);
    i += pair ? 2 : 1;
    start = i;
  }
  out.emplace_back(text.substr(start), LineEnding::None);
  return out;
}

LayoutGlyph::Physical LayoutGlyph::physical(float origin_x, float origin_y, float scale) const {
  Physical out;
  const auto [ix, x_bin] = quarter_bin((x + x_offset) * scale + origin_x);
  // Glyph offsets point up while pixel rows run down, hence the sign. The line's baseline is not
  // added here, so `origin_y` has to carry it. Vertical positions are whole pixels, which is why
  // the key's `y_bin` stays 0.
  const float y = std::trunc((-y_offset) * scale + origin_y);
  out.x = ix;
  // 2147483520 is the largest float below 2^31, so the cast stays in range; NaN and infinities
  // give 0.
  out.y = std::isfinite(y) ? static_cast<std::int32_t>(std::clamp(y, -2147483648.0F, 2147483520.0F)) : 0;
  out.key.face = face;
  out.key.glyph = glyph_id;
  // The key holds the size after scaling: 16 at scale 1.5 is keyed as 24, so each scale gets an
  // image of its own.
  out.key.size_bits = std::bit_cast<std::uint32_t>(font_size * scale);
  out.key.weight = weight;
  out.key.x_bin = x_bin;
  out.key.y_bin = 0;
  out.key.flags = (synthetic_italic ? GlyphKey::fake_italic : 0U) | (pixel_font ? GlyphKey::pixel_font : 0U);
  return out;
}

// ===== FontSystem =========================================================

FontSystem::FontSystem(std::unique_ptr<FontDatabase> database, std::string locale)
    : database_(std::move(database)), locale_(std::move(locale)) {
  UErrorCode status = U_ZERO_ERROR;
  // Reads the member because the parameter has been moved from. If opening fails, the breaker is
  // null, `line_breaks` finds no opportunities, and wrapping falls back to breaking between
  // clusters.
  line_breaker_ = ubrk_open(UBRK_LINE, locale_.c_str(), nullptr, 0, &status);
  if (U_FAILURE(status)) line_breaker_ = nullptr;
}

FontSystem::~FontSystem() {
  if (line_breaker_ != nullptr) ubrk_close(line_breaker_);
}

void FontSystem::age_word_cache() {
  ++age_;
  // A word survives one call without being used and goes at the second. At age 5, a word last used
  // at 4 stays and one last used at 3 is erased, so references from `shape_word` must not be held
  // across this call.
  std::erase_if(words_, [this](const auto& entry) { return entry.second.used + 1 < age_; });
}

std::optional<FontDatabase::Match> FontSystem::face_for(const Attrs& attrs) {
  std::string key = attrs.family;
  // The zero byte keeps the family name apart from the weight digits; without it, a name ending in
  // digits could share a key with another name and weight.
  key.push_back('\0');
  key.append(std::to_string(attrs.weight));
  key.push_back(attrs.style == 0 ? 'n' : 'i');
  if (auto it = matches_.find(key); it != matches_.end()) return it->second;
  const bool italic = attrs.style != 0;
  auto found = database_->match(attrs.family, attrs.weight, italic);
  if (!found) found = database_->match("sans-serif", attrs.weight, italic);
  if (!found && !database_->faces().empty()) {
    found = FontDatabase::Match{database_->faces().front().id, italic && !database_->faces().front().italic};
  }
  // A failed search is stored too, so later calls with the same key return the empty result
  // without asking the database again.
  matches_.emplace(std::move(key), found);
  return found;
}

const FontSystem::ShapedWord& FontSystem::shape_word(std::string_view text, FontFaceId face,
                                                     std::uint16_t weight, bool rtl) {
  // The font size is not part of the key, because the stored advances and offsets are fractions of
  // an em and serve all sizes. The fields before the text have fixed lengths, so different inputs
  // cannot run together into the same key.
  std::string key;
  key.reserve(text.size() + 12);
  key.append(reinterpret_cast<const char*>(&face.slot), sizeof face.slot);
  key.append(reinterpret_cast<const char*>(&face.generation), sizeof face.generation);
  key.append(reinterpret_cast<const char*>(&weight), sizeof weight);
  key.push_back(rtl ? 'r' : 'l');
  key.append(text);
  if (const auto found = words_.find(key); found != words_.end()) {
    found->second.used = age_;
    return found->second.word;
  }
  // Once the cache is full, the result goes into `unkept_`, which the next uncached word
  // overwrites. A caller has to finish with the returned reference before shaping another word.
  ShapedWord* kept = &unkept_;
  if (words_.size() < most_cached_words) {
    auto& entry = words_.try_emplace(std::move(key)).first->second;
    entry.used = age_;
    kept = &entry.word;
  } else {
    unkept_ = ShapedWord{};
  }
  ShapedWord& word = *kept;
  hb_font_t* font = database_->shaping_font(face, weight);
  // Without a font the word stays empty, and if it was given a cache entry, later calls find that
  // empty entry.
  if (font == nullptr) return word;
  const LoadedFace* loaded = database_->load(face);
  const float upem = static_cast<float>(loaded->units_per_em);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  // The direction comes from the paragraph's bidi levels and is set before the guess, which fills
  // in only what is still unset, such as the script. Right-to-left glyphs come back in visual
  // order.
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(font, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
  word.rtl = hb_buffer_get_direction(buffer) == HB_DIRECTION_RTL;
  word.glyphs.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    // After shaping, `codepoint` holds a glyph index rather than a character, and `cluster` is a
    // byte offset within `text`. Dividing by the units per em makes the measures independent of
    // size.
    word.glyphs.push_back(ShapedGlyphEm{static_cast<std::uint16_t>(infos[i].codepoint), infos[i].cluster,
                                        static_cast<float>(positions[i].x_advance) / upem,
                                        static_cast<float>(positions[i].x_offset) / upem,
                                        static_cast<float>(positions[i].y_offset) / upem});
  }
  hb_buffer_destroy(buffer);
  return word;
}

std::vector<std::size_t> FontSystem::line_breaks(std::string_view text) {
  std::vector<std::size_t> out;
  if (line_breaker_ == nullptr || text.empty()) return out;
  UErrorCode status = U_ZERO_ERROR;
  UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return out;
  ubrk_setUText(line_breaker_, utext, &status);
  if (U_SUCCESS(status)) {
    for (int32_t b = ubrk_next(line_breaker_); b != UBRK_DONE; b = ubrk_next(line_breaker_)) {
      // The start and end of the text are left out. The offsets rise, as the binary search in
      // `shape_paragraph` requires.
      if (b > 0 && static_cast<std::size_t>(b) < text.size()) out.push_back(static_cast<std::size_t>(b));
    }
  }
  utext_close(utext);
  return out;
}

// ===== TextBuffer =========================================================

namespace {

// The bidirectional embedding level of every byte of a paragraph (ICU's
// algorithm, base direction from the first strong character, else left to
// right).
std::vector<std::uint8_t> bidi_levels(std::string_view text) {
  std::vector<std::uint8_t> levels(text.size(), 0);
  std::u16string units;
  std::vector<std::size_t> byte_of;  // UTF-16 index → byte
  bool any_rtl = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = decode(text, i);
    const auto direction = u_charDirection(static_cast<UChar32>(c));
    any_rtl = any_rtl || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
              direction == U_RIGHT_TO_LEFT_EMBEDDING || direction == U_RIGHT_TO_LEFT_OVERRIDE ||
              direction == U_RIGHT_TO_LEFT_ISOLATE;
    // ICU's bidi works on UTF-16, so characters above U+FFFF become two units that both map to the
    // same byte. U+1F600 gives 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
      byte_of.push_back(i);
      byte_of.push_back(i);
    } else {
      units.push_back(static_cast<char16_t>(c));
      byte_of.push_back(i);
    }
    i += len;
  }
  if (!any_rtl) return levels;  // all left to right: skip the algorithm
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &status);
  ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()),
                UBIDI_DEFAULT_LTR, nullptr, &status);
  const UBiDiLevel* unit_levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
  if (U_SUCCESS(status) && unit_levels != nullptr) {
    for (std::size_t u = 0; u < units.size(); ++u) {
      const std::size_t begin = byte_of[u];
      const std::size_t end = u + 1 < units.size() ? byte_of[u + 1] : text.size();
      // The first unit of a surrogate pair has an empty byte range and writes just one byte; the
      // second then covers the whole character. If ICU fails, the levels all stay 0 and the text
      // is treated as left to right.
      for (std::size_t b = begin; b < std::max(end, begin + 1) && b < text.size(); ++b) levels[b] = unit_levels[u];
    }
  }
  ubidi_close(bidi);
  return levels;
}

// Shapes one paragraph into pieces: runs of one span, one face and one
// direction, cut at line-break opportunities.
std::vector<Piece> shape_paragraph(FontSystem& fonts, const Paragraph& paragraph) {
  std::vector<Piece> pieces;
  const std::string_view text = paragraph.text;
  FontDatabase& db = fonts.database();
  const std::vector<std::size_t> breaks = fonts.line_breaks(text);
  const std::vector<std::uint8_t> levels = bidi_levels(text);
  std::size_t next_break = 0;

  struct RunStart {
    std::size_t byte;
    const Attrs* attrs;
    FontDatabase::Match face;
    std::uint8_t level = 0;
  };
  std::vector<RunStart> runs;
  std::optional<FontFaceId> previous_face;
  const Attrs* previous_attrs = nullptr;
  for (std::size_t i = 0; i < text.size();) {
    const auto [c, len] = decode(text, i);
    const Attrs& attrs = paragraph.attrs_at(i);
    const auto primary = fonts.face_for(attrs);
    // With no face at all the paragraph yields no pieces, and `break_lines` turns that into a
    // single empty line.
    if (!primary) return pieces;
    FontDatabase::Match chosen = *primary;
    const bool same_span = previous_attrs == &attrs;
    // Marks and spaces keep the face before them, so an accent is shaped together with its base
    // and a space does not split a run in a fallback face. A change of span ends this, since the
    // new span may ask for another face.
    if (same_span && previous_face && (joins_previous(c) || is_space(c))) {
      chosen.face = *previous_face;
    } else if (auto fb = db.fallback(c, primary->face, attrs.weight, attrs.style != 0)) {
      if (*fb != primary->face) chosen = FontDatabase::Match{*fb, false};
    }
    // The primary match's slant flag does not apply to another face, so it is worked out again
    // from that face's own record.
    if (chosen.face != primary->face) {
      const FaceRecord* record = db.face(chosen.face);
      chosen.synthetic_italic = attrs.style != 0 && record != nullptr && !record->italic;
    }
    const bool is_break = next_break < breaks.size() && breaks[next_break] == i;
    if (is_break) ++next_break;
    // A new run starts at a break opportunity as well as at a change of span, face or level, so
    // each run can be shaped in one call. Shaping does not reach across runs, so ligatures and
    // kerning stop at these edges.
    if (runs.empty() || is_break || !same_span || runs.back().face.face != chosen.face ||
        runs.back().level != levels[i]) {
      runs.push_back(RunStart{i, &attrs, chosen, levels[i]});
    }
    previous_face = chosen.face;
    previous_attrs = &attrs;
    i += len;
  }

  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::size_t start = runs[r].byte;
    const std::size_t end = r + 1 < runs.size() ? runs[r + 1].byte : text.size();
    const Attrs& attrs = *runs[r].attrs;
    const std::string_view piece_text = text.substr(start, end - start);
    const bool rtl = (runs[r].level & 1U) != 0;
    // This may refer to the shared uncached word, so its glyphs are copied into the piece before
    // the loop comes round to the next call.
    const auto& word = fonts.shape_word(piece_text, runs[r].face.face, attrs.weight, rtl);
    const LoadedFace* loaded = db.load(runs[r].face.face);
    const FaceRecord* record = db.face(runs[r].face.face);
    Piece piece;
    piece.start = start;
    piece.end = end;
    piece.break_after = r + 1 == runs.size() || std::binary_search(breaks.begin(), breaks.end(), end);
    if (loaded != nullptr) {
      piece.ascent = loaded->ascender * attrs.font_size;
      piece.descent = loaded->descender * attrs.font_size;
    }
    // Cluster ends: the next larger cluster start in the piece.
    std::vector<std::uint32_t> starts;
    // Right-to-left glyphs arrive with falling clusters, so the next glyph's cluster is no guide
    // to where this one ends. With sorted starts 0, 2 and 4 in a piece covering bytes 10 to 16,
    // cluster 2 covers 12 to 14 and cluster 4 covers 14 to 16. Glyphs of one cluster share the
    // same range.
    starts.reserve(word.glyphs.size());
    for (const auto& g : word.glyphs) starts.push_back(g.cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const float spacing = attrs.letter_spacing_em * attrs.font_size;
    float x = 0.0F;
    for (const auto& g : word.glyphs) {
      LayoutGlyph out;
      out.start = start + g.cluster;
      auto next = std::upper_bound(starts.begin(), starts.end(), g.cluster);
      out.end = next == starts.end() ? end : start + *next;
      out.x = x;
      out.w = g.advance * attrs.font_size + spacing;
      out.font_size = attrs.font_size;
      out.face = runs[r].face.face;
      out.glyph_id = g.glyph_id;
      out.x_offset = g.x_offset * attrs.font_size;
      out.y_offset = g.y_offset * attrs.font_size;
      out.metadata = attrs.metadata;
      out.weight = attrs.weight;
      out.synthetic_italic = runs[r].face.synthetic_italic;
      out.pixel_font = record != nullptr && !record->scalable;
      out.rtl = word.rtl;
      out.level = runs[r].level;
      out.piece = static_cast<std::uint32_t>(r);
      x += out.w;
      piece.glyphs.push_back(out);
    }
    piece.width = x;
    // Trailing white space does not count when a line is filled.
    for (auto it = piece.glyphs.rbegin(); it != piece.glyphs.rend(); ++it) {
      bool space = true;
      // A glyph counts as space only if all characters of its cluster are white space; the walk
      // back from the last glyph stops at the first that is not.
      for (std::size_t b = it->start; b < it->end && space;) {
        const auto [c, len] = decode(text, b);
        space = is_space(c);
        b += len;
      }
      if (!space) break;
      piece.trailing_space += it->w;
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

struct LineDraft {
  std::vector<LayoutGlyph> glyphs;
  float width = 0.0F;  // without trailing white space
  float ascent = 0.0F;
  float descent = 0.0F;
  std::size_t paragraph = 0;
  bool last_of_paragraph = false;
};

void append_piece(LineDraft& line, const Piece& piece, float& pen, std::size_t first, std::size_t last) {
  for (std::size_t g = first; g < last; ++g) {
    LayoutGlyph glyph = piece.glyphs[g];
    // Replaces the x relative to the piece with one relative to the line, so part of a piece can
    // be placed on a fresh line from 0.
    glyph.x = pen;
    pen += glyph.w;
    line.glyphs.push_back(glyph);
  }
  line.ascent = std::max(line.ascent, piece.ascent);
  line.descent = std::max(line.descent, piece.descent);
}

// The pen after `piece`'s glyphs are placed from `pen`, added one advance at
// a time as `append_piece` adds them, so that a line's fit is decided on
// the very sums that later measure it.
float pen_after(float pen, const Piece& piece) {
  for (const LayoutGlyph& glyph : piece.glyphs) pen += glyph.w;
  return pen;
}

// Breaks a paragraph's pieces into lines no wider than `width` when given,
// breaking inside a piece (between clusters) when it alone is too wide.
std::vector<LineDraft> break_lines(const std::vector<Piece>& pieces, std::optional<float> width,
                                   std::size_t paragraph) {
  // There is at least one line even without pieces, so an empty paragraph still takes up a line.
  std::vector<LineDraft> lines(1);
  lines.back().paragraph = paragraph;
  float pen = 0.0F;
  // Width of the line so far up to its last non-space advance.
  float ink_end = 0.0F;
  bool line_has_break_point = false;
  auto new_line = [&] {
    // The width leaves out trailing space, which may hang past the limit. Two words of advance 48,
    // each ending in a space of 8, move the pen to 96 but their ink ends at 88, so they fit a
    // width of 90.
    lines.back().width = ink_end;
    lines.emplace_back();
    lines.back().paragraph = paragraph;
    pen = 0.0F;
    ink_end = 0.0F;
    line_has_break_point = false;
  };
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    // The word: this piece and the following ones up to a break opportunity.
    if (width) {
      // Where the word's ink would end on this line, as `ink_end` would
      // read once it is placed.
      float word_pen = pen;
      float word_ink = ink_end;
      for (std::size_t q = p; q < pieces.size(); ++q) {
        word_pen = pen_after(word_pen, pieces[q]);
        // A piece of white space alone moves the pen but not the ink end; its advance counts only
        // once ink follows it on the line.
        if (pieces[q].width - pieces[q].trailing_space > 0.0F || pieces[q].trailing_space == 0.0F) {
          word_ink = word_pen - pieces[q].trailing_space;
        }
        if (pieces[q].break_after) break;
      }
      // A word can consist of several pieces when its face or direction changes. Moving to a new
      // line is considered only at its first piece, with the whole word measured, so the word is
      // not torn where the face changes.
      const bool at_word_start = p == 0 || pieces[p - 1].break_after;
      if (at_word_start && !lines.back().glyphs.empty() && line_has_break_point && word_ink > *width) {
        new_line();
      }
      if (pen_after(pen, piece) - piece.trailing_space > *width) {
        // Too wide even on a line of its own: place cluster by cluster.
        std::size_t g = 0;
        while (g < piece.glyphs.size()) {
          std::size_t h = g + 1;
          float cluster = piece.glyphs[g].w;
          // Glyphs with the same start belong to one cluster and move together, so a mark is not
          // parted from its base by a line break.
          while (h < piece.glyphs.size() && piece.glyphs[h].start == piece.glyphs[g].start) {
            cluster += piece.glyphs[h].w;
            ++h;
          }
          bool space = h == piece.glyphs.size() && piece.trailing_space > 0.0F;
          // A line that is still empty takes the cluster however wide it is; otherwise a cluster
          // wider than the limit would leave empty lines behind. With width 20 and clusters of 8,
          // two fit and the third, reaching 24, starts a new line.
          if (!lines.back().glyphs.empty() && !space && pen + cluster > *width) new_line();
          append_piece(lines.back(), piece, pen, g, h);
          if (!space) ink_end = pen;
          g = h;
        }
        if (piece.break_after) line_has_break_point = true;
        continue;
      }
    }
    append_piece(lines.back(), piece, pen, 0, piece.glyphs.size());
    if (piece.width - piece.trailing_space > 0.0F || piece.trailing_space == 0.0F) {
      ink_end = pen - piece.trailing_space;
    }
    if (piece.break_after) line_has_break_point = true;
  }
  lines.back().width = ink_end;
  // Lines closed by `new_line` keep this false, and justification uses it to leave a paragraph's
  // last line unstretched.
  lines.back().last_of_paragraph = true;
  return lines;
}

// Puts a line's pieces in visual order by their embedding levels (each
// piece's glyphs are already in visual order) and lays them out again from
// x 0 with the same advances.
void reorder_visually(LineDraft& line) {
  if (std::none_of(line.glyphs.begin(), line.glyphs.end(), [](const LayoutGlyph& g) { return g.level != 0; })) {
    return;
  }
  std::vector<std::pair<std::size_t, std::size_t>> segments;  // glyph ranges of one piece
  std::vector<UBiDiLevel> levels;
  for (std::size_t i = 0; i < line.glyphs.size();) {
    std::size_t j = i + 1;
    while (j < line.glyphs.size() && line.glyphs[j].piece == line.glyphs[i].piece) ++j;
    segments.emplace_back(i, j);
    levels.push_back(line.glyphs[i].level);
    i = j;
  }
  std::vector<int32_t> order(segments.size());
  // The result lists logical segment indices in visual order: levels 0, 1, 1, 0 give 0, 2, 1, 3.
  // Only whole segments move, because shaping has already ordered the glyphs inside them.
  ubidi_reorderVisual(levels.data(), static_cast<int32_t>(levels.size()), order.data());
  std::vector<LayoutGlyph> visual;
  visual.reserve(line.glyphs.size());
  float x = 0.0F;
  for (const int32_t logical : order) {
    const auto [from, to] = segments[static_cast<std::size_t>(logical)];
    for (std::size_t g = from; g < to; ++g) {
      LayoutGlyph glyph = line.glyphs[g];
      glyph.x = x;
      x += glyph.w;
      visual.push_back(glyph);
    }
  }
  line.glyphs = std::move(visual);
}

}  // namespace

void TextBuffer::layout(FontSystem& fonts) {
  lines_.clear();
  std::vector<LineDraft> drafts;
  std::vector<Align> aligns;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    const Paragraph& paragraph = paragraphs[p];
    const auto pieces = shape_paragraph(fonts, paragraph);
    // Without `wrap` no limit is passed on and the paragraph stays on one line, though a set
    // `width` still serves as the box for alignment below.
    auto lines = break_lines(pieces, wrap ? width : std::nullopt, p);
    if (lines.size() == 1 && lines[0].glyphs.empty()) {
      // An empty paragraph takes its height from its default face.
      if (auto match = fonts.face_for(paragraph.defaults)) {
        if (const LoadedFace* loaded = fonts.database().load(match->face)) {
          lines[0].ascent = loaded->ascender * paragraph.defaults.font_size;
          lines[0].descent = loaded->descender * paragraph.defaults.font_size;
        }
      }
    }
    for (auto& line : lines) {
      reorder_visually(line);
      drafts.push_back(std::move(line));
      aligns.push_back(paragraph.align);
    }
  }
  float widest = 0.0F;
  for (const auto& line : drafts) widest = std::max(widest, line.width);
  // Without a set width the box is the widest line of all paragraphs, which is why the drafts are
  // collected first and aligned in a second pass.
  const float box = width ? *width : widest;
  for (std::size_t k = 0; k < drafts.size(); ++k) {
    LineDraft& draft = drafts[k];
    LayoutLine line;
    line.paragraph = draft.paragraph;
    line.top = static_cast<float>(k) * line_height;
    line.height = line_height;
    // Centres the ascent and descent in the line's height. With height 20, ascent 12 and descent
    // 4, the spare 4 is halved and the baseline lies 14 below the top.
    line.baseline = line.top + (line_height - (draft.ascent + draft.descent)) / 2.0F + draft.ascent;
    line.width = draft.width;
    float shift = 0.0F;
    switch (aligns[k]) {
      case Align::Left: break;
      // In a box of 100, a line of width 60 moves by 20 here and by 40 when aligned right. Hanging
      // space is not in the width, so it does not disturb either.
      case Align::Center: shift = (box - draft.width) / 2.0F; break;
      case Align::Right: shift = box - draft.width; break;
      case Align::Justified: {
        if (draft.last_of_paragraph || !width) break;
        // Spread the spare width over the spaces between words.
        const std::string& text = paragraphs[draft.paragraph].text;
        auto is_gap = [&](const LayoutGlyph& g) {
          // Only a one-byte space that ends before the line's ink can stretch; the small margin
          // keeps rounding from counting a space at the very end.
          return g.end == g.start + 1 && text[g.start] == ' ' && g.x + g.w < draft.width - 0.001F;
        };
        const float spare = box - draft.width;
        const auto gaps = std::count_if(draft.glyphs.begin(), draft.glyphs.end(), is_gap);
        if (gaps == 0 || !(spare > 0.0F)) break;
        const float extra = spare / static_cast<float>(gaps);
        float added = 0.0F;
        for (auto& g : draft.glyphs) {
          // Tested before the glyph moves, because `is_gap` compares unshifted positions with the
          // drafted width. With a spare of 12 over three gaps, the text after them moves by 4, 8
          // and 12, and the widened spaces keep neighbouring glyphs touching.
          const bool gap = is_gap(g);
          g.x += added;
          if (gap) {
            g.w += extra;
            added += extra;
          }
        }
        line.width = draft.width + added;
        break;
      }
    }
    // An infinite box would give an infinite shift, so such lines stay at their left position.
    if (shift != 0.0F && std::isfinite(shift)) {
      for (auto& g : draft.glyphs) g.x += shift;
    }
    line.glyphs = std::move(draft.glyphs);
    lines_.push_back(std::move(line));
  }
}

}  // namespace florn::text
