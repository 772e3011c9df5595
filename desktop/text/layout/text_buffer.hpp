#pragma once
// The text engine's layout: `FontSystem` (a font database with its shaped
// word cache and line-break iterator) and `TextBuffer` (paragraphs with
// attribute spans, metrics, wrapping and alignment), which `layout` shapes
// with HarfBuzz and breaks into visual lines of positioned glyphs. Start
// with `TextBuffer::layout`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/fonts/font_database.hpp"
#include "text/fonts/glyph_key.hpp"

struct UBreakIterator;

namespace florn::text {

struct Attrs {
  std::string family;
  std::uint16_t weight = 400;
  std::uint8_t style = 0;  // 0 normal, 1 italic, 2 oblique
  float font_size = 1.0F;
  float line_height = 1.0F;
  float letter_spacing_em = 0.0F;
  std::size_t metadata = 0;

  friend bool operator==(const Attrs&, const Attrs&) = default;
};

struct AttrSpan {
  std::size_t start = 0;  // byte range in the paragraph
  std::size_t end = 0;
  Attrs attrs;
};

enum class Align { Left, Center, Right, Justified };
enum class LineEnding { None, Lf, CrLf, Cr, LfCr };

// The bytes of a line ending ("" for none).
[[nodiscard]] std::string_view line_ending_text(LineEnding ending);

struct Paragraph {
  std::string text;
  LineEnding ending = LineEnding::None;
  Attrs defaults;
  std::vector<AttrSpan> spans;  // sorted, not overlapping
  Align align = Align::Left;

  // The attributes in force at a byte: the span covering it, else defaults.
  [[nodiscard]] const Attrs& attrs_at(std::size_t byte) const;
};

// Text split at line breaks (LF, CR LF, CR, LF CR) into paragraph texts with
// their endings. Empty text, or text ending in a break, gets a final empty
// paragraph.
[[nodiscard]] std::vector<std::pair<std::string_view, LineEnding>> split_paragraphs(
    std::string_view text);

struct LayoutGlyph {
  std::size_t start = 0;  // cluster byte range in the paragraph
  std::size_t end = 0;
  float x = 0.0F;  // hit box
  float w = 0.0F;
  float font_size = 1.0F;
  FontFaceId face;
  std::uint16_t glyph_id = 0;
  float x_offset = 0.0F;  // pixels, right
  float y_offset = 0.0F;  // pixels, up
  std::size_t metadata = 0;
  std::uint16_t weight = 400;
  bool synthetic_italic = false;
  bool pixel_font = false;
  bool rtl = false;
  std::uint8_t level = 0;  // bidirectional embedding level
  std::uint32_t piece = 0;  // the shaped piece it came from, within its paragraph

  // The glyph's image key and whole-pixel position when the line's origin is
  // at (x, y) and everything is scaled by `scale`.
  struct Physical {
    GlyphKey key;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };
  [[nodiscard]] Physical physical(float origin_x, float origin_y, float scale) const;
};

struct LayoutLine {
  std::size_t paragraph = 0;
  float top = 0.0F;
  float baseline = 0.0F;
  float height = 0.0F;
  float width = 0.0F;
  std::vector<LayoutGlyph> glyphs;  // in visual order
};

class FontSystem {
 public:
  // Over a database built by the caller; `locale` picks line-break rules.
  FontSystem(std::unique_ptr<FontDatabase> database, std::string locale);
  FontSystem(const FontSystem&) = delete;
  FontSystem& operator=(const FontSystem&) = delete;
  ~FontSystem();

  [[nodiscard]] FontDatabase& database() { return *database_; }
  [[nodiscard]] const FontDatabase& database() const { return *database_; }
  [[nodiscard]] const std::string& locale() const { return locale_; }
  // Drops shaped words not used since the age before last.
  void age_word_cache();
  [[nodiscard]] std::size_t cached_words() const { return words_.size(); }

  // A face for the attributes: the matched face (with the synthetic-italic
  // flag), else the sans-serif family, else the first face; none with an
  // empty database.
  [[nodiscard]] std::optional<FontDatabase::Match> face_for(const Attrs& attrs);

  struct ShapedGlyphEm {
    std::uint16_t glyph_id = 0;
    std::uint32_t cluster = 0;  // byte offset within the shaped piece
    float advance = 0.0F;       // em
    float x_offset = 0.0F;      // em
    float y_offset = 0.0F;      // em
  };
  struct ShapedWord {
    std::vector<ShapedGlyphEm> glyphs;  // visual order
    bool rtl = false;
  };
  // One piece of text in one face and direction, from the word cache or
  // shaped now; valid until the next call. The cache keeps at most
  // `most_cached_words`: past that a new word is shaped and not kept, so a
  // text of a million distinct words costs no memory and no aging a word.
  const ShapedWord& shape_word(std::string_view text, FontFaceId face, std::uint16_t weight, bool rtl = false);
  static constexpr std::size_t most_cached_words = 16384;
  // The line-break opportunities of a paragraph, as byte offsets (0 and the
  // end excluded).
  std::vector<std::size_t> line_breaks(std::string_view text);

 private:
  struct WordEntry {
    ShapedWord word;
    std::uint64_t used = 0;
  };
  std::unique_ptr<FontDatabase> database_;
  std::string locale_;
  UBreakIterator* line_breaker_ = nullptr;
  std::unordered_map<std::string, WordEntry> words_;
  // A word shaped while the cache is full.
  ShapedWord unkept_;
  std::uint64_t age_ = 0;
  std::unordered_map<std::string, std::optional<FontDatabase::Match>> matches_;
};

class TextBuffer {
 public:
  float font_size = 1.0F;
  float line_height = 1.0F;
  bool wrap = false;           // word-or-glyph wrapping at `width`
  std::optional<float> width;  // none: no wrapping and no width
  std::vector<Paragraph> paragraphs;

  // Shapes every paragraph and breaks it into visual lines.
  void layout(FontSystem& fonts);
  [[nodiscard]] const std::vector<LayoutLine>& lines() const { return lines_; }

 private:
  std::vector<LayoutLine> lines_;
};

}  // namespace florn::text
