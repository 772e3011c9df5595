#pragma once
// `SvgSyntaxError`: why a piece of SVG attribute text could not be read —
// numbers, lengths, number lists, path data, transform lists, colours and
// aspect-ratio values. Positions are 1-based character positions in the
// text that was read.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::base::svg {

struct SvgSyntaxErrorCases {
  struct UnexpectedEnd {
    std::string message() const;
    bool operator==(const UnexpectedEnd&) const = default;
  };
  struct UnexpectedData {
    std::size_t position = 0;
    std::string message() const;
    bool operator==(const UnexpectedData&) const = default;
  };
  struct InvalidNumber {
    std::size_t position = 0;
    std::string message() const;
    bool operator==(const InvalidNumber&) const = default;
  };
  // `what` names the construct: "command", "flag", "transform", "colour".
  struct InvalidValue {
    std::string what;
    std::size_t position = 0;
    std::string message() const;
    bool operator==(const InvalidValue&) const = default;
  };
  using Variant = std::variant<UnexpectedEnd, UnexpectedData, InvalidNumber, InvalidValue>;
};

class SvgSyntaxError : public ErrorVariant<SvgSyntaxErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// The 1-based character position of byte `offset` in `text` (UTF-8
// continuation bytes do not count).
[[nodiscard]] std::size_t char_position(std::string_view text, std::size_t offset);

}  // namespace florn::base::svg
