/*
 * Reads numbers through `internal::Cursor` and pairs them with units from a fixed table.
 * `read_length` is `read_length_prefix` plus a check that nothing is left over, while
 * `read_number_list` loops on the cursor until the text runs out.
 */
#include "base/svg/svg_numbers.hpp"

#include <array>
#include <utility>

#include "base/svg/internal/cursor.hpp"

namespace florn::base::svg {

namespace {

// No name here is the start of another, so the first match is the only one and the order is free.
constexpr std::array<std::pair<std::string_view, LengthUnit>, 9> kUnits{{
    {"px", LengthUnit::Px},
    {"in", LengthUnit::In},
    {"cm", LengthUnit::Cm},
    {"mm", LengthUnit::Mm},
    {"pt", LengthUnit::Pt},
    {"pc", LengthUnit::Pc},
    {"em", LengthUnit::Em},
    {"ex", LengthUnit::Ex},
    {"%", LengthUnit::Percent},
}};

}  // namespace

Result<LengthPrefix, SvgSyntaxError> read_length_prefix(std::string_view text) {
  internal::Cursor cursor{text};
  FLORN_TRY(const double number, cursor.number());
  Length length{number, LengthUnit::None};
  for (const auto& [name, unit] : kUnits) {
    // The unit must touch the number and match in case: "10 px" gives unit None with 2 bytes
    // consumed.
    if (text.substr(cursor.at).starts_with(name)) {
      length.unit = unit;
      cursor.at += name.size();
      break;
    }
  }
  return LengthPrefix{length, cursor.at};
}

Result<Length, SvgSyntaxError> read_length(std::string_view text) {
  FLORN_TRY(const LengthPrefix prefix, read_length_prefix(text));
  if (prefix.consumed < text.size()) {
    // Trailing white space counts as unexpected data too.
    return std::unexpected(SvgSyntaxError::UnexpectedData{char_position(text, prefix.consumed)});
  }
  return prefix.length;
}

Result<std::vector<double>, SvgSyntaxError> read_number_list(std::string_view text) {
  internal::Cursor cursor{text};
  std::vector<double> numbers;
  cursor.skip_spaces();
  while (!cursor.done()) {
    FLORN_TRY(const double number, cursor.list_number());
    numbers.push_back(number);
  }
  return numbers;
}

}  // namespace florn::base::svg
