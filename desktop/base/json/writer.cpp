#include "base/json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "base/text/float_text.hpp"

namespace florn::json {

namespace {

// 0: as it stands; otherwise the letter of a two-byte escape, or 'u'.
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = 'u';
  table['"'] = '"';
  table['\\'] = '\\';
  table['\b'] = 'b';
  table['\t'] = 't';
  table['\n'] = 'n';
  table['\f'] = 'f';
  table['\r'] = 'r';
  return table;
}();

template <typename Integer>
void append_integer(std::string& out, Integer value) {
  std::array<char, 24> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), result.ptr);
}

void append_float(std::string& out, double value, FloatPolicy policy) {
  switch (policy) {
    case FloatPolicy::Shortest: {
      if (!std::isfinite(value)) {
        out += "null";
        return;
      }
      const base::ShortestDecimal decimal = base::shortest_decimal_f64(value);
      const bool zero = value == 0.0;
      if (!zero && (decimal.exponent >= 16 || decimal.exponent < -5)) {
        out += base::exponent_text(decimal);
      } else {
        out += base::positional_text(decimal, base::WholeValue::PointZero);
      }
      return;
    }
  }
  std::unreachable();
}

}  // namespace

Writer::Writer(WriterOptions options) : options_(options) {}

void Writer::newline_and_indent(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  if (frame.count++ > 0) out_ += ',';
  if (options_.layout == Layout::Pretty) newline_and_indent(frames_.size());
}

void Writer::begin_object() {
  before_value();
  out_ += '{';
  frames_.push_back({true, 0});
}

void Writer::key(std::string_view name) {
  Frame& frame = frames_.back();
  if (frame.count++ > 0) out_ += ',';
  if (options_.layout == Layout::Pretty) newline_and_indent(frames_.size());
  write_escaped(name);
  out_ += options_.layout == Layout::Pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::end_object() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.count > 0 && options_.layout == Layout::Pretty) newline_and_indent(frames_.size());
  out_ += '}';
}

void Writer::begin_array() {
  before_value();
  out_ += '[';
  frames_.push_back({false, 0});
}

void Writer::end_array() {
  const Frame frame = frames_.back();
  frames_.pop_back();
  if (frame.count > 0 && options_.layout == Layout::Pretty) newline_and_indent(frames_.size());
  out_ += ']';
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void Writer::unsigned_integer(std::uint64_t value) {
  before_value();
  append_integer(out_, value);
}

void Writer::integer(std::int64_t value) {
  before_value();
  append_integer(out_, value);
}

void Writer::floating(double value) {
  before_value();
  append_float(out_, value, options_.floats);
}

void Writer::string(std::string_view text) {
  before_value();
  write_escaped(text);
}

void Writer::write_escaped(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out_ += '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char escape = kEscapes[byte];
    if (escape == 0) continue;
    out_.append(text.data() + start, i - start);
    start = i + 1;
    out_ += '\\';
    out_ += escape;
    if (escape == 'u') {
      out_ += "00";
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 0xF];
    }
  }
  out_.append(text.data() + start, text.size() - start);
  out_ += '"';
}

void Writer::value(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      null();
      return;
    case Value::Kind::Bool:
      boolean(value.as_bool());
      return;
    case Value::Kind::Unsigned:
      unsigned_integer(value.as_unsigned());
      return;
    case Value::Kind::Negative:
      integer(value.as_negative());
      return;
    case Value::Kind::Double:
      floating(value.as_double());
      return;
    case Value::Kind::String:
      string(value.as_string());
      return;
    case Value::Kind::Array:
      begin_array();
      for (const Value& element : value.as_array()) this->value(element);
      end_array();
      return;
    case Value::Kind::Object:
      begin_object();
      for (const Value::Member& member : value.as_object()) {
        key(member.name);
        this->value(member.value);
      }
      end_object();
      return;
  }
  std::unreachable();
}

std::string to_text(const Value& value, WriterOptions options) {
  Writer writer(options);
  writer.value(value);
  return writer.take();
}

std::string float_text(double value, FloatPolicy policy) {
  std::string out;
  append_float(out, value, policy);
  return out;
}

}  // namespace florn::json
