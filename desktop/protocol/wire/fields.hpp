#pragma once
// Cutting a line into fields. `split_fields` walks a text piece by piece at
// one separator, keeping empty pieces; the collectors copy pieces out for
// callers that keep them; `append_field` adds one to a line being built.
// Start at `split_fields`.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/wire/separators.hpp"

namespace florn::protocol {

// The pieces of a text between separators, in order. An empty text is one
// empty piece; a trailing separator gives a final empty piece. Pieces are
// views into the text, which must outlive the iterator.
class FieldIter {
 public:
  FieldIter(std::string_view text, char separator) : rest_(text), separator_(separator) {}

  // The next piece, or none once every piece was handed out.
  std::optional<std::string_view> next() {
    if (done_) return std::nullopt;
    const std::size_t cut = rest_.find(separator_);
    if (cut == std::string_view::npos) {
      done_ = true;
      return rest_;
    }
    const std::string_view piece = rest_.substr(0, cut);
    rest_.remove_prefix(cut + 1);
    return piece;
  }
  // Every piece not yet handed out, in order; none when exhausted.
  std::optional<std::vector<std::string_view>> remaining();
  // True once every piece was handed out.
  bool done() const { return done_; }
  // The text from the next piece to the end, separators included; empty when
  // exhausted.
  std::string_view rest() const { return done_ ? std::string_view{} : rest_; }

 private:
  std::string_view rest_;
  char separator_;
  bool done_ = false;
};

FieldIter split_fields(std::string_view text, char separator);

// The next `count` pieces as owned texts; fewer when the line ends first.
std::vector<std::string> collect_next_fields(FieldIter& fields, std::size_t count);
// Every remaining piece as owned texts (none left: an empty list).
std::vector<std::string> collect_remaining_fields(FieldIter& fields);

// US and the field, appended to a line being built.
inline void append_field(std::string& out, std::string_view field) {
  out += kUnitSeparator;
  out += field;
}

// Each float in its shortest positional text ("1", "0.5", "-0").
std::vector<std::string> format_f32_list(std::span<const float> values);
// The same texts in one, `separator` between them ("1,0.5,-0").
std::string join_f32(std::span<const float> values, char separator);

}  // namespace florn::protocol
