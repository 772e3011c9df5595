/*
 * Checks the embedded fonts by searching the text of the finished PDF for exact object contents.
 * Each embedding test fills a Fixture through add(), which hands out codes and object numbers,
 * then calls embed() once and reads objects back by number. Those numbers follow from the order of
 * reservation, so a change in how many objects embed_fonts reserves, or in which order, moves the
 * numbers the tests expect. The last test calls to_unicode_map directly and needs no font.
 */
#include "application/pdf/internal/font_embedding.hpp"

#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <hb-subset.h>
#include <hb.h>

#include "application/pdf/testing/pdf_fixtures.hpp"
#include "application/pdf/testing/test_pdf_resources.hpp"

namespace florn::application::pdf::internal {
namespace FLORN_UNIT {

using testing::object_text;
using testing::TestPdfResources;

// Only the bytes are filled in. A file that cannot be opened gives a font with no bytes, not an
// error here.
std::shared_ptr<const PdfFont> load(const std::string& file_name) {
  auto font = std::make_shared<PdfFont>();
  std::ifstream in(testing::system_font(file_name), std::ios::binary);
  font->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return font;
}

// The blob is READONLY and has no destroy callback, so HarfBuzz reads the font's own bytes, which
// must stay alive until the blob is destroyed below. A character the font lacks gives glyph 0.
std::uint16_t glyph_of(const PdfFont& font, char32_t c) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.bytes.data()),
                                   static_cast<unsigned>(font.bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb_font = hb_font_create(face);
  hb_codepoint_t glyph = 0;
  hb_font_get_nominal_glyph(hb_font, c, &glyph);
  hb_font_destroy(hb_font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return static_cast<std::uint16_t>(glyph);
}

// The font re-made by the subsetter with every glyph, keeping only name 1
// and, unless `keep_os2`, dropping the OS/2 table.
std::shared_ptr<const PdfFont> stripped(const PdfFont& font, bool keep_os2) {
  hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(font.bytes.data()),
                                   static_cast<unsigned>(font.bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  // The range includes its last glyph, hence the count minus one.
  hb_set_add_range(hb_subset_input_glyph_set(input), 0, hb_face_get_glyph_count(face) - 1);
  hb_set_t* names = hb_subset_input_set(input, HB_SUBSET_SETS_NAME_ID);
  // The input starts with a default set of name ids, so it is cleared before family name 1 goes
  // in. Without the clear, other names would survive and the fallback name would not be tested.
  hb_set_clear(names);
  hb_set_add(names, 1);
  if (!keep_os2) hb_set_add(hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG), HB_TAG('O', 'S', '/', '2'));
  hb_face_t* made = hb_subset_or_fail(face, input);
  hb_blob_t* out = hb_face_reference_blob(made);
  unsigned length = 0;
  const char* data = hb_blob_get_data(out, &length);
  auto result = std::make_shared<PdfFont>();
  // The bytes are copied before the blob is destroyed, because `data` points into it.
  result->bytes.assign(data, data + length);
  hb_blob_destroy(out);
  hb_face_destroy(made);
  hb_subset_input_destroy(input);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return result;
}

// `resources` is declared before `state` because members are built in that order and the state is
// built from the resources.
struct Fixture {
  TestPdfResources resources;
  WriterState state{resources};

  void add(std::shared_ptr<const PdfFont> font, std::vector<std::pair<std::uint16_t, std::string>> glyphs,
           std::uint16_t weight = 400) {
    // The font's Type0 object number is reserved here, not in embed_fonts. With two fonts added,
    // the Type0 objects are therefore 3 and 4, and all other font objects come after them.
    UsedFont used{std::move(font), weight, {}, state.reserve()};
    for (auto& [glyph, text] : glyphs) {
      // Codes run from 1 in the order given, so three glyphs get codes 1, 2 and 3 and code 0 stays
      // unused by text.
      const auto code = static_cast<std::uint16_t>(used.glyphs.size() + 1);
      used.glyphs.emplace(std::make_pair(glyph, text), code);
    }
    state.fonts.push_back(std::move(used));
  }
  std::string embed() {
    auto done = embed_fonts(state);
    EXPECT_TRUE(done) << done.error().message();
    // finish() is called on the moved writer, so a fixture can be embedded only once.
    auto bytes = std::move(state.writer).finish(state.next_object);
    return {bytes.begin(), bytes.end()};
  }
};

TEST(PdfFontEmbedding, TrueTypeMapsCodesToThePlansGlyphs) {
  Fixture f;
  const auto font = load("DejaVuSans.ttf");
  f.add(font, {{glyph_of(*font, U'A'), "A"}, {glyph_of(*font, U'B'), "B"}, {glyph_of(*font, U'C'), "C"}});
  const std::string file = f.embed();
  // Type0 3, CID font 4, descriptor 5, file 6, ToUnicode 7, CIDToGIDMap 8.
  EXPECT_NE(object_text(file, 3).find("/Subtype /Type0 /BaseFont /AAAAAA+DejaVuSans "
                                      "/DescendantFonts [4 0 R] /ToUnicode 7 0 R /Encoding /Identity-H"),
            std::string::npos)
      << object_text(file, 3);
  EXPECT_NE(object_text(file, 4).find("/Subtype /CIDFontType2"), std::string::npos);
  // Widths are in thousandths of the em and the array starts at code 1, so 684.0820 belongs to the
  // A.
  EXPECT_NE(object_text(file, 4).find("/CIDToGIDMap 8 0 R /W [1 [684.0820"), std::string::npos)
      << object_text(file, 4);
  // The map holds two bytes for each code from 0: codes 0 to 3 go to subset glyphs 0 to 3, which
  // makes 8 bytes. The explicit length 42 is needed because the data has zero bytes, where a plain
  // C string would stop: 16 for the dictionary, 7 for "stream", 8 of data and 11 for "endstream",
  // line ends included.
  EXPECT_EQ(object_text(file, 8), std::string("<< /Length 8 >>\nstream\n\0\0\0\1\0\2\0\3\nendstream\n", 42));
  EXPECT_NE(object_text(file, 5).find("/FontFile2 6 0 R"), std::string::npos);
}

TEST(PdfFontEmbedding, CffFontsGetAnEncodingCMap) {
  Fixture f;
  const auto font = load("FreeSans.otf");
  f.add(font, {{glyph_of(*font, U'x'), "x"}});
  const std::string file = f.embed();
  EXPECT_NE(object_text(file, 3).find("/Encoding 9 0 R"), std::string::npos) << object_text(file, 3);
  EXPECT_NE(object_text(file, 4).find("/Subtype /CIDFontType0"), std::string::npos);
  EXPECT_EQ(object_text(file, 4).find("CIDToGIDMap"), std::string::npos);
  EXPECT_NE(object_text(file, 5).find("/FontFile3 6 0 R"), std::string::npos);
  EXPECT_NE(object_text(file, 6).find("/Subtype /OpenType"), std::string::npos);
  EXPECT_NE(object_text(file, 9).find("1 begincidchar\n<0001> 1\nendcidchar\n"), std::string::npos);
  // Number 8 is still set aside for a CIDToGIDMap that CFF does not get, which is why the CMap is
  // object 9.
  EXPECT_EQ(object_text(file, 8), "");
}

TEST(PdfFontEmbedding, NamesAndCapHeightFallBacks) {
  Fixture f;
  const auto plain = stripped(*load("DejaVuSans.ttf"), false);
  f.add(plain, {{glyph_of(*plain, U'A'), "A"}});
  const std::string file = f.embed();
  // The PostScript name is gone from this font, so the name is made up from the font's index.
  EXPECT_NE(object_text(file, 3).find("/BaseFont /AAAAAA+FlornFace0 "), std::string::npos)
      << object_text(file, 3);
  const std::string descriptor = object_text(file, 5);
  std::smatch ascent;
  std::smatch cap;
  ASSERT_TRUE(std::regex_search(descriptor, ascent, std::regex("/Ascent ([0-9.]+)")));
  ASSERT_TRUE(std::regex_search(descriptor, cap, std::regex("/CapHeight ([0-9.]+)")));
  // The capital height is stored in the OS/2 table. Without that table the ascent takes its place.
  EXPECT_EQ(ascent[1], cap[1]);
  EXPECT_EQ(subset_tag(1), "BAAAAA");
  // The first letter counts fastest: 26 is 0 ones and 1 twenty-six, giving A then B.
  EXPECT_EQ(subset_tag(26), "ABAAAA");
}

TEST(PdfFontEmbedding, OneGlyphWithTwoTextsHasTwoCodes) {
  Fixture f;
  const auto font = load("DejaVuSans.ttf");
  const std::uint16_t f_glyph = glyph_of(*font, U'f');
  // Codes belong to pairs of glyph and text, so that copied text comes out right for both uses of
  // the glyph.
  f.add(font, {{f_glyph, "f"}, {f_glyph, "ff"}});
  const std::string file = f.embed();
  EXPECT_NE(object_text(file, 4).find("/W [1 [") , std::string::npos);
  EXPECT_NE(object_text(file, 4).find("] 2 ["), std::string::npos);
  const std::string unicode = object_text(file, 7);
  EXPECT_NE(unicode.find("2 beginbfchar\n<0001> <0066>\n<0002> <00660066>\nendbfchar\n"), std::string::npos)
      << unicode;
}

TEST(PdfFontEmbedding, VariableFacesEmbedTheirWeight) {
  Fixture f;
  const auto font = load("Inter.var.ttf");
  const std::uint16_t h = glyph_of(*font, U'H');
  f.add(font, {{h, "H"}}, 400);
  f.add(font, {{h, "H"}}, 700);
  const std::string file = f.embed();
  std::smatch regular;
  std::smatch bold;
  const std::string w400 = object_text(file, 5);   // CID font of the first entry
  // Each font takes six numbers beyond its Type0 object, used or not. The first has 5 to 10, so
  // the second starts at 11.
  const std::string w700 = object_text(file, 11);  // and of the second
  ASSERT_TRUE(std::regex_search(w400, regular, std::regex("/W \\[1 \\[([0-9.]+)\\]")));
  ASSERT_TRUE(std::regex_search(w700, bold, std::regex("/W \\[1 \\[([0-9.]+)\\]")));
  // Bold H is wider than regular H in this face, so equal widths would mean that the weight was
  // not applied.
  EXPECT_GT(std::stof(bold[1]), std::stof(regular[1]));
}

TEST(PdfToUnicode, BlocksOfAHundredAndSurrogates) {
  std::vector<std::pair<std::uint16_t, std::string>> pairs;
  for (int i = 1; i <= 250; ++i) pairs.emplace_back(static_cast<std::uint16_t>(i), "a");
  pairs[0].second = "\xF0\x9F\x98\x80";  // U+1F600
  pairs[1].second = "";
  const std::string map = to_unicode_map(pairs);
  // U+1F600 lies above the 16-bit range: less 0x10000 it is 0xF600, whose top ten bits give D83D
  // and low ten bits DE00. An empty text still gets its line, so the count of 100 stays true.
  EXPECT_NE(map.find("endcodespacerange\n100 beginbfchar\n<0001> <D83DDE00>\n<0002> <>\n"),
            std::string::npos);
  EXPECT_NE(map.find("endbfchar\n100 beginbfchar\n"), std::string::npos);
  // 250 pairs split into blocks of 100, 100 and 50.
  EXPECT_NE(map.find("endbfchar\n50 beginbfchar\n"), std::string::npos);
  EXPECT_TRUE(map.ends_with("endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n%%EndResource\n%%EOF"));
}

}  // namespace
}  // namespace florn::application::pdf::internal
