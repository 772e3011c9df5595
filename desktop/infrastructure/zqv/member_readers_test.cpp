/*
 * Runs the readers against a `Mapper` over an untitled document and compares its warnings as whole
 * "path: message" lists, which pins their number, order and wording together. Inputs are written
 * as JSON text and parsed first, so a string value carries its own quotes inside the C++ literal.
 */
#include "infrastructure/zqv/member_readers.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/text/format.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace florn::infrastructure::zqv {
namespace FLORN_UNIT {

// Dereferences the parse result unchecked, so the text must be valid JSON.
json::Value parsed(std::string_view text) { return *json::parse(text); }

std::vector<std::string> texts(const Mapper& mapper) {
  std::vector<std::string> out;
  for (const auto& warning : mapper.warnings) out.push_back(fmt::format("{}: {}", warning.path, warning.message));
  return out;
}

TEST(ZqvMemberReaders, KindMismatchesAndLeftoversWarnWhenTheReaderIsFinished) {
  testing::TestAssets assets;
  Mapper mapper(domain::Document::untitled(), assets);
  // "zeta" stands before "alpha" here but is reported after it, because leftovers are walked in
  // map order. The null "name" must give its fallback without a warning.
  ObjectReader reader("text#t1", members_of(parsed(R"({"width": true, "name": null, "zeta": 1, "alpha": 2})")));
  EXPECT_EQ(reader.read_number("width", 7.0F), 7.0F);
  EXPECT_EQ(reader.read_string("name", "fallback"), "fallback");
  EXPECT_EQ(reader.read_bool("absent", true), true);
  mapper.warn("text#t1/direct", "raised while reading");
  // Only the direct warning has arrived: the mismatch on "width" is still held by the reader,
  // which is why it comes second in the final list.
  EXPECT_EQ(texts(mapper).size(), 1U);
  std::move(reader).finish(mapper);
  EXPECT_EQ(texts(mapper), (std::vector<std::string>{
                               "text#t1/direct: raised while reading",
                               "text#t1/width: expected number, got true; default used",
                               "text#t1/alpha: property is not imported",
                               "text#t1/zeta: property is not imported",
                           }));
}

TEST(ZqvMemberReaders, ColoursAreHexBytesOver255OrTransparentWithAWarning) {
  testing::TestAssets assets;
  Mapper mapper(domain::Document::untitled(), assets);
  // Three digits are doubled to "FFFFFF", and with no alpha pair the alpha stays 1.
  const domain::Rgba white = read_colour(mapper, parsed(R"("#FFF")"), "p");
  EXPECT_EQ(white, (domain::Rgba{1.0F, 1.0F, 1.0F, 1.0F}));
  const domain::Rgba grey = read_colour(mapper, parsed(R"("#80808080")"), "p");
  EXPECT_EQ(grey, (domain::Rgba{128.0F / 255.0F, 128.0F / 255.0F, 128.0F / 255.0F, 128.0F / 255.0F}));
  // Stored as typed, not decoded to linear light.
  EXPECT_EQ(read_colour(mapper, parsed(R"("#3366FF")"), "p"), (domain::Rgba{0.2F, 0.4F, 1.0F, 1.0F}));
  const domain::Rgba red = read_colour(mapper, parsed(R"("#ff000080")"), "p");
  EXPECT_EQ(red.red, 1.0F);
  EXPECT_EQ(red.alpha, 128.0F / 255.0F);
  // Checked before the bad inputs, so the list compared below can hold only their warnings.
  EXPECT_TRUE(mapper.warnings.empty());
  // "#ffff" is refused because only the three-digit short form is doubled; four digits match no
  // accepted length.
  for (const char* bad : {R"("red")", "3", R"("#ffff")", "null"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read_colour(mapper, parsed(bad), "p"), (domain::Rgba{0.0F, 0.0F, 0.0F, 0.0F}));
  }
  EXPECT_EQ(texts(mapper), (std::vector<std::string>{
                               R"(p: invalid color "red"; transparent fallback)",
                               "p: invalid color 3; transparent fallback",
                               R"(p: invalid color "#ffff"; transparent fallback)",
                               "p: invalid color null; transparent fallback",
                           }));
  // "gg0000" has a valid length and fails at its first pair, while a missing "#" is refused before
  // any digit is read, hence the two messages.
  EXPECT_EQ(parse_hex_colour("#gg0000").error(), "invalid digit found in string");
  EXPECT_EQ(parse_hex_colour("ff0000").error(), "invalid color ff0000");
}

TEST(ZqvMemberReaders, SizingReadsNumbersAndWordsWithSizes) {
  testing::TestAssets assets;
  Mapper mapper(domain::Document::untitled(), assets);
  using domain::SizingMode;
  // `value` is JSON text; `mode` and `size` are the expected result.
  struct Case {
    std::string value;
    bool hug_allowed;
    SizingMode mode;
    float size;
  };
  // The null case yields Hug because it takes the default text "fit_content", whereas an empty
  // string is a real string and gives Fixed with size 0. The unclosed "fit_content(8" loses its 8
  // and its mode.
  const std::vector<Case> cases{
      {"120", true, SizingMode::Fixed, 120.0F},
      {R"("fit_content")", true, SizingMode::Hug, 0.0F},
      {R"("fit_content")", false, SizingMode::Fixed, 0.0F},
      {"\"fit_content(80)\"", true, SizingMode::Hug, 80.0F},
      {"\"fill_container(40)\"", true, SizingMode::Fill, 40.0F},
      {"\"fit_content(8\"", true, SizingMode::Fixed, 0.0F},
      {R"("auto")", true, SizingMode::Fixed, 0.0F},
      {"null", true, SizingMode::Hug, 0.0F},
      {R"("")", true, SizingMode::Fixed, 0.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Warnings from the whole loop gather in one mapper, so the check after it also proves that
    // the other seven cases stay silent.
    const SizingRead read = parse_sizing(mapper, parsed(c.value), "fit_content", c.hug_allowed, SizingMode::Fill, "p");
    EXPECT_EQ(read.mode, c.mode);
    EXPECT_EQ(read.size, c.size);
  }
  EXPECT_EQ(texts(mapper), (std::vector<std::string>{"p: invalid sizing fit_content(8",
                                                      "p: unknown sizing auto; zero fallback"}));
}

TEST(ZqvMemberReaders, UnknownMembersOfObjectsOnlyAreReported) {
  testing::TestAssets assets;
  Mapper mapper(domain::Document::untitled(), assets);
  static constexpr std::array<std::string_view, 2> allowed{"x", "y"};
  // Arrays and strings have no members to check, so neither call warns, even though neither is an
  // object.
  warn_unknown_members(mapper, parsed(R"([1, 2])"), allowed, "p");
  warn_unknown_members(mapper, parsed(R"("x")"), allowed, "p");
  // The allowed "x" is passed over, and "a" is reported before "z" although it is written after
  // it.
  warn_unknown_members(mapper, parsed(R"({"x": 1, "z": 2, "a": 3})"), allowed, "p");
  EXPECT_EQ(texts(mapper), (std::vector<std::string>{"p/a: property is not imported",
                                                      "p/z: property is not imported"}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::infrastructure::zqv
