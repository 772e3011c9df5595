/*
 * Parses a transform list in one pass: match a name, read its bracketed numbers, then append one
 * or more items. The `kForms` table drives both the name match and the count limits, and the
 * switch afterwards fills in omitted values and expands rotations about a centre. The first error
 * ends the read, and the items gathered so far are dropped.
 */
#include "base/svg/transform_list_reader.hpp"

#include <cstddef>
#include <utility>

#include "base/svg/internal/cursor.hpp"

namespace florn::base::svg {

namespace {

using Kind = TransformItem::Kind;

// `max_values` must not exceed 6, the size of the array the values are read into.
struct Form {
  std::string_view name;
  Kind kind;
  std::size_t min_values;
  std::size_t max_values;
};

constexpr std::array<Form, 6> kForms{{
    {"matrix", Kind::Matrix, 6, 6},
    {"translate", Kind::Translate, 1, 2},
    {"scale", Kind::Scale, 1, 2},
    {"rotate", Kind::Rotate, 1, 3},
    {"skewX", Kind::SkewX, 1, 1},
    {"skewY", Kind::SkewY, 1, 1},
}};

}  // namespace

Result<std::vector<TransformItem>, SvgSyntaxError> read_transform_list(std::string_view text) {
  internal::Cursor cursor{text};
  std::vector<TransformItem> items;
  cursor.skip_comma_spaces();
  while (!cursor.done()) {
    const Form* form = nullptr;
    for (const Form& candidate : kForms) {
      // Names match in exact case, and none is the start of another, so the first hit decides.
      if (text.substr(cursor.at).starts_with(candidate.name)) {
        form = &candidate;
        break;
      }
    }
    if (form == nullptr) return std::unexpected(SvgSyntaxError::InvalidValue{"transform", cursor.position()});
    cursor.at += form->name.size();
    cursor.skip_spaces();
    if (cursor.peek() != '(') return std::unexpected(cursor.unexpected());
    ++cursor.at;
    cursor.skip_spaces();
    std::array<double, 6> values{};
    std::size_t count = 0;
    while (cursor.peek() != ')') {
      // Tested before the read, so `values[count]` stays inside the array and the error points at
      // the surplus number.
      if (count == form->max_values) return std::unexpected(cursor.unexpected());
      FLORN_TRY(values[count], cursor.list_number());
      ++count;
    }
    if (count < form->min_values) return std::unexpected(SvgSyntaxError::UnexpectedData{cursor.position()});
    ++cursor.at;  // ')'
    switch (form->kind) {
      case Kind::Translate:
        if (count == 1) values[1] = 0.0;
        items.push_back({Kind::Translate, values});
        break;
      case Kind::Scale:
        if (count == 1) values[1] = values[0];
        items.push_back({Kind::Scale, values});
        break;
      case Kind::Rotate:
        // The table's range of 1 to 3 lets two values through, but a centre needs both
        // coordinates.
        if (count == 2) return std::unexpected(SvgSyntaxError::UnexpectedData{cursor.position()});
        if (count == 3) {
          // "rotate(30 5 6)" becomes translate (5, 6), rotate 30, translate (-5, -6).
          items.push_back({Kind::Translate, {values[1], values[2]}});
          items.push_back({Kind::Rotate, {values[0]}});
          items.push_back({Kind::Translate, {-values[1], -values[2]}});
        } else {
          items.push_back({Kind::Rotate, {values[0]}});
        }
        break;
      case Kind::Matrix:
      case Kind::SkewX:
      case Kind::SkewY:
        items.push_back({form->kind, values});
        break;
    }
    cursor.skip_comma_spaces();
  }
  return items;
}

}  // namespace florn::base::svg
