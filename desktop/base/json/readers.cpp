/*
 * Turns the next value of a `Source` into a C++ value or an error. Most readers peek first and
 * refuse a wrong shape before taking anything. The number readers then take a `Value` and convert
 * it by its kind, building range errors from the number already taken and passing them through
 * `locate`. Arrays and objects are walked by shared loops that enter, hand each element or member
 * to a callback, and then leave, or abandon the container at the first failure.
 */
#include "base/json/readers.hpp"

#include <cmath>
#include <limits>

#include "base/json/tree_source.hpp"
#include "base/json/value_names.hpp"
#include "base/text/format.hpp"
#include "base/uuid/uuid.hpp"

namespace florn::json {

namespace {

// The next value as a number, or the invalid-type refusal naming `expected`.
Read<Value> take_number(Source& in, std::string_view expected) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::Number) return std::unexpected(in.invalid_type(expected));
  return in.take_number();
}

// With `max` 255, the number 255 is returned, 256 and -1 are refused as invalid values, and 3.0 as
// an invalid type. The number is already taken by then, so the errors describe it through
// `found_of` and not through the source.
Read<std::uint64_t> read_unsigned(Source& in, std::uint64_t max, std::string_view expected) {
  auto number = take_number(in, expected);
  if (!number) return std::unexpected(std::move(number).error());
  const Value::Kind kind = number->kind();
  if (kind == Value::Kind::Unsigned && number->as_unsigned() <= max) return number->as_unsigned();
  // Integers out of range are wrong values; doubles (3.0 included) wrong types.
  if (kind == Value::Kind::Unsigned || kind == Value::Kind::Negative) {
    return std::unexpected(in.locate(Error::invalid_value(found_of(*number), expected, in.null_word())));
  }
  return std::unexpected(in.locate(Error::invalid_type(found_of(*number), expected, in.null_word())));
}

}  // namespace

float to_f32(const Value& number) {
  // Integers convert directly, rounding once.
  if (number.kind() == Value::Kind::Unsigned) return static_cast<float>(number.as_unsigned());
  if (number.kind() == Value::Kind::Negative) return static_cast<float>(number.as_negative());
  const double value = number.as_double();
  const double magnitude = std::fabs(value);
  // NaN compares false with everything, so it needs its own test to reach the plain cast and not
  // the rounding below.
  if (magnitude <= std::numeric_limits<float>::max() || std::isnan(value)) return static_cast<float>(value);
  // Past the largest f32: the halfway point to 2^128 and beyond round to
  // infinity, anything below it to the largest f32 (a cast would be undefined).
  constexpr double kHalfway = 0x1.ffffffp127;
  // The largest f32 is 2^128 - 2^104, so the halfway point is 2^128 - 2^103, about 3.40282357e38.
  // Thus 3.4028235e38, just above the largest f32, comes back as that, and 3.41e38 as infinity.
  // The sign is put back afterwards.
  const float rounded = magnitude >= kHalfway ? std::numeric_limits<float>::infinity()
                                              : std::numeric_limits<float>::max();
  return value < 0 ? -rounded : rounded;
}

Read<float> f32_from_json_value(const Value& value, NullWord null_word) {
  // There is no source here, so the caller supplies the null word and the error is given no
  // position.
  if (!value.is_number()) return std::unexpected(Error::invalid_type(found_of(value), "f32", null_word));
  return to_f32(value);
}

Read<float> read_f32(Source& in) {
  auto number = take_number(in, "f32");
  if (!number) return std::unexpected(std::move(number).error());
  return to_f32(*number);
}

Read<double> read_f64(Source& in) {
  auto number = take_number(in, "f64");
  if (!number) return std::unexpected(std::move(number).error());
  switch (number->kind()) {
    // Integers beyond 2^53 may be rounded without an error: 9007199254740993 reads as
    // 9007199254740992.
    case Value::Kind::Unsigned: return static_cast<double>(number->as_unsigned());
    case Value::Kind::Negative: return static_cast<double>(number->as_negative());
    default: return number->as_double();
  }
}

Read<std::int64_t> read_i64(Source& in) {
  auto number = take_number(in, "i64");
  if (!number) return std::unexpected(std::move(number).error());
  if (number->kind() == Value::Kind::Negative) return number->as_negative();
  if (number->kind() == Value::Kind::Unsigned) {
    // Compared while still unsigned, as a cast first would turn 9223372036854775808 negative. That
    // number is refused as an invalid value; one less is the largest accepted.
    if (number->as_unsigned() <= static_cast<std::uint64_t>(INT64_MAX)) {
      return static_cast<std::int64_t>(number->as_unsigned());
    }
    return std::unexpected(in.locate(Error::invalid_value(found_of(*number), "i64", in.null_word())));
  }
  return std::unexpected(in.locate(Error::invalid_type(found_of(*number), "i64", in.null_word())));
}

Read<std::uint8_t> read_u8(Source& in) {
  auto value = read_unsigned(in, 255, "u8");
  if (!value) return std::unexpected(std::move(value).error());
  return static_cast<std::uint8_t>(*value);
}

Read<std::uint32_t> read_u32(Source& in) {
  auto value = read_unsigned(in, 0xFFFF'FFFF, "u32");
  if (!value) return std::unexpected(std::move(value).error());
  return static_cast<std::uint32_t>(*value);
}

Read<std::uint64_t> read_u64(Source& in) { return read_unsigned(in, UINT64_MAX, "u64"); }

// The range is that of `read_u64` on every platform; only the name in the errors differs.
Read<std::uint64_t> read_usize(Source& in) { return read_unsigned(in, UINT64_MAX, "usize"); }

Read<bool> read_bool(Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::Bool) return std::unexpected(in.invalid_type("a boolean"));
  return in.take_bool();
}

Read<std::string> read_text(Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::String) return std::unexpected(in.invalid_type("a string"));
  auto text = in.take_string();
  if (!text) return std::unexpected(std::move(text).error());
  return std::string(*text);
}

Read<base::Uuid> read_uuid(Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::String) return std::unexpected(in.invalid_type("a formatted UUID string"));
  auto text = in.take_string();
  if (!text) return std::unexpected(std::move(text).error());
  auto uuid = base::Uuid::parse(*text);
  if (!uuid) {
    return std::unexpected(internal::parse_failure(in, fmt::format("UUID parsing failed: {}", uuid.error().message())));
  }
  return *uuid;
}

Read<Value> read_any(Source& in) { return in.value(); }

// The size of `out` sets how many numbers are asked for. They are written as they are read, so
// after a failure the front of `out` may already be changed.
Status read_f32_sequence(Source& in, std::span<float> out, std::string_view expected) {
  return internal::read_fixed_sequence(in, expected, out.size(), [&](std::size_t index, Source& source) -> Status {
    auto value = read_f32(source);
    if (!value) return std::unexpected(std::move(value).error());
    out[index] = *value;
    return {};
  });
}

Read<std::array<float, 2>> read_f32_pair(Source& in) {
  std::array<float, 2> out{};
  if (auto done = read_f32_sequence(in, out, "a tuple of size 2"); !done) {
    return std::unexpected(std::move(done).error());
  }
  return out;
}

namespace internal {

Error parse_failure(Source& in, std::string message) {
  return in.locate(Error::custom(std::move(message)));
}

Status read_sequence(Source& in, std::string_view expected, FunctionRef<void(std::size_t)> reserve,
                     FunctionRef<Status(Source&)> element) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::Array) return std::unexpected(in.invalid_type(expected));
  if (auto entered = in.enter_array(); !entered) return entered;
  // Called once, before the first element, and for an empty array too.
  reserve(in.length_hint());
  while (true) {
    auto more = in.next_element();
    Status failed;
    if (!more) {
      failed = std::unexpected(std::move(more).error());
    } else if (!*more) {
      break;
    } else {
      failed = element(in);
      // Despite its name, `failed` tests true when it holds success, so this goes on to the next
      // element.
      if (failed) continue;
    }
    // Once entered, the array is either abandoned here or left below, never both. A refused entry
    // returned earlier and needs neither.
    in.abandon_array();
    return std::unexpected(in.locate(std::move(failed).error()));
  }
  return in.leave_array();
}

Status read_fixed_sequence(Source& in, std::string_view expected, std::size_t count,
                           FunctionRef<Status(std::size_t, Source&)> element) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::Array) return std::unexpected(in.invalid_type(expected));
  if (auto entered = in.enter_array(); !entered) return entered;
  for (std::size_t i = 0; i < count; ++i) {
    auto more = in.next_element();
    Status failed;
    if (!more) {
      failed = std::unexpected(std::move(more).error());
    } else if (!*more) {
      // An array that ends early reports how many elements it had: `[1]` read with `count` 2 gives
      // length 1.
      failed = std::unexpected(Error::invalid_length(i, expected));
    } else {
      failed = element(i, in);
      if (failed) continue;
    }
    in.abandon_array();
    return std::unexpected(in.locate(std::move(failed).error()));
  }
  // No element past `count` is asked for, so whatever follows is left to `leave_array`.
  return in.leave_array();
}

// `member` gets each key as the source yields it and must take its value, as the next key is asked
// for right after. Keys are not compared here, so a repeated one that the source yields reaches
// `member` again.
Status read_map(Source& in, std::string_view expected,
                FunctionRef<Status(std::string_view, Source&)> member) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::Object) return std::unexpected(in.invalid_type(expected));
  if (auto entered = in.enter_object(); !entered) return entered;
  while (true) {
    auto key = in.next_key();
    Status failed;
    if (!key) {
      failed = std::unexpected(std::move(key).error());
    } else if (!*key) {
      break;
    } else {
      failed = member(**key, in);
      if (failed) continue;
    }
    in.abandon_object();
    return std::unexpected(in.locate(std::move(failed).error()));
  }
  return in.leave_object();
}

// False means that nothing was taken and the value still waits for the caller's own reader; true
// means that the null is consumed.
Read<bool> take_null_if_next(Source& in) {
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != Shape::Null) return false;
  if (auto done = in.take_null(); !done) return std::unexpected(std::move(done).error());
  return true;
}

// Gives the position in `names` of the first exact match: with `a` and `b`, the name `b` gives 1,
// while `B` is refused with an error that is handed the whole list.
Read<std::size_t> read_name_index(Source& in, std::span<const std::string_view> names) {
  return in.read_value_name([names](std::string_view name) -> Read<std::size_t> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i;
    }
    return std::unexpected(Error::unknown_variant(name, names));
  });
}

}  // namespace internal

}  // namespace florn::json
