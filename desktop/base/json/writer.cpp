#include "base/json/writer.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/json/escape.hpp"
#include "base/json/internal/scan.hpp"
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

// The most a double's text takes: the sign, "0." or ".0", seventeen digits
// and the zeros of the widest positional layout (a first digit at 1e-5
// or 1e15), or the exponent form.
constexpr std::size_t kFloatRoom = 48;

// The shared digit core, laid out by the writer's policy: exponent form when
// the first significant digit stands at 1e16 or above or below the fifth
// decimal place, else positional with ".0" on whole values.
char* write_shortest(char* out, double value, const base::ShortestDecimal& decimal) {
  if (value != 0.0 && (decimal.exponent >= 16 || decimal.exponent < -5)) return base::write_exponent(out, decimal);
  return base::write_positional(out, decimal, base::WholeValue::PointZero);
}

// Writes at `out`, which has kFloatRoom bytes free; returns the end.
char* write_float(char* out, double value, FloatPolicy policy) {
  static constexpr std::string_view kNull = "null";
  if (!std::isfinite(value)) return std::copy(kNull.begin(), kNull.end(), out);
  switch (policy) {
    case FloatPolicy::Shortest:
      return write_shortest(out, value, base::shortest_decimal_f64(value));
    case FloatPolicy::ShortestF32: {
      // A double beyond the f32 range has no f32 to print.
      const auto narrowed = static_cast<float>(value);
      if (!std::isfinite(narrowed)) return std::copy(kNull.begin(), kNull.end(), out);
      return write_shortest(out, value, base::shortest_decimal_f32(narrowed));
    }
  }
  std::unreachable();
}

void append_float(std::string& out, double value, FloatPolicy policy) {
  const std::size_t size = out.size();
  out.resize_and_overwrite(size + kFloatRoom, [&](char* text, std::size_t) {
    return static_cast<std::size_t>(write_float(text + size, value, policy) - text);
  });
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  const char* from = text.data();
  const char* const end = from + text.size();
  while (true) {
    bool non_ascii = false;
    const char* plain = internal::plain_run(from, end, non_ascii);
    out.append(from, plain);
    if (plain == end) break;
    const auto byte = static_cast<unsigned char>(*plain);
    const char escape = kEscapes[byte];
    out += '\\';
    out += escape;
    if (escape == 'u') {
      out += "00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
    from = plain + 1;
  }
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

// One block of the indent.
constexpr std::string_view kSpaces = "                                ";

// The whole-value path's output: one buffer written through a cursor. Each
// piece asks for the room it may need at most (`room`), so that the bytes
// themselves are stored without a check each; the buffer doubles when a
// request does not fit, and is cut to what was written at the end.
class Sink {
 public:
  Sink(std::string& out, std::size_t reserve) : out_(out) {
    resize(std::max<std::size_t>(reserve, 64));
    at_ = out_.data();
  }

  void room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - at_) < bytes) grow(bytes);
  }
  void put(char c) { *at_++ = c; }
  void put(std::string_view bytes) {
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }

  void indent(std::size_t depth) {
    const std::size_t width = depth * 2;
    // Spaces are stored a block at a time, past the indent when it is
    // narrower; what lies past it is written over next.
    room(1 + width + kSpaces.size());
    put('\n');
    for (std::size_t done = 0; done < width; done += kSpaces.size()) {
      std::memcpy(at_ + done, kSpaces.data(), kSpaces.size());
    }
    at_ += width;
  }

  void escaped(std::string_view text) {
    // Six bytes at most for each byte (`\u00xx`) and the quotes.
    room(2 + 6 * text.size());
    put('"');
    const char* from = text.data();
    const char* const end = from + text.size();
    while (true) {
      bool non_ascii = false;
      const char* plain = internal::plain_run(from, end, non_ascii);
      put(std::string_view(from, static_cast<std::size_t>(plain - from)));
      if (plain == end) break;
      const auto byte = static_cast<unsigned char>(*plain);
      const char escape = kEscapes[byte];
      put('\\');
      put(escape);
      if (escape == 'u') {
        put("00");
        put(kHex[byte >> 4]);
        put(kHex[byte & 0xF]);
      }
      from = plain + 1;
    }
    put('"');
  }

  template <typename Integer>
  void integer(Integer value) {
    room(24);
    at_ = std::to_chars(at_, at_ + 24, value).ptr;
  }

  void floating(double value, FloatPolicy policy) {
    room(kFloatRoom);
    at_ = write_float(at_, value, policy);
  }

  void finish() { out_.resize(static_cast<std::size_t>(at_ - out_.data())); }

 private:
  static constexpr char kHex[] = "0123456789abcdef";

  void grow(std::size_t bytes) {
    const auto used = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(used);
    resize(std::max(out_.capacity() * 2, used + bytes));
    at_ = out_.data() + used;
  }

  // The bytes past what was written are left as they are: each is stored
  // before the text is cut to its end.
  void resize(std::size_t size) {
    out_.resize_and_overwrite(size, [](char*, std::size_t all) { return all; });
    end_ = out_.data() + out_.size();
  }

  std::string& out_;
  char* at_;
  char* end_;
};

// A value that holds no other, written where it is met.
[[gnu::always_inline]] inline void write_scalar(Sink& out, const Value& value, FloatPolicy floats) {
  switch (value.kind()) {
    case Value::Kind::Null:
      out.room(4);
      out.put("null");
      return;
    case Value::Kind::Bool:
      out.room(5);
      out.put(value.as_bool() ? std::string_view("true") : std::string_view("false"));
      return;
    case Value::Kind::Unsigned:
      out.integer(value.as_unsigned());
      return;
    case Value::Kind::Negative:
      out.integer(value.as_negative());
      return;
    case Value::Kind::Double:
      out.floating(value.as_double(), floats);
      return;
    case Value::Kind::String:
      out.escaped(value.as_string());
      return;
    case Value::Kind::Array:
    case Value::Kind::Object: break;
  }
  std::unreachable();
}

// The whole-value path: a plain recursion, without the streaming state. An
// element or member that holds no other is written without a call, as most
// of a tree's values are.
template <Layout kLayout>
void write_tree(Sink& out, const Value& value, FloatPolicy floats, std::size_t depth) {
  auto part = [&](const Value& inner) {
    if (inner.kind() < Value::Kind::Array) {
      write_scalar(out, inner, floats);
    } else {
      write_tree<kLayout>(out, inner, floats, depth + 1);
    }
  };
  switch (value.kind()) {
    case Value::Kind::Array: {
      const Value::Array& elements = value.as_array();
      out.room(1);
      out.put('[');
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) {
          out.room(1);
          out.put(',');
        }
        if constexpr (kLayout == Layout::Pretty) out.indent(depth + 1);
        part(elements[i]);
      }
      if (kLayout == Layout::Pretty && !elements.empty()) out.indent(depth);
      out.room(1);
      out.put(']');
      return;
    }
    case Value::Kind::Object: {
      const Value::Object& members = value.as_object();
      out.room(1);
      out.put('{');
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (i > 0) {
          out.room(1);
          out.put(',');
        }
        if constexpr (kLayout == Layout::Pretty) out.indent(depth + 1);
        out.escaped(members[i].name);
        out.room(2);
        out.put(kLayout == Layout::Pretty ? std::string_view(": ") : std::string_view(":"));
        part(members[i].value);
      }
      if (kLayout == Layout::Pretty && !members.empty()) out.indent(depth);
      out.room(1);
      out.put('}');
      return;
    }
    default: write_scalar(out, value, floats); return;
  }
}

std::size_t estimate_size(const Value& value, Layout layout, std::size_t depth);

// A member's or element's estimate: scalars and strings are counted where
// they are met, without a call, as most of a tree's values are.
[[gnu::always_inline]] inline std::size_t estimate_part(const Value& value, Layout layout, std::size_t depth) {
  // Null, bool, the two integers and double, in the kinds' order.
  static constexpr std::size_t kScalars[] = {4, 5, 20, 20, 24};
  const Value::Kind kind = value.kind();
  if (kind < Value::Kind::String) return kScalars[static_cast<std::size_t>(kind)];
  if (kind == Value::Kind::String) return value.as_string().size() + 2;
  return estimate_size(value, layout, depth);
}

// An upper estimate of the text's length, so that the output is reserved
// once: growing a text of hundreds of megabytes step by step costs more than
// this walk. Numbers count at their longest; escapes are not counted.
std::size_t estimate_size(const Value& value, Layout layout, std::size_t depth) {
  const std::size_t line = layout == Layout::Pretty ? 1 + (depth + 1) * 2 : 0;
  switch (value.kind()) {
    case Value::Kind::Array: {
      std::size_t size = 2 + line;
      for (const Value& element : value.as_array()) size += 1 + line + estimate_part(element, layout, depth + 1);
      return size;
    }
    case Value::Kind::Object: {
      std::size_t size = 2 + line;
      for (const Value::Member& member : value.as_object()) {
        size += 5 + line + member.name.view().size() + estimate_part(member.value, layout, depth + 1);
      }
      return size;
    }
    default: return estimate_part(value, layout, depth);
  }
}

}  // namespace

std::string to_text(const Value& value, WriterOptions options) {
  std::string out;
  Sink sink(out, estimate_size(value, options.layout, 0));
  switch (options.layout) {
    case Layout::Compact:
      write_tree<Layout::Compact>(sink, value, options.floats, 0);
      break;
    case Layout::Pretty:
      write_tree<Layout::Pretty>(sink, value, options.floats, 0);
      break;
  }
  sink.finish();
  return out;
}

std::string float_text(double value, FloatPolicy policy) {
  std::string out;
  append_float(out, value, policy);
  return out;
}

}  // namespace florn::json
