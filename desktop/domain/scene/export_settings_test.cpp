/*
 * Checks the export rules with two tables, one of single suffixes and one of whole lists, where
 * neighbouring rows sit on either side of a limit. Each row sets a trace, so a failure names the
 * row that caused it.
 */
#include "domain/scene/export_settings.hpp"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

std::string repeat(std::string_view piece, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ExportSettings, SuffixIsPortable) {
  struct Case {
    std::string suffix;
    bool portable;
  };
  // A full stop matters only at the end: ".hidden" passes, while "." fails because its first
  // character is also its last. The row with a NUL passes its length, 5, since a string built from
  // the bare literal would end at the NUL and test just "nul".
  const std::vector<Case> cases = {
      {"", true},
      {"_2x", true},
      {"-dark", true},
      {"é", true},
      {"a b", true},
      {".hidden", true},
      {repeat("é", 32), true},  // 32 characters in 64 bytes
      {repeat("é", 33), false},
      {repeat("x", 33), false},
      {"a.", false},
      {"a ", false},
      {".", false},
      {"a/b", false},
      {"a:b", false},
      {"what?", false},
      {"<x>", false},
      {"\"q\"", false},
      {"star*", false},
      {"back\\slash", false},
      {"pi|pe", false},
      {"tab\there", false},
      {std::string("nul\0x", 5), false},
      {"del\x7F", false},
      {"next\u0085line", false},
      {"\u009F", false},
      {"\u00A0", true},  // no-break space is not a control character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.suffix);
    EXPECT_EQ(exports::suffix_is_portable(c.suffix), c.portable);
  }
}

TEST(ExportSettings, ListValidity) {
  const ExportSetting ok{.format = ExportFormat::Png, .scale = 2.0F, .suffix = "@2x"};
  // Changes the scale alone, so a refused row can only be due to its scale.
  const auto with_scale = [&](float scale) {
    ExportSetting setting = ok;
    setting.scale = scale;
    return std::vector<ExportSetting>{setting};
  };
  ExportSetting bad_suffix = ok;
  bad_suffix.suffix = "a/b";
  ExportSetting pdf = ok;
  pdf.format = ExportFormat::Pdf;
  struct Case {
    std::string name;
    std::vector<ExportSetting> settings;
    bool valid;
  };
  // The count limit holds whatever the format, hence nine PDFs beside nine PNGs. Minus zero fails
  // because it is not greater than zero. The last row puts the bad suffix third, so a check that
  // stopped at the first setting would miss it.
  const std::vector<Case> cases = {
      {"empty", {}, true},
      {"eight", std::vector<ExportSetting>(8, ok), true},
      {"nine", std::vector<ExportSetting>(9, ok), false},
      {"nine pdfs", std::vector<ExportSetting>(9, pdf), false},
      {"scale 16", with_scale(16.0F), true},
      {"scale tiny", with_scale(1e-30F), true},
      {"scale 0", with_scale(0.0F), false},
      {"scale -0", with_scale(-0.0F), false},
      {"scale -1", with_scale(-1.0F), false},
      {"scale 16.01", with_scale(16.01F), false},
      {"scale NaN", with_scale(std::numeric_limits<float>::quiet_NaN()), false},
      {"bad suffix after good ones", {ok, pdf, bad_suffix}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exports::exports_are_valid(c.settings), c.valid);
  }
}

}  // namespace
}  // namespace florn::domain
