/*
 * Turns a ShapeRequest into positioned glyphs (shape) or into line records without glyphs (lines).
 * Both look up one cache entry by a key built from the request's fields and fill only their own
 * half of it on a miss. A miss joins the runs' texts, splits them into paragraphs, lays them out
 * with the text engine and lets kept_lines apply the limits, so both results agree on line count
 * and size. The returned references point into the cache and last only until it is cleared, which
 * a later call with a new key can do. Font systems share one catalogue of faces, built once per
 * process.
 */
#include "renderer/passes/text/shaper.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "base/random/random.hpp"
#include "base/text/format.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/passes/text/shaper_description.hpp"
#include "text/fonts/embedded_fonts.hpp"

namespace florn::renderer::text {
namespace {

namespace engine = florn::text;

// Packs eight random bytes, the first one highest. Two such values key the cache's hash, so hash
// values differ from one Shaper to the next.
std::uint64_t random_key() {
  std::array<std::uint8_t, 8> bytes{};
  base::fill_random(bytes);
  std::uint64_t out = 0;
  for (const auto b : bytes) out = (out << 8) | b;
  return out;
}

// Letter spacing in hundredths of a pixel, half away from zero, saturating;
// NaN counts as 0.
std::int32_t hundredths(float spacing) {
  // Must come before the cast: NaN fails both range checks below, and converting it or an
  // out-of-range value to an integer is undefined.
  if (std::isnan(spacing)) return 0;
  // Works in double, where both 32-bit limits are exact. For example 0.125 gives 12.5 and rounds
  // to 13, and -0.125 gives -13.
  const double v = std::round(static_cast<double>(spacing) * 100.0);
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

// Uses the machine's own byte order, which is enough for a key that is only compared within this
// process.
void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_u64(std::string& out, std::uint64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
// Comparing bits keeps 0.0 and -0.0 apart and lets a NaN match itself, so a request holding one
// can still be found again.
void put_f32(std::string& out, float v) { put_u32(out, std::bit_cast<std::uint32_t>(v)); }
// The length goes first so that neighbouring fields cannot run together: "ab" then "c" must not
// give the same bytes as "a" then "bc".
void put_text(std::string& out, std::string_view text) {
  put_u64(out, text.size());
  out.append(text);
}
// The leading byte tells an absent value from a present one, so no limit and a limit of 0 get
// different keys.
void put_optional(std::string& out, const std::optional<float>& v) {
  out.push_back(v ? '\1' : '\0');
  if (v) put_f32(out, *v);
}

// The run cache's key: every field by its bit pattern, letter spacing in
// hundredths.
std::string cache_key(const ShapeRequest& request) {
  // Any new request field that affects the layout must be added here; otherwise requests that
  // differ only in it would share one result.
  std::string key;
  put_u64(key, request.runs.size());
  for (const ShapeRun& run : request.runs) {
    put_text(key, run.text);
    put_text(key, run.family);
    put_f32(key, run.size);
    // Spacings that round alike share an entry: 0.501 and 0.504 both become 50, and whichever is
    // shaped first serves both.
    put_u32(key, static_cast<std::uint32_t>(hundredths(run.letter_spacing)));
    key.push_back(static_cast<char>(run.style));
    key.push_back(static_cast<char>(run.weight));
  }
  key.push_back(request.max_lines ? '\1' : '\0');
  if (request.max_lines) put_u64(key, *request.max_lines);
  put_optional(key, request.line_height);
  put_optional(key, request.max_height);
  put_optional(key, request.max_width);
  put_f32(key, request.paragraph_spacing);
  key.push_back(static_cast<char>(request.truncate));
  key.push_back(static_cast<char>(request.align));
  return key;
}

// fmax ignores a NaN operand, so a NaN size becomes 1 as well, as do zero and negative sizes.
float at_least_one(float v) { return std::fmax(v, 1.0F); }

// The text of a layout after which what it freed is handed back at once.
constexpr std::size_t kTrimAfterBytes = std::size_t{1} << 20;

// Step 0 gives 100, step 3 gives 400, and step 8 or anything above it gives 900.
std::uint16_t weight_of(std::uint8_t step) { return static_cast<std::uint16_t>(100 * (std::min<int>(step, 8) + 1)); }

engine::Attrs attrs_of(const ShapeRun& run, float line_height, std::size_t index) {
  engine::Attrs attrs;
  attrs.family = run.family;
  attrs.style = run.style;
  attrs.weight = weight_of(run.weight);
  attrs.font_size = at_least_one(run.size);
  attrs.line_height = line_height;
  // The engine takes spacing relative to the font size: 2 pixels at size 16 become 0.125. The
  // divisor is the size already raised to at least 1, so it is never zero.
  if (run.letter_spacing != 0.0F) attrs.letter_spacing_em = run.letter_spacing / attrs.font_size;
  // The run's index travels through the layout and comes back on each glyph, where collect_glyphs
  // reads it as the glyph's run.
  attrs.metadata = index;
  return attrs;
}

// Has no default case, so a compiler can warn when a new alignment is left out. A value outside
// the enum would reach std::unreachable, which is undefined behaviour.
engine::Align align_of(TextAlign align) {
  switch (align) {
    case TextAlign::Left: return engine::Align::Left;
    case TextAlign::Center: return engine::Align::Center;
    case TextAlign::Right: return engine::Align::Right;
    case TextAlign::Justify: return engine::Align::Justified;
  }
  std::unreachable();
}

std::string system_locale() {
  // The first variable that is set and not empty wins, in the order POSIX gives them.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string locale = value;
    // Cuts the encoding, so "de_DE.UTF-8" becomes "de_DE". Doing this before the test below makes
    // "C.UTF-8" count as "C" too.
    locale = locale.substr(0, locale.find('.'));
    if (locale == "C" || locale == "POSIX") return "en_US";
    return locale;
  }
  return "en_US";
}

// The lines a laid-out buffer keeps under the request's limits, and the
// size they take (steps C1 to C3 and C5 without the glyphs).
struct Kept {
  std::size_t count = 0;
  bool truncated = false;
  float width = 0.0F;
  float height = 0.0F;
};

Kept kept_lines(const engine::TextBuffer& buffer, const ShapeRequest& request) {
  const auto& lines = buffer.lines();
  const std::size_t count = lines.size();
  const auto bottom = [&](std::size_t k) {
    return static_cast<float>(k + 1) * buffer.line_height +
           static_cast<float>(lines[k].paragraph) * request.paragraph_spacing;
  };
  std::size_t visible = count;
  if (request.paragraph_spacing > 0.0F && request.max_height) {
    visible = 0;
    while (visible < count && bottom(visible) <= *request.max_height) ++visible;
  }
  std::size_t kept = visible;
  if (request.max_lines) kept = std::min(kept, *request.max_lines);
  // Keeps at least one line even if none fits or max_lines is 0; the outer min still gives 0 for a
  // buffer without lines.
  kept = std::min<std::size_t>(std::max<std::size_t>(kept, 1), count);
  // Without truncation the limits above are dropped and every line stays.
  if (request.truncate == TextTruncate::None) kept = count;
  Kept out;
  out.count = kept;
  out.truncated = request.truncate != TextTruncate::None && count > kept;
  for (std::size_t k = 0; k < kept; ++k) {
    if (!std::isnan(lines[k].width)) out.width = std::max(out.width, lines[k].width);
  }
  // The test for zero is needed because kept - 1 would wrap around and index far outside the
  // lines.
  out.height = kept == 0 ? 0.0F : bottom(kept - 1);
  return out;
}

// The kept lines of a laid-out buffer without their glyphs.
ShapedLines lines_of(const engine::TextBuffer& buffer, const ShapeRequest& request) {
  ShapedLines out;
  out.line_height = buffer.line_height;
  // Where each paragraph starts in the runs' joined text.
  std::vector<std::size_t> paragraph_starts;
  std::size_t offset = 0;
  for (const engine::Paragraph& paragraph : buffer.paragraphs) {
    paragraph_starts.push_back(offset);
    // Counts the line ending as well, since the paragraph's text leaves it out: "ab\r\ncd" has
    // paragraphs starting at 0 and 4.
    offset += paragraph.text.size() + engine::line_ending_text(paragraph.ending).size();
  }
  const auto& laid = buffer.lines();
  const Kept kept = kept_lines(buffer, request);
  out.truncated = kept.truncated;
  out.height = kept.height;
  out.width = kept.width;
  out.lines.reserve(kept.count);
  for (std::size_t k = 0; k < kept.count; ++k) {
    const engine::LayoutLine& line = laid[k];
    const std::string& text = buffer.paragraphs[line.paragraph].text;
    // Starts from the opposite extremes and scans all glyphs, because on a line with right-to-left
    // text the first glyph need not hold the lowest offset.
    std::size_t start = text.size();
    std::size_t end = 0;
    bool plain = true;
    for (const engine::LayoutGlyph& glyph : line.glyphs) {
      start = std::min(start, glyph.start);
      end = std::max(end, glyph.end);
      // One glyph with a bidi level other than 0 is enough to make the line count as not
      // left-to-right.
      plain = plain && glyph.level == 0;
    }
    // Only an empty paragraph lays out a line without glyphs.
    if (line.glyphs.empty()) start = end = 0;
    const bool first_of_paragraph = k == 0 || laid[k - 1].paragraph != line.paragraph;
    const bool after_space = start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t');
    ShapedLine shaped;
    shaped.paragraph = line.paragraph;
    // Moves the offsets from the paragraph to the runs' joined text. The glyphs from
    // collect_glyphs keep theirs relative to the paragraph.
    shaped.start = paragraph_starts[line.paragraph] + start;
    shaped.end = paragraph_starts[line.paragraph] + end;
    shaped.width = line.width;
    shaped.left_to_right = plain;
    // True only for a purely left-to-right line that opens its paragraph or follows a space or
    // tab; a line broken inside a word gets false.
    shaped.starts_alone = plain && (first_of_paragraph || after_space);
    out.lines.push_back(shaped);
  }
  return out;
}

}  // namespace

// ===== Requests ===========================================================

ShapeRequest ShapeRequest::plain(std::string text, std::string family, float size) {
  ShapeRequest request;
  request.runs.push_back(ShapeRun{std::move(text), std::move(family), size, 0.0F, 0, 3});
  return request;
}

ShapeRequest ShapeRequest::scaled(const ShapeRequest& request, float factor) {
  // Scales a copy, and only the lengths: max_lines is a count and stays, as do each run's style
  // and weight. Limits that are absent remain absent.
  ShapeRequest out = request;
  for (ShapeRun& run : out.runs) {
    run.size *= factor;
    run.letter_spacing *= factor;
  }
  auto scale = [factor](std::optional<float>& v) {
    if (v) *v *= factor;
  };
  scale(out.line_height);
  scale(out.max_height);
  scale(out.max_width);
  out.paragraph_spacing *= factor;
  return out;
}

// ===== Font system ========================================================

namespace shaper {

namespace {

// The process's catalogue, built by the first caller on a database of its
// own and never changed after.
std::shared_ptr<const engine::FaceCatalogue> build_catalogue() {
  auto db = std::make_unique<engine::FontDatabase>();
  for (const auto& font : engine::embedded_inter()) db->load_memory(font.shared(), "Inter");
  for (const auto& font : engine::embedded_jetbrains_mono()) db->load_memory(font.shared());
  // The families already loaded from embedded data, handed to the system load as the ones to leave
  // out.
  const std::array<std::string_view, 3> excluded{"Inter", "Inter Variable", "JetBrains Mono"};
  db->load_system(excluded);
  // Monospace: the embedded face first, then the usual names, then
  // fontconfig's choice when a monospaced face bears it, then any monospaced
  // face.
  std::string mono;
  const std::string configured = db->generic(engine::GenericFamily::Monospace);
  // Names form the outer loop, so their order decides and not the order of the faces. A name
  // counts only if a monospaced face bears it.
  for (const std::string_view wanted : {std::string_view("JetBrains Mono"), std::string_view("SF Mono"),
                                        std::string_view("Menlo"), std::string_view(configured)}) {
    for (const auto& face : db->faces()) {
      if (!face.monospaced) continue;
      if (std::find(face.families.begin(), face.families.end(), wanted) != face.families.end()) {
        mono = wanted;
        break;
      }
    }
    if (!mono.empty()) break;
  }
  if (mono.empty()) {
    for (const auto& face : db->faces()) {
      if (face.monospaced) {
        mono = face.families.front();
        break;
      }
    }
  }
  // No monospaced face was found at all; the generic family still gets a name, though no
  // monospaced face here bears it.
  if (mono.empty()) mono = "Courier New";
  db->set_generic(engine::GenericFamily::Monospace, mono);
  return db->catalogue();
}

}  // namespace

// The static is initialised once even if several threads call at the same time; the others wait
// until the catalogue is built.
const std::shared_ptr<const engine::FaceCatalogue>& face_catalogue() {
  // Never destroyed: the thread that lists the fonts at start-up is
  // detached and may still be building it, or a worker reading it, while
  // the process exits.
  static const auto* const catalogue = new std::shared_ptr<const engine::FaceCatalogue>(build_catalogue());
  return *catalogue;
}

// Each call makes a new FontSystem with its own database object, but on the shared catalogue, so
// the system's fonts are not listed again.
std::unique_ptr<engine::FontSystem> font_system() {
  return std::make_unique<engine::FontSystem>(std::make_unique<engine::FontDatabase>(face_catalogue()),
                                              system_locale());
}

}  // namespace shaper

// ===== Shaper =============================================================

Shaper::Shaper()
    : fonts_(shaper::font_system()),
      cache_(16, base::KeyedHash<std::string>(random_key(), random_key())) {}

Shaper::~Shaper() = default;

void describe(base::Description& out, const Shaper& shaper) {
  out.record("Shaper").field("cached_runs").unsigned_integer(shaper.cached_runs());
  out.field("shapes_performed").unsigned_integer(shaper.shapes_performed()).end_hidden();
}

std::string Shaper::debug() const {
  base::Description out;
  describe(out, *this);
  return out.take();
}

Shaper::Cached& Shaper::cached(const ShapeRequest& request) {
  std::string key = cache_key(request);
  // A hit returns before the size check, so only a request with a new key can clear the cache.
  if (auto it = cache_.find(key); it != cache_.end()) return it->second;
  // Drops everything at once when a new key arrives and more than 4096 entries exist. This
  // destroys the results behind references returned earlier by shape() and lines(), so callers
  // must be done with them or copy them before the next call.
  if (cache_.size() > 4096) cache_.clear();
  return cache_.try_emplace(std::move(key)).first->second;
}

const ShapedText& Shaper::shape(const ShapeRequest& request) {
  Cached& entry = cached(request);
  // The entry may already exist because lines() made it, so the text half is tested on its own.
  // shape_uncached does not touch the cache, which keeps the reference to the entry valid
  // meanwhile.
  if (!entry.text) entry.text = shape_uncached(request);
  return *entry.text;
}

ShapedText Shaper::shape_uncached(const ShapeRequest& request) {
  ++shapes_performed_;
  ShapedText result;
  // A request without runs gives an empty result and no layout. collect_glyphs relies on this, as
  // it takes the index of the last run by subtracting one.
  if (!request.runs.empty()) {
    const engine::TextBuffer buffer = layout_buffer(request);
    result = collect_glyphs(buffer, request);
    fonts_->age_word_cache();
  }
  return result;
}

const ShapedLines& Shaper::lines(const ShapeRequest& request) {
  Cached& entry = cached(request);
  if (entry.lines) return *entry.lines;
  ++shapes_performed_;
  // Stored before the check for runs, so that an empty request is also answered from the cache
  // next time.
  entry.lines = ShapedLines{};
  if (request.runs.empty()) return *entry.lines;
  // The laid-out buffer is a temporary that dies at the end of this statement, so its memory is
  // already free when the heap is trimmed below.
  entry.lines = lines_of(layout_buffer(request), request);
  fonts_->age_word_cache();
  // A very long text's layout has just freed some hundred bytes a glyph,
  // in small blocks: handed back here, before the caller goes on, rather
  // than by a later walk that would hold up the frames drawn meanwhile.
  std::size_t bytes = 0;
  for (const ShapeRun& run : request.runs) bytes += run.text.size();
  if (bytes >= kTrimAfterBytes) platform::release_free_heap_now();
  return *entry.lines;
}

engine::TextBuffer Shaper::layout_buffer(const ShapeRequest& request) {
  engine::TextBuffer buffer;
  if (request.runs.empty()) {
    engine::Paragraph paragraph;
    paragraph.defaults.family = "sans-serif";
    buffer.paragraphs.push_back(std::move(paragraph));
    buffer.layout(*fonts_);
    return buffer;
  }
  const float font_size = at_least_one(request.runs.front().size);
  // The first run sets the line height for the whole text, whatever the sizes of the others: size
  // 16 gives 20 unless the request names a height.
  const float line_height = at_least_one(request.line_height.value_or(1.25F * font_size));
  buffer.font_size = font_size;
  buffer.line_height = line_height;
  if (request.max_width) {
    buffer.wrap = true;
    // A negative or NaN width becomes 0 here, so the engine gets neither.
    buffer.width = std::fmax(*request.max_width, 0.0F);
  }
  // The runs are joined before splitting, so a "\r\n" whose halves lie in two runs is still one
  // line break.
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  for (const ShapeRun& run : request.runs) {
    ranges.emplace_back(text.size(), text.size() + run.text.size());
    text += run.text;
  }
  // Serves where no span does, such as an empty paragraph, which gets no spans below.
  const engine::Attrs defaults = attrs_of(request.runs.front(), line_height, 0);
  std::size_t offset = 0;
  for (const auto& [piece, ending] : engine::split_paragraphs(text)) {
    engine::Paragraph paragraph;
    paragraph.text = std::string(piece);
    paragraph.ending = ending;
    paragraph.defaults = defaults;
    paragraph.align = align_of(request.align);
    const std::size_t begin = offset;
    const std::size_t end = offset + piece.size();
    for (std::size_t r = 0; r < ranges.size(); ++r) {
      // Cuts each run to this paragraph and counts from its start. Runs "abc" and "de\nf" cover
      // 0..3 and 3..7; the second paragraph is 6..7, so it gets one span, 0..1, from run 1. Runs
      // that do not overlap it are skipped.
      const std::size_t lo = std::max(ranges[r].first, begin);
      const std::size_t hi = std::min(ranges[r].second, end);
      if (lo >= hi) continue;
      paragraph.spans.push_back(engine::AttrSpan{lo - begin, hi - begin, attrs_of(request.runs[r], line_height, r)});
    }
    buffer.paragraphs.push_back(std::move(paragraph));
    offset = end + engine::line_ending_text(ending).size();
  }
  buffer.layout(*fonts_);
  return buffer;
}

ShapedText Shaper::collect_glyphs(const engine::TextBuffer& buffer, const ShapeRequest& request) {
  ShapedText out;
  const auto& lines = buffer.lines();
  const Kept kept = kept_lines(buffer, request);
  std::vector<std::vector<ShapedGlyph>> line_glyphs(kept.count);
  for (std::size_t k = 0; k < kept.count; ++k) {
    const auto& line = lines[k];
    // The engine's baselines know nothing of paragraph spacing, so it is added here, once for each
    // paragraph before this one, as kept_lines does for the height.
    const float offset = static_cast<float>(line.paragraph) * request.paragraph_spacing;
    line_glyphs[k].reserve(line.glyphs.size());
    for (const auto& g : line.glyphs) {
      ShapedGlyph glyph;
      glyph.run = g.metadata;
      // Despite its name this holds the paragraph's index, so glyphs on different wrapped lines of
      // one paragraph share it.
      glyph.line = line.paragraph;
      glyph.start = g.start;
      glyph.end = g.end;
      glyph.x = g.x;
      glyph.advance = g.w;
      glyph.baseline = line.baseline + offset;
      glyph.key = g.physical(0.0F, 0.0F, 1.0F).key;
      line_glyphs[k].push_back(glyph);
    }
  }
  out.truncated = kept.truncated;
  // A last kept line without glyphs gets no ellipsis, as there would be no glyph to take the
  // baseline from.
  if (out.truncated && request.truncate == TextTruncate::Ellipsis && kept.count > 0 &&
      !line_glyphs[kept.count - 1].empty()) {
    auto& last = line_glyphs[kept.count - 1];
    // The ellipsis takes the font of the request's last run, even when the text it follows belongs
    // to an earlier one.
    const std::size_t last_run = request.runs.size() - 1;
    const ShapeRun& run = request.runs[last_run];
    engine::TextBuffer ellipsis;
    ellipsis.font_size = at_least_one(run.size);
    ellipsis.line_height = buffer.line_height;
    engine::Paragraph paragraph;
    paragraph.text = "\u2026";
    paragraph.defaults = attrs_of(run, buffer.line_height, last_run);
    ellipsis.paragraphs.push_back(std::move(paragraph));
    ellipsis.layout(*fonts_);
    if (!ellipsis.lines().empty() && !ellipsis.lines().front().glyphs.empty()) {
      const auto& e = ellipsis.lines().front().glyphs.front();
      // The furthest right edge a glyph may have and still leave room. With a width of 90 and an
      // ellipsis of 12, glyphs ending past 78 are removed from the back; with no width none are.
      const float available = request.max_width ? *request.max_width - e.w
                                                : std::numeric_limits<float>::infinity();
      // Read before glyphs are removed, since that may empty the line.
      const float baseline = last.front().baseline;
      while (!last.empty() && last.back().x + last.back().advance > available) last.pop_back();
      ShapedGlyph glyph;
      glyph.run = last_run;
      // A marker in place of a paragraph index, since this glyph stands for no text of the
      // request.
      glyph.line = ShapedGlyph::ellipsis_line;
      // Follows the last glyph left, or starts at 0 when the ellipsis alone is too wide and every
      // glyph was removed.
      glyph.x = std::fmax(last.empty() ? 0.0F : last.back().x + last.back().advance, 0.0F);
      glyph.advance = e.w;
      glyph.baseline = baseline;
      glyph.key = e.physical(0.0F, 0.0F, 1.0F).key;
      last.push_back(glyph);
    }
  }
  // The width was measured on the laid-out lines before any glyphs made way for the ellipsis.
  out.width = kept.width;
  out.height = kept.height;
  out.lines = kept.count;
  std::size_t total = 0;
  for (const auto& line : line_glyphs) total += line.size();
  out.glyphs.reserve(total);
  for (const auto& line : line_glyphs) out.glyphs.insert(out.glyphs.end(), line.begin(), line.end());
  return out;
}

}  // namespace florn::renderer::text
