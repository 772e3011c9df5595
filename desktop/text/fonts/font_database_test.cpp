/*
 * Exercises family matching, fallback and catalogue sharing against real fonts: the embedded files
 * plus whatever fontconfig lists on the machine. Most tests start from one helper that loads the
 * embedded files and then the installed ones, and two fallback tests pass their tables to a shared
 * checker that goes from match to fallback to the chosen record. The results therefore depend on
 * installed families, such as Noto and DejaVu, as well as on the code. Two tests also read font
 * files by fixed path.
 */
#include "text/fonts/font_database.hpp"

#include <array>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "text/fonts/embedded_fonts.hpp"

namespace florn::text {
namespace FLORN_UNIT {

// Returned by pointer because the database can't be copied or moved. The excluded names keep out
// installed copies of the embedded families, so a match on those names can only reach the
// memory-backed faces. The load_system call also sets the generic family names.
std::unique_ptr<FontDatabase> database_with_embedded() {
  auto db = std::make_unique<FontDatabase>();
  for (const auto& font : embedded_inter()) db->load_memory(font.shared(), "Inter");
  for (const auto& font : embedded_jetbrains_mono()) db->load_memory(font.shared());
  const std::array<std::string_view, 3> excluded{"Inter", "Inter Variable", "JetBrains Mono"};
  db->load_system(excluded);
  return db;
}

TEST(FontDatabase, EmbeddedInterWinsOverAnInstalledFaceOfThatName) {
  auto db = database_with_embedded();
  for (const auto& record : db->faces()) {
    for (const auto& family : record.families) {
      // A record with a memory buffer came from load_memory; an installed one has only a path. The
      // test therefore fails on a file-backed face that bears the name in any of its families, not
      // just the first.
      EXPECT_FALSE(same_family(family, "inter") && !record.memory) << record.path;
    }
  }
  const auto match = db->match("Inter", 700, false);
  ASSERT_TRUE(match);
  const FaceRecord* face = db->face(match->face);
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(face->memory);
  ASSERT_TRUE(face->wght);
  // One variable face answers the request for 700, so its axis range is checked rather than its
  // nominal weight.
  EXPECT_EQ(face->wght->min, 100.0F);
  EXPECT_EQ(face->wght->max, 900.0F);
  EXPECT_FALSE(face->italic);
  // The italic file answers an italic request without synthesis.
  const auto italic = db->match("inter", 400, true);
  ASSERT_TRUE(italic);
  EXPECT_FALSE(italic->synthetic_italic);
  EXPECT_TRUE(db->face(italic->face)->italic);
}

// Requests outside the range take the end weight: 900 gives 800. Requests between two weights
// follow the CSS order: 450 tries up to 500 first, above 500 the heavier side comes first (650
// gives 700), and below 400 the lighter side does (250 gives 200).
TEST(FontDatabase, StaticWeightsOfOneFamilyMatchTheNearestWeight) {
  auto db = database_with_embedded();
  struct Case {
    std::uint16_t asked;
    std::uint16_t got;
  };
  for (const Case c : {Case{900, 800}, Case{800, 800}, Case{100, 100}, Case{450, 500}, Case{400, 400},
                       Case{650, 700}, Case{250, 200}}) {
    SCOPED_TRACE(c.asked);
    const auto match = db->match("JetBrains Mono", c.asked, false);
    ASSERT_TRUE(match);
    EXPECT_EQ(db->face(match->face)->weight, c.got);
    EXPECT_TRUE(db->face(match->face)->monospaced);
  }
  // No italic JetBrains Mono is embedded: italic is synthesised.
  EXPECT_TRUE(db->match("JetBrains Mono", 400, true)->synthetic_italic);
}

TEST(FontDatabase, UnknownFamilyHasNoMatchAndFallbackFindsACoveringFace) {
  auto db = database_with_embedded();
  EXPECT_FALSE(db->match("No Such Family", 400, false));
  const auto inter = db->match("Inter", 400, false);
  ASSERT_TRUE(inter);
  // A primary face that holds the character is returned as it is, with no search.
  EXPECT_EQ(db->fallback(U'a', inter->face, 400, false), inter->face);
  // Devanagari is not in Inter; an installed Noto face has it.
  const auto deva = db->fallback(U'\u0915', inter->face, 400, false);
  ASSERT_TRUE(deva);
  EXPECT_NE(*deva, inter->face);
  EXPECT_TRUE(db->has_char(*deva, U'\u0915'));
  // Coverage sits in the catalogue, so a face can be chosen without being opened; loading it shows
  // that its file can really be read and parsed.
  EXPECT_NE(db->load(*deva), nullptr);
}

struct FallbackCase {
  std::string_view family;  // the requested family, which lacks the character
  char32_t c;
  FaceKind kind;  // of the face fallback must choose
};

// Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, so the
// remaining cases are skipped while the calling test carries on.
void expect_fallback_kinds(FontDatabase& db, std::span<const FallbackCase> cases) {
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.family << " U+" << std::hex << static_cast<std::uint32_t>(c.c));
    const auto primary = db.match(c.family, 400, false);
    ASSERT_TRUE(primary);
    // Guards the table: if the requested family had the character, fallback would return the
    // primary and the case would test nothing.
    ASSERT_FALSE(db.has_char(primary->face, c.c));
    const auto chosen = db.fallback(c.c, primary->face, 400, false);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(db.has_char(*chosen, c.c));
    const FaceRecord* face = db.face(*chosen);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->kind, c.kind) << face->families.front();
    // The kind and the monospaced flag are separate fields, so both must agree; a fixed-width face
    // classed as sans would fail here.
    EXPECT_EQ(face->monospaced, c.kind == FaceKind::Monospace) << face->families.front();
  }
}

// One letter stands for each script, so a case shows that a face has that letter, not the whole
// script.
constexpr char32_t arabic = U'\u0628';
constexpr char32_t hebrew = U'\u05D0';
constexpr char32_t greek = U'\u03B1';
constexpr char32_t cyrillic = U'\u0436';

TEST(FontDatabase, FallbackStaysWithTheKindOfTheRequestedFamily) {
  auto db = database_with_embedded();
  const std::vector<FallbackCase> cases{
      // Sans families: a proportional sans face.
      {"Inter", arabic, FaceKind::Sans},
      {"Inter", hebrew, FaceKind::Sans},
      {"Noto Sans Hebrew", greek, FaceKind::Sans},
      {"Noto Sans Hebrew", cyrillic, FaceKind::Sans},
      {"Noto Sans Hebrew", arabic, FaceKind::Sans},
      // Serif families: a serif face where one has the script.
      {"DejaVu Serif", hebrew, FaceKind::Serif},
      {"Noto Serif Hebrew", greek, FaceKind::Serif},
      {"Noto Serif Hebrew", cyrillic, FaceKind::Serif},
      // Monospaced families: a monospaced face where one has the script
      // (DejaVu Sans Mono has Arabic), else a proportional sans one.
      {"JetBrains Mono", arabic, FaceKind::Monospace},
      {"JetBrains Mono", hebrew, FaceKind::Sans},
  };
  expect_fallback_kinds(*db, cases);
}

TEST(FontDatabase, AMonospacedFaceListedFirstDoesNotTakeProportionalText) {
  // As installed on a stock system: a monospaced face that has Arabic and
  // Hebrew (FreeMono) is listed before every other installed face, and the
  // sans-serif family fontconfig names (Noto Sans) has neither script.
  auto db = std::make_unique<FontDatabase>();
  for (const auto& font : embedded_inter()) db->load_memory(font.shared(), "Inter");
  for (const auto& font : embedded_jetbrains_mono()) db->load_memory(font.shared());
  const auto free_mono = read_font_file("/usr/share/fonts/opentype/freefont/FreeMono.otf");
  ASSERT_NE(free_mono, nullptr);
  // Loaded before the system fonts, so this face comes ahead of them in database order, which is
  // the last order fallback searches.
  ASSERT_EQ(db->load_memory(free_mono).size(), 1U);
  const std::array<std::string_view, 3> excluded{"Inter", "Inter Variable", "JetBrains Mono"};
  db->load_system(excluded);
  // Must follow load_system, which takes the generic names from fontconfig and would replace this
  // one.
  db->set_generic(GenericFamily::SansSerif, "Noto Sans");
  const std::vector<FallbackCase> cases{
      {"Inter", arabic, FaceKind::Sans},
      {"Inter", hebrew, FaceKind::Sans},
      {"Noto Sans Arabic", greek, FaceKind::Sans},
      {"Noto Sans Arabic", cyrillic, FaceKind::Sans},
      {"Noto Sans Arabic", hebrew, FaceKind::Sans},
      {"DejaVu Serif", hebrew, FaceKind::Serif},
      // FreeMono is the monospaced face with Hebrew.
      {"JetBrains Mono", hebrew, FaceKind::Monospace},
      {"JetBrains Mono", arabic, FaceKind::Monospace},
  };
  expect_fallback_kinds(*db, cases);
  const auto mono = db->fallback(hebrew, db->match("JetBrains Mono", 400, false)->face, 400, false);
  // The table checks only the kind; this pins the exact face, by its own name.
  EXPECT_EQ(db->face(*mono)->families.front(), "FreeMono");
}

TEST(FontDatabase, DatabasesOverOneCatalogueShareItUntilOneChangesIt) {
  auto built = database_with_embedded();
  const auto catalogue = built->catalogue();
  FontDatabase a(catalogue);
  FontDatabase b(catalogue);
  EXPECT_EQ(a.catalogue(), catalogue);
  EXPECT_EQ(a.faces().size(), catalogue->faces.size());
  const auto mono = a.match("monospace", 400, false);
  ASSERT_TRUE(mono);
  // Ids refer to slots in the shared catalogue, so both databases give the same id.
  EXPECT_EQ(b.match("monospace", 400, false)->face, mono->face);
  ASSERT_NE(a.load(mono->face), nullptr);
  EXPECT_NE(a.load(mono->face)->ft_face, b.load(mono->face)->ft_face) << "each opens its own faces";

  // Changing one database leaves the shared catalogue and the other alone.
  const std::size_t faces = catalogue->faces.size();
  const std::string serif = catalogue->generics[static_cast<int>(GenericFamily::Serif)];
  // The first change makes b copy the catalogue; the load after it adds to that copy.
  b.set_generic(GenericFamily::Serif, "JetBrains Mono");
  EXPECT_EQ(b.load_memory(embedded_inter().front().shared(), "Extra").size(), 1U);
  EXPECT_NE(b.catalogue(), catalogue);
  EXPECT_EQ(b.faces().size(), faces + 1);
  EXPECT_TRUE(b.match("Extra", 400, false));
  EXPECT_EQ(b.generic(GenericFamily::Serif), "JetBrains Mono");
  EXPECT_EQ(catalogue->faces.size(), faces);
  EXPECT_EQ(a.faces().size(), faces);
  EXPECT_FALSE(a.match("Extra", 400, false));
  EXPECT_EQ(a.generic(GenericFamily::Serif), serif);
  // b had already opened a face before its catalogue grew, so the added slot must be loadable too.
  EXPECT_NE(b.load(b.match("Extra", 400, false)->face), nullptr);

  // A catalogue handed in is never changed in place, even when the
  // database is its only holder.
  auto handed = std::make_shared<const FaceCatalogue>(*catalogue);
  // A weak pointer doesn't count as a holder, so after the move c is the only one.
  const std::weak_ptr<const FaceCatalogue> seen = handed;
  FontDatabase c(std::move(handed));
  c.set_generic(GenericFamily::Serif, "Inter");
  // Expiry shows that c replaced the catalogue with a copy and released the original; a change in
  // place would have kept it alive.
  EXPECT_TRUE(seen.expired());
  EXPECT_EQ(c.generic(GenericFamily::Serif), "Inter");
}

TEST(FontDatabase, FontFilesAreReadWholeOrNotAtAll) {
  EXPECT_EQ(read_font_file("/nonexistent/font.ttf"), nullptr);
  const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const auto bytes = read_font_file(path);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes->size(), std::filesystem::file_size(path));
  // Linux reports a size of zero for this file although reading it yields text.
  EXPECT_EQ(read_font_file("/proc/self/status"), nullptr) << "a file whose size does not hold";
}

}  // namespace FLORN_UNIT
}  // namespace florn::text
