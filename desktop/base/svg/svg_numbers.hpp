#pragma once
// Numbers, number lists and lengths as SVG attributes write them. Start at
// `read_length` for one length (a number and an optional unit) and
// `read_number_list` for lists such as points and viewBox values.

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "base/svg/svg_syntax_error.hpp"

namespace florn::base::svg {

enum class LengthUnit { None, Px, In, Cm, Mm, Pt, Pc, Em, Ex, Percent };

struct Length {
  double number = 0.0;
  LengthUnit unit = LengthUnit::None;
  friend bool operator==(const Length&, const Length&) = default;
};

// One length at the start of `text` (leading white space allowed), with the
// number of bytes read. Letters after the number that are no unit are left
// unread for the caller to refuse.
struct LengthPrefix {
  Length length;
  std::size_t consumed = 0;
};
[[nodiscard]] Result<LengthPrefix, SvgSyntaxError> read_length_prefix(std::string_view text);

// One whole length: anything after it, white space included, is
// "unexpected data" at the 1-based position where it begins.
[[nodiscard]] Result<Length, SvgSyntaxError> read_length(std::string_view text);

// Numbers separated by white space and/or one comma; empty text gives none.
[[nodiscard]] Result<std::vector<double>, SvgSyntaxError> read_number_list(std::string_view text);

}  // namespace florn::base::svg
