/*
 * Checks lengths, number lists and aspect-ratio values, comparing both results and the exact
 * wording of errors. Error positions are part of what callers see, so moving the cursor
 * differently in a reader can fail these tests even when the refusal itself stands.
 */
#include "base/svg/svg_numbers.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/svg/aspect_ratio.hpp"

namespace florn::base::svg {
namespace FLORN_UNIT {

TEST(ReadLength, NumbersAndUnits) {
  struct Case {
    std::string text;
    double number;
    LengthUnit unit;
  };
  // "1em" and "2ex" need the number to stop before an "e" that starts a unit, while "1e2mm" needs
  // it read as an exponent.
  const std::vector<Case> cases = {
      {"10", 10, LengthUnit::None},     {"-1.5px", -1.5, LengthUnit::Px}, {"+.5in", 0.5, LengthUnit::In},
      {"1e2mm", 100, LengthUnit::Mm},    {"1em", 1, LengthUnit::Em},       {"2ex", 2, LengthUnit::Ex},
      {"50%", 50, LengthUnit::Percent}, {" 12pt", 12, LengthUnit::Pt},    {"3.E1", 30, LengthUnit::None},
      {"1e-2cm", 0.01, LengthUnit::Cm}, {"4pc", 4, LengthUnit::Pc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto length = read_length(c.text);
    ASSERT_TRUE(length.has_value()) << length.error().message();
    EXPECT_DOUBLE_EQ(length->number, c.number);
    EXPECT_EQ(length->unit, c.unit);
  }
}

TEST(ReadLength, RefusesWhatFollowsTheLength) {
  struct Case {
    std::string text;
    std::string message;
  };
  // In "10px x" the four bytes of the length are consumed, so the space at position 5 is reported,
  // not the "x".
  const std::vector<Case> cases = {
      {"10 ", "unexpected data at position 3"},
      {"10px x", "unexpected data at position 5"},
      {"1foo", "unexpected data at position 2"},
      {"", "unexpected end of data"},
      {"px", "invalid number at position 1"},
      {"-", "invalid number at position 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto length = read_length(c.text);
    ASSERT_FALSE(length.has_value());
    EXPECT_EQ(length.error().message(), c.message);
  }
}

TEST(ReadNumberList, SeparatorsAndErrors) {
  // A sign or a second decimal point starts a new number without a separator: "10-5.5.5" is 10,
  // -5.5 and 0.5.
  EXPECT_EQ(read_number_list("0,0 10, 0\n10-5.5.5"),
            (std::vector<double>{0, 0, 10, 0, 10, -5.5, 0.5}));
  EXPECT_EQ(read_number_list("  "), std::vector<double>{});
  EXPECT_EQ(read_number_list("1 x").error().message(), "invalid number at position 3");
}

TEST(ReadAspectRatio, Forms) {
  EXPECT_EQ(read_aspect_ratio("xMinYMax slice"),
            (AspectRatio{false, false, AspectRatio::Align::Min, AspectRatio::Align::Max, true}));
  EXPECT_EQ(read_aspect_ratio("defer none"), (AspectRatio{true, true, AspectRatio::Align::Mid,
                                                           AspectRatio::Align::Mid, false}));
  EXPECT_EQ(read_aspect_ratio("xMidYMid meet"), AspectRatio{});
  // The alignment takes eight characters and the space one, so "fit" begins at position 10.
  EXPECT_EQ(read_aspect_ratio("xMidYMid fit").error().message(), "unexpected data at position 10");
  EXPECT_EQ(read_aspect_ratio("middle").error().message(), "invalid alignment at position 1");
}

}  // namespace
}  // namespace florn::base::svg
