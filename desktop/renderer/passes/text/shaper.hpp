#pragma once
// Shaper: turns a `ShapeRequest` (styled runs plus box limits) into a
// `ShapedText` (positioned glyphs, line count, size, truncation) over its own
// font system (sharing the process's list of faces), and keeps results in a run cache so an unchanged request costs
// one lookup. Also the glyph outlines the glyph cache rasterises. Start with
// `Shaper::shape`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/hash/siphash.hpp"
#include "text/fonts/glyph_key.hpp"
#include "text/layout/text_buffer.hpp"

namespace florn::renderer::text {

using GlyphKey = florn::text::GlyphKey;
using FontFaceId = florn::text::FontFaceId;

enum class TextTruncate : std::uint8_t { None = 0, Clip = 1, Ellipsis = 2 };
enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };

struct ShapeRun {
  std::string text;
  std::string family;
  float size = 0.0F;
  float letter_spacing = 0.0F;  // pixels
  std::uint8_t style = 0;       // 0 normal, 1 italic, 2 oblique
  std::uint8_t weight = 3;      // step 0 … 8: weight 100 × (step + 1)

  friend bool operator==(const ShapeRun&, const ShapeRun&) = default;
};

struct ShapeRequest {
  std::vector<ShapeRun> runs;
  std::optional<std::size_t> max_lines;
  std::optional<float> line_height;  // absent: 1.25 × the first run's size
  std::optional<float> max_height;
  std::optional<float> max_width;  // absent: no wrapping
  float paragraph_spacing = 0.0F;
  TextTruncate truncate = TextTruncate::None;
  TextAlign align = TextAlign::Left;

  // One run at weight 400, normal, no limits, left aligned.
  [[nodiscard]] static ShapeRequest plain(std::string text, std::string family, float size);
  // Sizes, letter spacings, line height, limits and spacing times `factor`.
  [[nodiscard]] static ShapeRequest scaled(const ShapeRequest& request, float factor);

  friend bool operator==(const ShapeRequest&, const ShapeRequest&) = default;
};

struct ShapedGlyph {
  // The ellipsis glyph's `line`.
  static constexpr std::size_t ellipsis_line = static_cast<std::size_t>(-1);

  std::size_t run = 0;
  std::size_t line = 0;   // paragraph index
  std::size_t start = 0;  // cluster byte range in the paragraph
  std::size_t end = 0;
  float x = 0.0F;
  float baseline = 0.0F;
  float advance = 0.0F;
  GlyphKey key;

  friend bool operator==(const ShapedGlyph&, const ShapedGlyph&) = default;
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;
  std::size_t lines = 0;
  float width = 0.0F;
  float height = 0.0F;
  bool truncated = false;

  friend bool operator==(const ShapedText&, const ShapedText&) = default;
};

// One kept visual line of a shaped text, without its glyphs: where its
// text lies in the request's runs put end to end, and where it sits.
struct ShapedLine {
  std::size_t paragraph = 0;
  std::size_t start = 0;  // bytes of the runs' joined text
  std::size_t end = 0;
  float width = 0.0F;
  // Every glyph on the line runs left to right at the base level.
  bool left_to_right = true;
  // A left-to-right line that begins its paragraph or follows white space:
  // the text from its start on is shaped and broken from there as here.
  bool starts_alone = false;

  friend bool operator==(const ShapedLine&, const ShapedLine&) = default;
};

// What `ShapedText` tells of a request but its glyphs, with its kept lines:
// a few bytes a line where the glyphs take 72 each.
struct ShapedLines {
  std::vector<ShapedLine> lines;
  float width = 0.0F;
  float height = 0.0F;
  bool truncated = false;
  // The line pitch every line takes (the request's, at least 1).
  float line_height = 1.0F;

  friend bool operator==(const ShapedLines&, const ShapedLines&) = default;
};

// One path command of a glyph outline, in pixels, y up.
struct OutlineCommand {
  enum Tag : std::uint32_t { MoveTo = 0, LineTo = 1, CurveTo = 2, QuadTo = 3, Close = 4 };
  std::uint32_t tag = Close;
  float p[6] = {0, 0, 0, 0, 0, 0};

  friend bool operator==(const OutlineCommand&, const OutlineCommand&) = default;
};

// The outline sink: every contour ends closed.
class OutlineCommands {
 public:
  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void curve_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();
  // Appends the final Close when the last command is not one.
  void finish();
  [[nodiscard]] std::vector<OutlineCommand>& commands() { return commands_; }

 private:
  std::vector<OutlineCommand> commands_;
};

struct GlyphOutline {
  // Absent when the glyph has nothing to draw.
  std::shared_ptr<const std::vector<OutlineCommand>> commands;
  float bounds[4] = {0, 0, 0, 0};  // min x, min y, max x, max y (pixels, y up)
  float offset[2] = {0, 0};        // subpixel offset of the origin
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Where an outline with these bounds (min x, min y, max x, max y; y up)
// lands in pixels for `key`: the subpixel offset of its bins (whole pixels
// for a pixel font), the left column, the top row (y up) and the size.
struct GlyphPixelBox {
  float dx = 0.0F;
  float dy = 0.0F;
  float left = 0.0F;
  float top = 0.0F;
  float width = 0.0F;
  float height = 0.0F;
};
[[nodiscard]] GlyphPixelBox glyph_pixel_box(const float (&bounds)[4], const GlyphKey& key);

// Bounds, subpixel offset and pixel box of an outline drawn for `key`; the
// commands are kept only when the box covers at least one pixel.
[[nodiscard]] GlyphOutline measure_outline(std::vector<OutlineCommand> commands, const GlyphKey& key);

class Shaper {
 public:
  Shaper();
  Shaper(const Shaper&) = delete;
  Shaper& operator=(const Shaper&) = delete;
  ~Shaper();

  // The cached result of `request`, valid until the next call on this shaper.
  const ShapedText& shape(const ShapeRequest& request);
  // The cached size and lines of `request` without its glyphs (shaped as
  // `shape` shapes it, counted among its misses, and in the same run cache),
  // valid until the next call on this shaper. For those who only measure.
  const ShapedLines& lines(const ShapeRequest& request);
  // `request` shaped as `shape` shapes it, kept nowhere.
  ShapedText shape_uncached(const ShapeRequest& request);
  // An engine buffer laid out for the request; an empty request gives an
  // empty buffer of font size 1 and line height 1.
  florn::text::TextBuffer layout_buffer(const ShapeRequest& request);
  // The glyphs, lines and size of a laid-out buffer under the request's
  // limits (truncation and ellipsis included).
  ShapedText collect_glyphs(const florn::text::TextBuffer& buffer, const ShapeRequest& request);
  // One outline per key, same order; a glyph that cannot be outlined has none.
  std::vector<GlyphOutline> glyph_outlines(std::span<const GlyphKey> keys);

  [[nodiscard]] std::size_t cached_runs() const { return cache_.size(); }
  [[nodiscard]] std::uint64_t shapes_performed() const { return shapes_performed_; }
  // How many times `glyph_outlines` set a face up (once per run of keys of
  // equal face, size, weight and flags).
  [[nodiscard]] std::uint64_t outline_face_loads() const { return outline_face_loads_; }
  [[nodiscard]] florn::text::FontSystem& font_system() { return *fonts_; }
  // "Shaper { cached_runs: N, shapes_performed: M, .. }"
  [[nodiscard]] std::string debug() const;

 private:
  // A run cache entry: the glyphs, the lines, or both, as they were asked
  // for.
  struct Cached {
    std::optional<ShapedText> text;
    std::optional<ShapedLines> lines;
  };
  Cached& cached(const ShapeRequest& request);

  std::unique_ptr<florn::text::FontSystem> fonts_;
  std::unordered_map<std::string, Cached, base::KeyedHash<std::string>> cache_;
  std::uint64_t shapes_performed_ = 0;
  std::uint64_t outline_face_loads_ = 0;
};

namespace shaper {
// The process's one list of faces: the embedded faces first, then the
// installed ones (without faces calling themselves Inter or JetBrains Mono),
// the generic families and the monospace choice. Listing the installed
// fonts is expensive, so the first call on any thread does it (others wait
// for it) and every later call shares the result read-only.
[[nodiscard]] const std::shared_ptr<const florn::text::FaceCatalogue>& face_catalogue();
// A new font system over `face_catalogue()`, with its own FreeType library,
// opened faces and caches: use it from one thread at a time.
[[nodiscard]] std::unique_ptr<florn::text::FontSystem> font_system();
}  // namespace shaper

}  // namespace florn::renderer::text
