/*
 * Pins down key editing of single-line text fields and the reading of typed numbers, mostly
 * through tables whose rows run in turn under a trace naming the row. The key tests start from a
 * given field and compare the whole field afterwards, so text, caret and anchor all count. The
 * number tests cover the strict float reader and the percentage reader, which also accepts
 * surrounding space and trailing percent signs.
 */
#include "renderer/canvas/widgets/input/text_field.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace florn::renderer::widgets;
using surface::TextField;
using surface::WidgetKey;

TEST(TextFieldKey, EditsWholeCharacters) {
  // A field is written as text, caret, anchor, in bytes. {"abcd", 3, 1} selects bytes 1 and 2, so
  // Delete leaves "ad" with both offsets at 1.
  struct Case {
    const char* name;
    TextField before;
    WidgetKey key;
    bool shift;
    TextField after;
  };
  // "aé": the é is two bytes, 1 to 3.
  const Case cases[] = {
      {"backspace at the end removes é whole", {"aé", 3, 3}, WidgetKey::Backspace, false, {"a", 1, 1}},
      {"left from the end stops between", {"aé", 3, 3}, WidgetKey::Left, false, {"aé", 1, 1}},
      {"left at the start stays", {"aé", 0, 0}, WidgetKey::Left, false, {"aé", 0, 0}},
      {"right steps over é", {"aé", 1, 1}, WidgetKey::Right, false, {"aé", 3, 3}},
      {"right at the end stays", {"aé", 3, 3}, WidgetKey::Right, false, {"aé", 3, 3}},
      {"shift-left keeps the anchor", {"aé", 3, 3}, WidgetKey::Left, true, {"aé", 1, 3}},
      {"left collapses to the start", {"abc", 3, 1}, WidgetKey::Left, false, {"abc", 1, 1}},
      {"right collapses to the end", {"abc", 1, 3}, WidgetKey::Right, false, {"abc", 3, 3}},
      {"delete before é", {"aé", 1, 1}, WidgetKey::Delete, false, {"a", 1, 1}},
      {"delete at the end", {"aé", 3, 3}, WidgetKey::Delete, false, {"aé", 3, 3}},
      {"backspace at the start", {"ab", 0, 0}, WidgetKey::Backspace, false, {"ab", 0, 0}},
      {"deletion removes the selection", {"abcd", 3, 1}, WidgetKey::Delete, false, {"ad", 1, 1}},
      {"home", {"abc", 2, 2}, WidgetKey::Home, false, {"abc", 0, 0}},
      {"shift-home", {"abc", 2, 2}, WidgetKey::Home, true, {"abc", 0, 2}},
      {"end", {"abc", 1, 1}, WidgetKey::End, false, {"abc", 3, 3}},
      {"shift-end", {"abc", 1, 1}, WidgetKey::End, true, {"abc", 3, 1}},
      {"select all", {"abc", 1, 1}, WidgetKey::SelectAll, false, {"abc", 3, 0}},
      {"a caret inside é moves back to its start", {"aé", 2, 2}, WidgetKey::Backspace, false, {"é", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextField field = c.before;
    // True is expected even where nothing can change, such as Left at 0: the field has still taken
    // the key, unlike Tab or Escape.
    EXPECT_TRUE(field.key(c.key, c.shift));
    EXPECT_EQ(field, c.after);
  }
}

TEST(TextFieldKey, LeavesTabAndEscapeAndNonFieldsAlone) {
  TextField field{"abc", 1, 1};
  EXPECT_FALSE(field.key(WidgetKey::Tab, false));
  EXPECT_FALSE(field.key(WidgetKey::Escape, false));
  EXPECT_EQ(field, (TextField{"abc", 1, 1}));

  surface::Region plain{surface::Plain{}, "row", {}};
  EXPECT_FALSE(input::field_key(plain, WidgetKey::Backspace, false));
  surface::Region text{TextField{"ab", 2, 2}, "field", {}};
  EXPECT_TRUE(input::field_key(text, WidgetKey::Backspace, false));
  EXPECT_EQ(std::get<TextField>(text.kind).text, "a");
}

TEST(PercentageParser, AcceptsZeroToOneHundred) {
  struct Case {
    const char* text;
    std::optional<float> fraction;
  };
  // An empty optional marks input that must be refused. "1e40" is refused because it overflows to
  // infinity; the accepted fractions are exact in binary, so plain equality holds.
  const Case cases[] = {
      {" 50 % ", 0.5F},   {"100%%", 1.0F},  {"0", 0.0F},       {"+25", 0.25F},    {"12.5%", 0.125F},
      {"101", {}},        {"-1", {}},       {"NaN", {}},       {"inf", {}},       {"-inf", {}},
      {"", {}},           {"%", {}},        {"5 0", {}},       {"50%x", {}},      {"+-5", {}},
      {"1e40", {}},       {"0x10", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(input::parse_percentage(c.text), c.fraction);
  }
}

TEST(ReadF32, ReadsTypedNumbers) {
  EXPECT_EQ(input::read_f32("+1.5"), 1.5F);
  EXPECT_EQ(input::read_f32("-0.25"), -0.25F);
  // Too small for a float, so it underflows to 0 instead of being refused; -1e40 likewise
  // overflows to negative infinity. Limits are left to parse_percentage.
  EXPECT_EQ(input::read_f32("1e-50"), 0.0F);
  ASSERT_TRUE(input::read_f32("-1e40").has_value());
  EXPECT_TRUE(std::isinf(*input::read_f32("-1e40")));
  EXPECT_TRUE(std::isnan(*input::read_f32("NaN")));
  EXPECT_FALSE(input::read_f32(" 1").has_value());
  EXPECT_FALSE(input::read_f32("++1").has_value());
  EXPECT_FALSE(input::read_f32("+").has_value());
}

}  // namespace
