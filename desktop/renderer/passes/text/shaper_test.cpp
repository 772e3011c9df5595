/*
 * Checks shaping end to end on the real embedded and installed fonts: face choice, paragraph and
 * line numbering, truncation, wrapping, alignment, the run cache, and the agreement between glyph
 * results and line results. Tests that look only at results go through one shared shaper, while
 * those that count cache entries or shapings build their own, because the counts would otherwise
 * depend on which tests ran before. Results are mostly copied into a local `ShapedText`, since the
 * reference `shape` returns lasts only until the next call on that shaper. The sharing tests
 * compare whole results with `==`, so positions and glyph keys must match exactly.
 */
#include "renderer/passes/text/shaper.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/passes/text/shaper_description.hpp"
#include "text/fonts/embedded_fonts.hpp"

namespace florn::renderer::text {
namespace FLORN_UNIT {

// Slack in pixels for positions reached by different sums of floats; values that should be carried
// over unchanged are compared exactly instead.
constexpr float tolerance = 1e-3F;

// One process-wide shaper for the tests that only read results: building a
// font database lists every installed font.
Shaper& shared_shaper() {
  // The shaper is allocated once and never deleted, so no destructor runs at process exit, when
  // other statics may already be gone.
  static Shaper& shaper = *new Shaper;
  return shaper;
}

// At size 16 the default line pitch is 1.25 × 16 = 20, so the height limit of 40 holds exactly two
// lines. With `max_lines` 2 both limits therefore agree, and the third paragraph is the one to go.
ShapeRequest three_lines(TextTruncate truncate, std::size_t max_lines) {
  ShapeRequest request = ShapeRequest::plain("one\ntwo\nthree", "Inter", 16.0F);
  request.max_lines = max_lines;
  request.max_height = 40.0F;
  request.max_width = 200.0F;
  request.truncate = truncate;
  return request;
}

TEST(Shaper, InterIsTheEmbeddedFaceEvenBesideAnInstalledINTER) {
  Shaper& shaper = shared_shaper();
  const ShapedText shaped = shaper.shape(ShapeRequest::plain("Hello", "Inter", 32.0F));
  ASSERT_EQ(shaped.glyphs.size(), 5U);
  const auto& db = shaper.font_system().database();
  for (const auto& glyph : shaped.glyphs) {
    const auto* face = db.face(glyph.key.face);
    ASSERT_NE(face, nullptr);
    // `memory` is set for a face loaded from bytes and not from a path, which is how an embedded
    // face is told from an installed one of the same name.
    EXPECT_TRUE(face->memory) << "an installed face was used";
    EXPECT_EQ(face->families.front(), "Inter");
  }
  EXPECT_GT(shaped.width, 60.0F);
  EXPECT_EQ(shaped.lines, 1U);
  EXPECT_FLOAT_EQ(shaped.height, 40.0F);  // 1.25 × 32
}

TEST(Shaper, JetBrainsMonoAtTheHeaviestStepDrawsTheExtraBoldFace) {
  Shaper& shaper = shared_shaper();
  ShapeRequest request = ShapeRequest::plain("mono", "JetBrains Mono", 14.0F);
  // Step 8 asks for weight 100 × (8 + 1) = 900, but the heaviest face found is 800. The key keeps
  // the requested 900 while the face record says 800, so the two must not be taken for one
  // another.
  request.runs[0].weight = 8;
  const ShapedText shaped = shaper.shape(request);
  ASSERT_FALSE(shaped.glyphs.empty());
  const auto* face = shaper.font_system().database().face(shaped.glyphs[0].key.face);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->weight, 800);
  EXPECT_EQ(shaped.glyphs[0].key.weight, 900);
}

TEST(Shaper, GenericFamiliesResolveWithTheEmbeddedMonospaceFirst) {
  Shaper& shaper = shared_shaper();
  const auto& db = shaper.font_system().database();
  // Returns the family name by value, so the answer outlives the cached result it was read from.
  // `at(0)` throws if the text gave no glyph at all.
  auto family_of = [&](const std::string& family) {
    const ShapedText shaped = shaper.shape(ShapeRequest::plain("x", family, 14.0F));
    return db.face(shaped.glyphs.at(0).key.face)->families.front();
  };
  EXPECT_EQ(family_of("monospace"), "JetBrains Mono");
  EXPECT_EQ(family_of("sans-serif"), "DejaVu Sans");
  EXPECT_EQ(family_of("serif"), "DejaVu Serif");
  // An unknown family falls back to the sans-serif face.
  EXPECT_EQ(family_of("No Such Family"), "DejaVu Sans");
}

TEST(Shaper, ParagraphsNumberLinesAndRestartByteOffsets) {
  Shaper& shaper = shared_shaper();
  // The "b" is byte 2 of the text but byte 0 of its paragraph: `line` has to be added to `start`
  // to find a glyph's place in the whole text.
  const ShapedText ab = shaper.shape(ShapeRequest::plain("a\nb", "Inter", 16.0F));
  ASSERT_EQ(ab.glyphs.size(), 2U);
  EXPECT_EQ(ab.glyphs[1].line, 1U);
  EXPECT_EQ(ab.glyphs[1].start, 0U);
  EXPECT_EQ(ab.glyphs[1].end, 1U);
  EXPECT_EQ(ab.lines, 2U);
  // A trailing line feed gives a final empty paragraph.
  const ShapedText a = shaper.shape(ShapeRequest::plain("a\n", "Inter", 16.0F));
  EXPECT_EQ(a.lines, 2U);
  EXPECT_EQ(a.glyphs.size(), 1U);
  // CR LF is one break.
  EXPECT_EQ(shaper.shape(ShapeRequest::plain("a\r\nb", "Inter", 16.0F)).lines, 2U);
}

TEST(Shaper, ParagraphSpacingLowersLaterParagraphs) {
  Shaper& shaper = shared_shaper();
  ShapeRequest request = ShapeRequest::plain("first\nsecond", "Inter", 16.0F);
  const ShapedText plain = shaper.shape(request);
  request.paragraph_spacing = 8.0F;
  const ShapedText spaced = shaper.shape(request);
  ASSERT_EQ(plain.glyphs.size(), spaced.glyphs.size());
  for (std::size_t i = 0; i < plain.glyphs.size(); ++i) {
    // Only the second paragraph moves. The spacing goes between paragraphs and not after the last,
    // so the two lines of 20 grow from 40 to 48, not 56.
    const float lowered = plain.glyphs[i].line == 1 ? 8.0F : 0.0F;
    EXPECT_NEAR(spaced.glyphs[i].baseline, plain.glyphs[i].baseline + lowered, tolerance) << i;
  }
  EXPECT_NEAR(spaced.height, plain.height + 8.0F, tolerance);
}

TEST(Shaper, TruncationKeepsLinesByMode) {
  Shaper& shaper = shared_shaper();
  // Without a truncation mode the line and height limits drop nothing: all three lines stay
  // although only two are allowed.
  const ShapedText none = shaper.shape(three_lines(TextTruncate::None, 2));
  EXPECT_EQ(none.lines, 3U);
  EXPECT_FALSE(none.truncated);
  const ShapedText clip = shaper.shape(three_lines(TextTruncate::Clip, 2));
  EXPECT_EQ(clip.lines, 2U);
  EXPECT_TRUE(clip.truncated);
  EXPECT_FLOAT_EQ(clip.height, 40.0F);
  for (const auto& g : clip.glyphs) EXPECT_LT(g.line, 2U);

  const ShapedText ellipsis = shaper.shape(three_lines(TextTruncate::Ellipsis, 2));
  EXPECT_EQ(ellipsis.lines, 2U);
  EXPECT_TRUE(ellipsis.truncated);
  ASSERT_FALSE(ellipsis.glyphs.empty());
  // The ellipsis comes last in the list and stands for no source text. Its `line` is the largest
  // `size_t` and its byte range is empty, so code that maps glyphs back to text has to skip it.
  const ShapedGlyph& last = ellipsis.glyphs.back();
  EXPECT_EQ(last.line, ShapedGlyph::ellipsis_line);
  EXPECT_EQ(last.start, 0U);
  EXPECT_EQ(last.end, 0U);
  EXPECT_EQ(last.run, 0U);
  EXPECT_LE(last.x + last.advance, 200.0F);
  // The ellipsis follows "two" on the second line's baseline.
  const ShapedGlyph& before = ellipsis.glyphs[ellipsis.glyphs.size() - 2];
  EXPECT_EQ(before.line, 1U);
  EXPECT_NEAR(last.x, before.x + before.advance, tolerance);
  EXPECT_EQ(last.baseline, before.baseline);

  // max_lines 0 still keeps one line.
  const ShapedText zero = shaper.shape(three_lines(TextTruncate::Clip, 0));
  EXPECT_EQ(zero.lines, 1U);
  EXPECT_TRUE(zero.truncated);
}

TEST(Shaper, EllipsisCutsTheLastLineToFitAndSitsAloneWhenTooWide) {
  Shaper& shaper = shared_shaper();
  ShapeRequest request = ShapeRequest::plain("a rather long first line of words\nsecond", "Inter", 16.0F);
  request.max_lines = 1;
  request.truncate = TextTruncate::Ellipsis;
  request.max_width = 1000.0F;
  // The second paragraph is dropped even at this width, so the last glyph is the ellipsis, placed
  // after the uncut first line. Its x is the yardstick for the narrower box below.
  const float full = shaper.shape(request).glyphs.back().x;
  request.max_width = 80.0F;
  const ShapedText cut = shaper.shape(request);
  EXPECT_EQ(cut.lines, 1U);
  EXPECT_LE(cut.glyphs.back().x + cut.glyphs.back().advance, 80.0F);
  EXPECT_LT(cut.glyphs.back().x, full);
  // An ellipsis wider than the box: every glyph of the line goes.
  request.max_width = 2.0F;
  const ShapedText alone = shaper.shape(request);
  ASSERT_EQ(alone.glyphs.back().line, ShapedGlyph::ellipsis_line);
  EXPECT_EQ(alone.glyphs.back().x, 0.0F);
  for (const auto& g : alone.glyphs) {
    // A glyph's `line` is its paragraph, and the single kept line belongs to paragraph 0, so no
    // glyph with `line` 0 may be left beside the ellipsis.
    if (g.line != ShapedGlyph::ellipsis_line) {
      EXPECT_NE(g.line, 0U) << "a glyph of the last line stayed";
    }
  }
}

TEST(Shaper, WrapsAtWordsAndInsideWordsThatDoNotFit) {
  Shaper& shaper = shared_shaper();
  ShapeRequest request = ShapeRequest::plain("alpha beta gamma", "Inter", 16.0F);
  const float single = shaper.shape(request).width;
  // Six tenths of the unwrapped width cannot hold all three words but leaves room for them on two
  // lines, so the break falls between words. The second text has no space, which forces breaks
  // inside the word.
  request.max_width = single * 0.6F;
  const ShapedText wrapped = shaper.shape(request);
  EXPECT_EQ(wrapped.lines, 2U);
  EXPECT_LE(wrapped.width, *request.max_width);
  request = ShapeRequest::plain("abcdefghijkl", "Inter", 16.0F);
  request.max_width = 30.0F;
  const ShapedText glyphs = shaper.shape(request);
  EXPECT_GT(glyphs.lines, 2U);
  EXPECT_LE(glyphs.width, 30.0F);
}

TEST(Shaper, AlignmentPlacesLinesInTheBox) {
  Shaper& shaper = shared_shaper();
  ShapeRequest request = ShapeRequest::plain("ab", "Inter", 16.0F);
  request.max_width = 200.0F;
  const float left = shaper.shape(request).glyphs[0].x;
  request.align = TextAlign::Right;
  const ShapedText right = shaper.shape(request);
  EXPECT_NEAR(right.glyphs.back().x + right.glyphs.back().advance, 200.0F, tolerance);
  request.align = TextAlign::Center;
  const ShapedText center = shaper.shape(request);
  EXPECT_NEAR(center.glyphs[0].x - left, (200.0F - right.width) / 2.0F, tolerance);
  request = ShapeRequest::plain("aa bb cc dd ee ff gg hh", "Inter", 16.0F);
  request.max_width = 90.0F;
  request.align = TextAlign::Justify;
  const ShapedText justified = shaper.shape(request);
  ASSERT_GT(justified.lines, 1U);
  // The first line ends at the box's right edge (its trailing space aside).
  float first_line_right = 0.0F;
  for (const auto& g : justified.glyphs) {
    // `line` cannot separate the wrapped lines of one paragraph, so the first visual line is
    // picked out by its baseline. The range test keeps clusters of exactly one byte, which every
    // letter here is.
    if (g.baseline == justified.glyphs[0].baseline && g.start + 1 == g.end) {
      first_line_right = std::max(first_line_right, g.x + g.advance);
    }
  }
  EXPECT_GE(first_line_right, 89.0F);
}

TEST(Shaper, RunCacheKeysLetterSpacingInHundredthsAndSizesByBits) {
  Shaper shaper;
  EXPECT_EQ(shaper.debug(), "Shaper { cached_runs: 0, shapes_performed: 0, .. }");
  base::Description expanded(base::DescriptionLayout::Expanded);
  describe(expanded, shaper);
  EXPECT_EQ(expanded.text(), "Shaper {\n    cached_runs: 0,\n    shapes_performed: 0,\n    ..\n}");
  auto spaced = [](float spacing, float size) {
    ShapeRequest request = ShapeRequest::plain("key", "Inter", size);
    request.runs[0].letter_spacing = spacing;
    return request;
  };
  // Spacings of 0.101, 0.104 and 0.10 all become 10 hundredths and share one entry; 0.11 becomes
  // 11 and gets its own.
  std::ignore = shaper.shape(spaced(0.101F, 12.0F));
  std::ignore = shaper.shape(spaced(0.104F, 12.0F));
  EXPECT_EQ(shaper.cached_runs(), 1U);
  EXPECT_EQ(shaper.shapes_performed(), 1U);
  std::ignore = shaper.shape(spaced(0.10F, 12.0F));
  std::ignore = shaper.shape(spaced(0.11F, 12.0F));
  EXPECT_EQ(shaper.cached_runs(), 2U);
  // Near 12 neighbouring floats lie about 0.00000095 apart, so this literal is the very next float
  // after 12. One differing bit in the size is enough for a new entry.
  std::ignore = shaper.shape(spaced(0.11F, 12.000001F));
  EXPECT_EQ(shaper.cached_runs(), 3U);
  // Sizes are keyed by their bits: +0 and -0 are two keys, a repeat hits.
  std::ignore = shaper.shape(spaced(0.11F, 0.0F));
  std::ignore = shaper.shape(spaced(0.11F, -0.0F));
  std::ignore = shaper.shape(spaced(0.11F, -0.0F));
  EXPECT_EQ(shaper.cached_runs(), 5U);
  // No runs: empty, and still a miss.
  const ShapedText& empty = shaper.shape(ShapeRequest{});
  EXPECT_TRUE(empty.glyphs.empty());
  EXPECT_EQ(empty.lines, 0U);
  // Nine calls made six shapings: the hits were 0.104, 0.10 and the repeated -0.0. The empty
  // request is counted and cached like the others.
  EXPECT_EQ(shaper.shapes_performed(), 6U);
  EXPECT_EQ(shaper.debug(), "Shaper { cached_runs: 6, shapes_performed: 6, .. }");
}

TEST(Shaper, TheRequestAfterTheCacheHolds4097EmptiesItFirst) {
  Shaper shaper;
  ShapeRequest request;  // no runs: cheap, still cached
  for (int i = 0; i < 4097; ++i) {
    // The paragraph spacing is part of the cache key, so each round adds an entry even though
    // nothing is drawn. Whole numbers up to 4096 are exact as floats, so no two rounds collide.
    request.paragraph_spacing = static_cast<float>(i);
    std::ignore = shaper.shape(request);
  }
  EXPECT_EQ(shaper.cached_runs(), 4097U);
  // A value not used in the loop makes this a miss. The cache is emptied before the new entry goes
  // in, which leaves 1 entry and not 4098 or 0.
  request.paragraph_spacing = -1.0F;
  std::ignore = shaper.shape(request);
  EXPECT_EQ(shaper.cached_runs(), 1U);
}

// Requests across faces, fallback, wrapping, truncation and italics.
std::vector<ShapeRequest> varied_requests() {
  std::vector<ShapeRequest> out;
  out.push_back(ShapeRequest::plain("Hello, world", "Inter", 15.0F));
  out.push_back(ShapeRequest::plain("mono 0123", "monospace", 12.0F));
  out.push_back(ShapeRequest::plain("serif text", "serif", 18.0F));
  out.push_back(ShapeRequest::plain("क ख ग and Ελληνικά", "Inter", 14.0F));
  out.push_back(three_lines(TextTruncate::Ellipsis, 2));
  ShapeRequest italic = ShapeRequest::plain("slanted", "JetBrains Mono", 13.0F);
  italic.runs[0].style = 1;
  italic.runs[0].weight = 6;
  out.push_back(italic);
  return out;
}

// Everything `shape_all` gathers from one shaper, comparable as a whole. The glyph keys inside
// carry face ids, so two shapers are equal only when they also number their faces alike.
struct Shaped {
  std::vector<ShapedText> texts;
  std::vector<std::size_t> outlined;  // outline commands per glyph

  friend bool operator==(const Shaped&, const Shaped&) = default;
};

Shaped shape_all(Shaper& shaper) {
  Shaped out;
  for (const ShapeRequest& request : varied_requests()) {
    // `text` refers into the run cache and may not be used after the next call on the shaper. It
    // is copied and its keys are collected before `glyph_outlines` runs.
    const ShapedText& text = shaper.shape(request);
    out.texts.push_back(text);
    std::vector<GlyphKey> keys;
    for (const ShapedGlyph& glyph : text.glyphs) keys.push_back(glyph.key);
    for (const GlyphOutline& outline : shaper.glyph_outlines(keys)) {
      // A glyph with nothing to draw, such as a space, has no commands and counts as 0, so the
      // list keeps one entry per glyph.
      out.outlined.push_back(outline.commands ? outline.commands->size() : 0);
    }
  }
  return out;
}

TEST(Shaper, EveryShaperSharesTheProcessFaceCatalogue) {
  Shaper first;
  Shaper second;
  const auto& catalogue = shaper::face_catalogue();
  ASSERT_NE(catalogue, nullptr);
  // Compares the pointers and not the contents: each shaper must hold the very same catalogue
  // object, not an equal copy.
  EXPECT_EQ(first.font_system().database().catalogue(), catalogue);
  EXPECT_EQ(second.font_system().database().catalogue(), catalogue);
  EXPECT_EQ(shaper::font_system()->database().catalogue(), catalogue);
  // Each keeps its own FreeType library and faces.
  EXPECT_NE(first.font_system().database().library(), second.font_system().database().library());
  EXPECT_EQ(shape_all(first), shape_all(second));
}

TEST(Shaper, TheSharedCatalogueHoldsWhatAPrivateDatabaseLists) {
  namespace engine = florn::text;
  // Builds the list by hand in the order the shared catalogue uses: embedded Inter, embedded
  // JetBrains Mono, then the installed faces without those names. The order matters because the
  // faces are compared index by index below.
  engine::FontDatabase own;
  for (const auto& font : engine::embedded_inter()) own.load_memory(font.shared(), "Inter");
  for (const auto& font : engine::embedded_jetbrains_mono()) own.load_memory(font.shared());
  const std::array<std::string_view, 3> excluded{"Inter", "Inter Variable", "JetBrains Mono"};
  own.load_system(excluded);
  const engine::FaceCatalogue& shared = *shaper::face_catalogue();
  ASSERT_EQ(shared.faces.size(), own.faces().size());
  for (std::size_t i = 0; i < shared.faces.size(); ++i) {
    SCOPED_TRACE(i);
    const engine::FaceRecord& a = shared.faces[i];
    const engine::FaceRecord& b = own.faces()[i];
    EXPECT_EQ(a.families, b.families);
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.italic, b.italic);
    // Only whether the face has bytes in memory is compared, not which bytes.
    EXPECT_EQ(bool(a.memory), bool(b.memory));
  }
  for (const auto generic : {engine::GenericFamily::Serif, engine::GenericFamily::SansSerif}) {
    EXPECT_EQ(shared.generics[static_cast<int>(generic)], own.generic(generic));
  }
  // Monospace is checked against a fixed name and not against `own`, because this test never makes
  // a monospace choice on `own`.
  EXPECT_EQ(shared.generics[static_cast<int>(engine::GenericFamily::Monospace)], "JetBrains Mono");
}

TEST(Shaper, ShapersOnTwoThreadsAtOnceGiveTheSameResultsAsOneAlone) {
  Shaper alone;
  const Shaped expected = shape_all(alone);
  // Guards the comparisons below: without any outlined glyph, two empty results would be equal and
  // prove little.
  ASSERT_FALSE(expected.outlined.empty());
  std::array<Shaped, 2> got;
  {
    // The block ends before the results are read because a `jthread` joins in its destructor. Each
    // thread writes only its own slot and builds its shapers itself, as a font system belongs to
    // one thread at a time; what they share is the read-only catalogue. Every round overwrites the
    // slot, so the last one is compared.
    std::vector<std::jthread> threads;
    for (Shaped& slot : got) {
      threads.emplace_back([&slot] {
        for (int round = 0; round < 5; ++round) {
          Shaper shaper;
          slot = shape_all(shaper);
        }
      });
    }
  }
  EXPECT_EQ(got[0], expected);
  EXPECT_EQ(got[1], expected);
}

TEST(ShapeRequest, ScaledMultipliesLengthsAndKeepsTheRest) {
  ShapeRequest request = ShapeRequest::plain("x", "Inter", 10.0F);
  request.runs[0].letter_spacing = 1.0F;
  request.runs[0].weight = 6;
  request.line_height = 12.0F;
  request.max_width = 100.0F;
  request.max_lines = 3;
  request.paragraph_spacing = 4.0F;
  const ShapeRequest scaled = ShapeRequest::scaled(request, 2.0F);
  EXPECT_EQ(scaled.runs[0].size, 20.0F);
  EXPECT_EQ(scaled.runs[0].letter_spacing, 2.0F);
  EXPECT_EQ(scaled.runs[0].weight, 6);
  EXPECT_EQ(scaled.line_height, 24.0F);
  EXPECT_EQ(scaled.max_width, 200.0F);
  // An absent limit stays absent when scaled and does not turn into 0, which would be a real
  // limit. Line counts and weight steps are not lengths and keep their values.
  EXPECT_FALSE(scaled.max_height);
  EXPECT_EQ(scaled.max_lines, 3U);
  EXPECT_EQ(scaled.paragraph_spacing, 8.0F);
}

TEST(Shaper, LinesTellWhatTheGlyphsTellAndWhereEachKeptLineLies) {
  // What measuring asks for (size, truncation) is what the glyphs give,
  // line by line, for wrapped, broken, spaced, truncated and mixed texts.
  struct Case {
    const char* what;
    ShapeRequest request;
  };
  ShapeRequest wrapped = ShapeRequest::plain("the quick brown fox jumps over the lazy dog again and again", "Inter", 16.0F);
  wrapped.max_width = 120.0F;
  ShapeRequest paragraphs = wrapped;
  paragraphs.runs.front().text = "one two three four five\n\nsix seven eight nine ten eleven\r\ntwelve";
  paragraphs.paragraph_spacing = 6.0F;
  ShapeRequest runs = wrapped;
  runs.runs.push_back(ShapeRun{" and a second run in bold", "Inter", 20.0F, 0.5F, 0, 6});
  ShapeRequest justified = wrapped;
  justified.align = TextAlign::Justify;
  ShapeRequest unwrapped = paragraphs;
  unwrapped.max_width.reset();
  unwrapped.align = TextAlign::Center;
  ShapeRequest rtl = ShapeRequest::plain("abc \u05e9\u05dc\u05d5\u05dd def \u05e2\u05d5\u05dc\u05dd ghi jkl", "Inter", 16.0F);
  rtl.max_width = 60.0F;
  const Case cases[] = {
      {"wrapped", wrapped},
      {"paragraphs and spacing", paragraphs},
      {"two runs", runs},
      {"justified", justified},
      {"unwrapped and centred", unwrapped},
      {"clipped", three_lines(TextTruncate::Clip, 2)},
      {"ellipsis", three_lines(TextTruncate::Ellipsis, 2)},
      {"not truncated", three_lines(TextTruncate::None, 2)},
      {"right to left inside", rtl},
      {"empty", ShapeRequest::plain("", "Inter", 16.0F)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new shaper for each case makes the counts exact: `shape` and `lines` each miss once,
    // giving two shapings but one entry that holds both forms.
    Shaper shaper;
    const ShapedText glyphs = shaper.shape(c.request);
    const ShapedLines lines = shaper.lines(c.request);
    // One entry of the run cache, shaped once for each form.
    EXPECT_EQ(shaper.cached_runs(), 1U);
    EXPECT_EQ(shaper.shapes_performed(), 2U);
    // The same address twice means that the repeated call was answered from the entry; the
    // unchanged count after it shows that nothing was shaped again.
    EXPECT_EQ(&shaper.lines(c.request), &shaper.lines(c.request));
    EXPECT_EQ(shaper.shapes_performed(), 2U);
    EXPECT_EQ(lines.lines.size(), glyphs.lines);
    EXPECT_EQ(lines.width, glyphs.width);
    EXPECT_EQ(lines.height, glyphs.height);
    EXPECT_EQ(lines.truncated, glyphs.truncated);
    EXPECT_EQ(shaper.shape_uncached(c.request), glyphs);
    // Each kept line's bytes are those of its glyphs, in the runs' joined
    // text, in order.
    std::string joined;
    for (const ShapeRun& run : c.request.runs) joined += run.text;
    const auto paragraph_starts = [&] {
      std::vector<std::size_t> starts{0};
      for (std::size_t b = 0; b < joined.size(); ++b) {
        // Steps onto the line feed of a CR LF pair so that the pair opens one paragraph: in
        // "ab\r\ncd" the starts are 0 and 4. Two line feeds in a row give an empty paragraph with
        // a start of its own.
        if (joined[b] == '\r' && b + 1 < joined.size() && joined[b + 1] == '\n') ++b;
        if (joined[b] == '\n' || joined[b] == '\r') starts.push_back(b + 1);
      }
      return starts;
    }();
    std::size_t previous = 0;
    for (const ShapedLine& line : lines.lines) {
      EXPECT_GE(line.start, previous);
      EXPECT_LE(line.start, line.end);
      EXPECT_LE(line.end, joined.size());
      previous = line.start;
    }
    for (const ShapedGlyph& glyph : glyphs.glyphs) {
      if (glyph.line == ShapedGlyph::ellipsis_line) continue;
      // Glyph ranges count from their paragraph and line ranges from the joined text, so the
      // paragraph's start is added first. The ellipsis has to be skipped before this, as its
      // `line` would make `at` throw.
      const std::size_t at = paragraph_starts.at(glyph.line) + glyph.start;
      const bool inside = std::any_of(lines.lines.begin(), lines.lines.end(), [&](const ShapedLine& line) {
        return line.paragraph == glyph.line && line.start <= at && at < line.end;
      });
      EXPECT_TRUE(inside) << "the glyph at byte " << at;
    }
  }
}

TEST(Shaper, ALineStartsAloneAfterWhiteSpaceOrABreakAndOnlyLeftToRight) {
  Shaper shaper;
  ShapeRequest request = ShapeRequest::plain(
      "alpha beta gamma delta\nepsilonzetaetathetaiotakappalambdamu nu \u05e9\u05dc\u05d5\u05dd", "Inter", 16.0F);
  request.max_width = 90.0F;
  const ShapedLines& lines = shaper.lines(request);
  ASSERT_GE(lines.lines.size(), 5U);
  std::string joined = request.runs.front().text;
  for (std::size_t k = 0; k < lines.lines.size(); ++k) {
    const ShapedLine& line = lines.lines[k];
    SCOPED_TRACE(joined.substr(line.start, line.end - line.start));
    const bool first = k == 0 || lines.lines[k - 1].paragraph != line.paragraph;
    const bool after_space = line.start > 0 && joined[line.start - 1] == ' ';
    // Checks both directions: a line that qualifies must be marked, and one that does not must not
    // be. Testing for a plain space is enough, as the text's only other white space is the line
    // feed, which `first` covers.
    EXPECT_EQ(line.starts_alone, line.left_to_right && (first || after_space));
  }
  // The word too long for the width is broken inside: its second line does
  // not start alone; the line with the right-to-left word is not left to
  // right.
  EXPECT_TRUE(std::any_of(lines.lines.begin(), lines.lines.end(),
                          [](const ShapedLine& line) { return line.left_to_right && !line.starts_alone; }));
  EXPECT_FALSE(lines.lines.back().left_to_right);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::text
