#include "base/json/writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "base/json/escape.hpp"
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

// The shared digit core, laid out by the writer's policy: exponent form when
// the first significant digit stands at 1e16 or above or below the fifth
// decimal place, else positional with ".0" on whole values.
void append_shortest(std::string& out, double value, const base::ShortestDecimal& decimal) {
  if (value != 0.0 && (decimal.exponent >= 16 || decimal.exponent < -5)) {
    base::append_exponent(out, decimal);
    return;
  }
  base::append_positional(out, decimal, base::WholeValue::PointZero);
}

void append_float(std::string& out, double value, FloatPolicy policy) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  switch (policy) {
    case FloatPolicy::Shortest:
      append_shortest(out, value, base::shortest_decimal_f64(value));
      return;
    case FloatPolicy::ShortestF32: {
      // A double beyond the f32 range has no f32 to print.
      const auto narrowed = static_cast<float>(value);
      if (!std::isfinite(narrowed)) {
        out += "null";
        return;
      }
      append_shortest(out, value, base::shortest_decimal_f32(narrowed));
      return;
    }
  }
  std::unreachable();
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char escape = kEscapes[byte];
    if (escape == 0) continue;
    out.append(text.data() + start, i - start);
    start = i + 1;
    out += '\\';
    out += escape;
    if (escape == 'u') {
      out += "00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  out.append(text.data() + start, text.size() - start);
  out += '"';
}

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

void Writer::write_escaped(std::string_view text) { append_escaped(out_, text); }

void Writer::raw(std::string_view json_text) {
  before_value();
  out_ += json_text;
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

namespace {

constexpr std::string_view kSpaces =
    "                                                                                ";

void indent(std::string& out, std::size_t depth) {
  out += '\n';
  std::size_t width = depth * 2;
  while (width > 0) {
    const std::size_t step = std::min(width, kSpaces.size());
    out.append(kSpaces.data(), step);
    width -= step;
  }
}

// The whole-value path: a plain recursion, without the streaming state.
template <Layout kLayout>
void write_tree(std::string& out, const Value& value, FloatPolicy floats, std::size_t depth) {
  switch (value.kind()) {
    case Value::Kind::Null:
      out += "null";
      return;
    case Value::Kind::Bool:
      out += value.as_bool() ? "true" : "false";
      return;
    case Value::Kind::Unsigned:
      append_integer(out, value.as_unsigned());
      return;
    case Value::Kind::Negative:
      append_integer(out, value.as_negative());
      return;
    case Value::Kind::Double:
      append_float(out, value.as_double(), floats);
      return;
    case Value::Kind::String:
      append_escaped(out, value.as_string());
      return;
    case Value::Kind::Array: {
      const Value::Array& elements = value.as_array();
      out += '[';
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) out += ',';
        if constexpr (kLayout == Layout::Pretty) indent(out, depth + 1);
        write_tree<kLayout>(out, elements[i], floats, depth + 1);
      }
      if (kLayout == Layout::Pretty && !elements.empty()) indent(out, depth);
      out += ']';
      return;
    }
    case Value::Kind::Object: {
      const Value::Object& members = value.as_object();
      out += '{';
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) out += ',';
        if constexpr (kLayout == Layout::Pretty) indent(out, depth + 1);
        append_escaped(out, members[i].name);
        out += kLayout == Layout::Pretty ? ": " : ":";
        write_tree<kLayout>(out, members[i].value, floats, depth + 1);
      }
      if (kLayout == Layout::Pretty && !members.empty()) indent(out, depth);
      out += '}';
      return;
    }
  }
  std::unreachable();
}

// An upper estimate of the text's length, so that the output is reserved
// once: growing a text of hundreds of megabytes step by step costs more than
// this walk. Numbers count at their longest; escapes are not counted.
std::size_t estimate_size(const Value& value, Layout layout, std::size_t depth) {
  const std::size_t line = layout == Layout::Pretty ? 1 + (depth + 1) * 2 : 0;
  switch (value.kind()) {
    case Value::Kind::Null: return 4;
    case Value::Kind::Bool: return 5;
    case Value::Kind::Unsigned:
    case Value::Kind::Negative: return 20;
    case Value::Kind::Double: return 24;
    case Value::Kind::String: return value.as_string().size() + 2;
    case Value::Kind::Array: {
      std::size_t size = 2 + line;
      for (const Value& element : value.as_array()) size += 1 + line + estimate_size(element, layout, depth + 1);
      return size;
    }
    case Value::Kind::Object: {
      std::size_t size = 2 + line;
      for (const Value::Member& member : value.as_object()) {
        size += 5 + line + member.name.size() + estimate_size(member.value, layout, depth + 1);
      }
      return size;
    }
  }
  std::unreachable();
}

}  // namespace

std::string to_text(const Value& value, WriterOptions options) {
  std::string out;
  out.reserve(estimate_size(value, options.layout, 0));
  switch (options.layout) {
    case Layout::Compact:
      write_tree<Layout::Compact>(out, value, options.floats, 0);
      return out;
    case Layout::Pretty:
      write_tree<Layout::Pretty>(out, value, options.floats, 0);
      return out;
  }
  std::unreachable();
}

std::string float_text(double value, FloatPolicy policy) {
  std::string out;
  append_float(out, value, policy);
  return out;
}

}  // namespace florn::json
