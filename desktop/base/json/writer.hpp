#pragma once
// `Writer`: JSON text out, compact or pretty (two-space indent, "[]" and "{}"
// for empty containers). A `Value` is written with its members in byte order;
// the streaming calls let a record write members in its own declared order.
// Numbers: integers as integers; doubles by the float policy; non-finite
// numbers as null. Strings: `\"` `\\` `\b` `\t` `\n` `\f` `\r`, other control
// characters as `\u00xx`, everything else as it stands.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/value.hpp"

namespace florn::json {

enum class Layout { Compact, Pretty };

// How doubles are printed. Shortest: the shortest text that reads back as the
// same double, whole values keep ".0", exponent form when the first
// significant digit stands at 1e16 or above or below the fifth decimal place
// ("1.0000000272564224e16", "9.999999974752427e-7", "0.00001").
// ShortestF32: the same layout with the shortest digits that read back as
// the same f32, for writers whose every double is a widened f32: 0.1f is
// "0.1", not "0.10000000149011612".
enum class FloatPolicy { Shortest, ShortestF32 };

struct WriterOptions {
  Layout layout = Layout::Compact;
  FloatPolicy floats = FloatPolicy::Shortest;
};

class Writer {
 public:
  explicit Writer(WriterOptions options = {});

  // The text so far; complete once every container is closed.
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }
  // Room for `bytes` of text at once, for a writer that knows how much is coming.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }

  void begin_object();
  // Inside an object: the next member's name; its value follows.
  void key(std::string_view name);
  void end_object();
  void begin_array();
  void end_array();

  void null();
  void boolean(bool value);
  void unsigned_integer(std::uint64_t value);
  void integer(std::int64_t value);
  void floating(double value);
  // Widened exactly to a double; null when infinite or NaN.
  void f32(float value) { floating(static_cast<double>(value)); }
  void string(std::string_view text);
  void value(const Value& value);
  // Splices `json_text` in as the next value, byte for byte. The caller
  // vouches that it is one well-formed JSON value (a block kept verbatim).
  void raw(std::string_view json_text);

 private:
  struct Frame {
    bool object = false;
    std::size_t count = 0;
  };
  void before_value();
  void newline_and_indent(std::size_t depth);
  void write_escaped(std::string_view text);

  WriterOptions options_;
  std::string out_;
  std::vector<Frame> frames_;
  bool after_key_ = false;
};

// A whole value as text.
std::string to_text(const Value& value, WriterOptions options = {});

// One double as the policy prints it; non-finite as "null".
std::string float_text(double value, FloatPolicy policy = FloatPolicy::Shortest);

}  // namespace florn::json
