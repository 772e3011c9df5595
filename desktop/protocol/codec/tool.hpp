#pragma once
// `Tool`: the canvas tools in their fixed order, their wire words and the
// single-key shortcuts that select them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace florn::protocol {

class Tool {
 public:
  // Declaration order is the tools' order on the wire and in the toolbar.
  enum Value : std::uint8_t {
    Select,
    Scale,
    Frame,
    Rectangle,
    Ellipse,
    Polygon,
    Star,
    Line,
    Pen,
    Text,
    Image,
    Comment,
    Agent,
  };
  static constexpr int kCount = 13;

  constexpr Tool(Value value) : value_(value) {}

  // The tool whose word equals `word` exactly (case-sensitive, untrimmed).
  static std::optional<Tool> from_wire(std::string_view word);
  // The tool bound to a one-byte key text, upper-case letters folded; any
  // other text (empty, longer, multi-byte) gives none.
  static std::optional<Tool> from_key(std::string_view key);

  constexpr Value value() const { return value_; }
  // The wire word ("select", "rectangle", …).
  std::string_view word() const;

  bool operator==(const Tool&) const = default;

 private:
  Value value_;
};

}  // namespace florn::protocol
