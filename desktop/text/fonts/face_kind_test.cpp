/*
 * Checks style reading and classification on installed fonts at fixed paths, then on made-up
 * family names. The first loop passes no names and no monospaced flag, so its kinds can come only
 * from the style bytes. The second passes no style, which leaves the flag and the names to decide.
 */
#include "text/fonts/face_kind.hpp"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/fonts/font_database.hpp"

namespace florn::text {
namespace FLORN_UNIT {

TEST(FaceKind, InstalledFacesAreClassifiedByTheirOs2TableThenTheirNames) {
  struct Case {
    std::string path;
    FaceKind kind;
  };
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
  const std::string noto = "/usr/share/fonts/truetype/noto/";
  const std::vector<Case> cases{
      {dejavu + "DejaVuSans.ttf", FaceKind::Sans},
      {dejavu + "DejaVuSerif.ttf", FaceKind::Serif},
      {dejavu + "DejaVuSansMono.ttf", FaceKind::Monospace},  // by PANOSE proportion
      {noto + "NotoSansArabic-Regular.ttf", FaceKind::Sans},
      {noto + "NotoSerifHebrew-Regular.ttf", FaceKind::Serif},
      {"/usr/share/fonts/opentype/freefont/FreeSerif.otf", FaceKind::Serif},
      {"/usr/share/fonts/opentype/freefont/FreeMono.otf", FaceKind::Monospace},
      // PANOSE and family class say nothing, nor does the name.
      {"/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf", FaceKind::Unclassified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto style = read_face_style(c.path, 0);
    // Fatal on purpose: a font that is not installed ends the test here, before the empty style is
    // dereferenced below.
    ASSERT_TRUE(style);
    EXPECT_EQ(classify_face(style, {}, false), c.kind);
    // The same bytes in memory read the same.
    const auto bytes = read_font_file(c.path);
    ASSERT_NE(bytes, nullptr);
    const auto from_memory = read_face_style(std::span<const std::uint8_t>(*bytes), 0);
    ASSERT_TRUE(from_memory);
    EXPECT_EQ(from_memory->panose, style->panose);
    EXPECT_EQ(from_memory->family_class, style->family_class);
    // Not a face of that file, and the file cut short.
    EXPECT_FALSE(read_face_style(c.path, 1));
    // After the 12-byte header, 200 bytes leave room for 11 whole directory records of 16 bytes,
    // so a font with more tables already fails at the directory read.
    EXPECT_FALSE(read_face_style(std::span<const std::uint8_t>(*bytes).first(200), 0));
  }
  EXPECT_FALSE(read_face_style("/nonexistent/font.ttf", 0));
  // This file opens and can be read, but its text does not start with a known font version, so it
  // exercises the parser's refusal and not a failed open.
  EXPECT_FALSE(read_face_style("/proc/self/status", 0));

  // Without a usable OS/2 table, the family names decide.
  struct Named {
    std::vector<std::string> families;
    bool monospaced;
    FaceKind kind;
  };
  // "Sansation" and "Serifa" hold the key words only as parts of longer words and must stay
  // unclassified.
  for (const Named& n : std::vector<Named>{
           {{"Some Sans Serif"}, false, FaceKind::Sans},
           {{"Code Sans Mono"}, false, FaceKind::Monospace},
           {{"Book-Serif"}, false, FaceKind::Serif},
           {{"Sansation", "Serifa"}, false, FaceKind::Unclassified},
           {{"Plain"}, true, FaceKind::Monospace},
           {{"Plain", "Plain Serif"}, false, FaceKind::Serif},
       }) {
    SCOPED_TRACE(n.families.front());
    EXPECT_EQ(classify_face(std::nullopt, n.families, n.monospaced), n.kind);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::text
