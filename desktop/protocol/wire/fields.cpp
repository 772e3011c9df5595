/*
 * Holds the iterator's collecting call and the helpers that copy pieces or write floats. The
 * collectors take the iterator by reference and advance it, so a caller can read some fields,
 * collect others and go on from there.
 */
#include "protocol/wire/fields.hpp"

#include "base/text/float_text.hpp"

namespace florn::protocol {

std::optional<std::vector<std::string_view>> FieldIter::remaining() {
  // Past this check `next` gives at least one piece, so a returned list is never empty.
  if (done_) return std::nullopt;
  std::vector<std::string_view> pieces;
  while (auto piece = next()) pieces.push_back(*piece);
  return pieces;
}

FieldIter split_fields(std::string_view text, char separator) { return FieldIter(text, separator); }

std::vector<std::string> collect_next_fields(FieldIter& fields, std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    auto piece = fields.next();
    // A short line is no error: asking "1,2" for five pieces gives two.
    if (!piece) break;
    out.emplace_back(*piece);
  }
  return out;
}

std::vector<std::string> collect_remaining_fields(FieldIter& fields) {
  std::vector<std::string> out;
  while (auto piece = fields.next()) out.emplace_back(*piece);
  return out;
}

std::vector<std::string> format_f32_list(std::span<const float> values) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const float value : values) out.push_back(base::display_f32(value));
  return out;
}

std::string join_f32(std::span<const float> values, char separator) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += separator;
    base::append_display_f32(out, values[i]);
  }
  return out;
}

}  // namespace florn::protocol
