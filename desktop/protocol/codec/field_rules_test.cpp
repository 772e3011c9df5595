/*
 * Table-driven tests for the field rules, including the two number readers from event_fields.hpp
 * that the status event uses. The tables pair an input with the expected result, where nullopt
 * stands for a refusal and, on the input side, for an absent field. The click count is also run
 * through Command::decode, to show that a refused field makes the whole line fail.
 */
#include "protocol/codec/field_rules.hpp"

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/style_kind.hpp"
#include "protocol/codec/command.hpp"
#include "protocol/codec/event_fields.hpp"
#include "protocol/testing/wire_line.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using Field = std::optional<std::string_view>;

TEST(FieldRules, OptionalFlagTextWritesOnOffOrNothing) {
  EXPECT_EQ(optional_flag_text(true), "1");
  EXPECT_EQ(optional_flag_text(false), "0");
  EXPECT_EQ(optional_flag_text(std::nullopt), "");
}

TEST(FieldRules, ClickCountDefaultsToOneAndTakesOneToThree) {
  // An absent field gives 1, but a present empty field is refused, so the two must stay distinct
  // in the Field type.
  const std::vector<std::pair<Field, std::optional<std::uint8_t>>> cases = {
      {std::nullopt, 1}, {"1", 1}, {"2", 2}, {"+3", 3}, {"0", std::nullopt},  {"4", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt}, {"-1", std::nullopt}, {"256", std::nullopt}, {"2x", std::nullopt},
  };
  for (const auto& [field, count] : cases) {
    // Names the failing row; the placeholder keeps an absent field apart from an empty one in the
    // output.
    SCOPED_TRACE(std::string(field.value_or("(absent)")));
    EXPECT_EQ(read_click_count(field), count);
  }
  // The command decoder applies the rule.
  EXPECT_TRUE(Command::decode(wire_line({"click", "1", "2", "+3"})).has_value());
  // With the count left off, the line still decodes, through the absent-field default.
  EXPECT_TRUE(Command::decode(wire_line({"click", "1", "2"})).has_value());
  EXPECT_FALSE(Command::decode(wire_line({"click", "1", "2", "4"})).has_value());
  EXPECT_FALSE(Command::decode(wire_line({"click", "1", "2", "0"})).has_value());
}

TEST(FieldRules, StatusNumbersDefaultToZeroAndRefuseNegativesAndNonFinite) {
  // "-0" passes because it equals zero, while "-1" is refused.
  const std::vector<std::pair<Field, std::optional<double>>> numbers = {
      {std::nullopt, 0.0}, {"1.5", 1.5}, {"2e3", 2000.0}, {"-0", 0.0},           {"-1", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt}, {"1,5", std::nullopt},
  };
  for (const auto& [field, value] : numbers) {
    SCOPED_TRACE(std::string(field.value_or("(absent)")));
    EXPECT_EQ(read_non_negative_or_zero(field), value);
  }
  const auto negative_zero = read_non_negative_or_zero("-0");
  ASSERT_TRUE(negative_zero.has_value());
  EXPECT_EQ(*negative_zero, 0.0);

  // 4294967295 is the largest 32-bit value, so one more is refused rather than wrapped. "7.0"
  // fails because only whole decimal text counts.
  const std::vector<std::pair<Field, std::optional<std::uint32_t>>> counts = {
      {std::nullopt, 0}, {"7", 7}, {"+7", 7}, {"4294967295", 4294967295U}, {"4294967296", std::nullopt},
      {"-7", std::nullopt}, {"+", std::nullopt}, {"7.0", std::nullopt},
  };
  for (const auto& [field, value] : counts) {
    SCOPED_TRACE(std::string(field.value_or("(absent)")));
    EXPECT_EQ(read_u32_or_zero(field), value);
  }
}

TEST(FieldRules, StyleEntriesListEachKindOnceInTheKindsOrder) {
  using domain::StyleKind;
  // The template reads nothing but `kind`, so this stand-alone struct is enough to exercise it.
  struct Entry {
    StyleKind kind;
  };
  // Neighbours must strictly increase: Color then Color fails just as Text then Color does, since
  // neither first kind is less than the second.
  const std::vector<std::pair<std::vector<Entry>, bool>> cases = {
      {{}, true},
      {{{StyleKind::Text}}, true},
      {{{StyleKind::Color}, {StyleKind::Text}}, true},
      {{{StyleKind::Text}, {StyleKind::Color}}, false},
      {{{StyleKind::Color}, {StyleKind::Color}}, false},
      {{{StyleKind::Color}, {StyleKind::Text}, {StyleKind::Effect}, {StyleKind::StrokeColor}, {StyleKind::TextColor}},
       true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // The row index identifies the case, as Entry has no text form of its own.
    SCOPED_TRACE(i);
    EXPECT_EQ(style_entries_in_order(cases[i].first), cases[i].second);
  }
}

TEST(FieldRules, RunIdentifiersTakeLettersDigitsAndFourMarks) {
  // The accented letter is two UTF-8 bytes, both outside the allowed ASCII ranges, so the
  // byte-by-byte check refuses it.
  const std::vector<std::pair<std::string_view, bool>> cases = {
      {"model-3-5", true}, {"org/model_v1.2", true}, {"ABC", true}, {"", false},
      {"two words", false}, {"tab\t", false},          {"caf\xc3\xa9", false}, {"a:b", false},
  };
  for (const auto& [text, passes] : cases) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(is_run_identifier(text), passes);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
