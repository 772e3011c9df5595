#pragma once
// The generic member readers: numbers, booleans, text, UUIDs, raw values,
// fixed-length f32 tuples, and the combinators list, optional, map and
// parsed_text. A reader is any callable `Read<T>(Source&)`; records,
// unions and value names (record.hpp, tagged_union.hpp, value_names.hpp) are
// readers too, so they nest freely: `json::list(json::optional(read_uuid))`.
//
// Each scalar reader names its expected text: "f32", "f64", "i64", "u8", "u32", "u64",
// "usize", "a boolean", "a string", "a formatted UUID string".

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/json/source.hpp"

namespace florn::base {
struct Uuid;
}

namespace florn::json {

// --- scalars
// Any number: integers convert to the nearest f32 directly, doubles round to
// f32, magnitudes past the f32 range become infinities of their sign.
Read<float> read_f32(Source& in);
// Any number as a double; integers convert to the nearest one ("f64").
Read<double> read_f64(Source& in);
// A JSON integer from -2^63 to 2^63 - 1 ("i64"); a larger integer is a wrong
// value, a number with a fraction or exponent a wrong type.
Read<std::int64_t> read_i64(Source& in);
Read<std::uint8_t> read_u8(Source& in);
Read<std::uint32_t> read_u32(Source& in);
Read<std::uint64_t> read_u64(Source& in);
// As read_u64, with the expected text "usize".
Read<std::uint64_t> read_usize(Source& in);
Read<bool> read_bool(Source& in);
Read<std::string> read_text(Source& in);
// The four UUID text forms; a string that is no UUID gives
// "UUID parsing failed: " and the parser's reason.
Read<base::Uuid> read_uuid(Source& in);
// The value as it stands, whatever it is.
Read<Value> read_any(Source& in);

// The nearest f32 of a number value (unsigned, negative or double).
float to_f32(const Value& number);

// One member value of a value tree read as f32, for readers that work on the
// tree without a source. Another kind is refused expecting "f32"; null is
// described by `null_word` ("null" for the document's tagged records).
Read<float> f32_from_json_value(const Value& value, NullWord null_word = NullWord::Null);

// An array of exactly out.size() numbers, each read as f32. Too few:
// "invalid length N, expected " + `expected`; too many: the input's own
// leftover refusal; another kind: invalid type with `expected`.
Status read_f32_sequence(Source& in, std::span<float> out, std::string_view expected);

template <std::size_t N>
Read<std::array<float, N>> read_f32_tuple(Source& in);

// Points and pairs that name themselves "a tuple of size 2".
Read<std::array<float, 2>> read_f32_pair(Source& in);

// --- composing readers
template <typename R>
concept Reader = requires(const R& reader, Source& in) {
  { reader(in) } -> std::same_as<Read<typename std::invoke_result_t<const R&, Source&>::value_type>>;
};

template <Reader R>
using ReadValue = typename std::invoke_result_t<const R&, Source&>::value_type;

// Rooms reserved ahead for a container never take more than 1 MiB.
inline constexpr std::size_t kReserveBytes = std::size_t{1} << 20;

namespace internal {
Status read_sequence(Source& in, std::string_view expected, FunctionRef<void(std::size_t)> reserve,
                     FunctionRef<Status(Source&)> element);
Status read_map(Source& in, std::string_view expected,
                FunctionRef<Status(std::string_view, Source&)> member);
Status read_fixed_sequence(Source& in, std::string_view expected, std::size_t count,
                           FunctionRef<Status(std::size_t, Source&)> element);
Error parse_failure(Source& in, std::string message);
// Takes the next value when it is null (true), else leaves it (false).
Read<bool> take_null_if_next(Source& in);

// A union's result: `walk` finds the alternative (tagged, adjacent or
// untagged) and calls its argument with the alternative's index and the
// source to read it from; `read` reads that alternative as a U.
template <typename U, typename Walk, typename ReadAlternative>
Read<U> read_chosen(Walk walk, ReadAlternative read) {
  std::optional<U> out;
  Status done = walk([&](std::size_t index, Source& source) -> Status {
    auto value = read(index, source);
    if (!value) return std::unexpected(std::move(value).error());
    out.emplace(std::move(*value));
    return {};
  });
  if (!done) return std::unexpected(std::move(done).error());
  return std::move(*out);
}
}  // namespace internal

// An array read element by element, in order ("a sequence").
template <Reader R>
auto list(R element) {
  return [element = std::move(element)](Source& in) -> Read<std::vector<ReadValue<R>>> {
    std::vector<ReadValue<R>> out;
    Status done = internal::read_sequence(
        in, "a sequence",
        [&](std::size_t hint) {
          out.reserve(std::min(hint, kReserveBytes / std::max<std::size_t>(sizeof(ReadValue<R>), 1)));
        },
        [&](Source& source) -> Status {
          auto value = element(source);
          if (!value) return std::unexpected(std::move(value).error());
          out.push_back(std::move(*value));
          return {};
        });
    if (!done) return std::unexpected(std::move(done).error());
    return out;
  };
}

// Null gives no value; anything else goes to `inner`.
template <Reader R>
auto optional(R inner) {
  return [inner = std::move(inner)](Source& in) -> Read<std::optional<ReadValue<R>>> {
    auto null = internal::take_null_if_next(in);
    if (!null) return std::unexpected(std::move(null).error());
    if (*null) return std::optional<ReadValue<R>>();
    auto value = inner(in);
    if (!value) return std::unexpected(std::move(value).error());
    return std::optional<ReadValue<R>>(std::move(*value));
  };
}

// An object whose members map names to values ("a map"); a repeated name
// keeps its last value.
template <Reader R>
auto map(R inner) {
  return [inner = std::move(inner)](Source& in) -> Read<std::map<std::string, ReadValue<R>>> {
    std::map<std::string, ReadValue<R>> out;
    Status done = internal::read_map(in, "a map", [&](std::string_view key, Source& source) -> Status {
      std::string name(key);
      auto value = inner(source);
      if (!value) return std::unexpected(std::move(value).error());
      out.insert_or_assign(std::move(name), std::move(*value));
      return {};
    });
    if (!done) return std::unexpected(std::move(done).error());
    return out;
  };
}

// An array of exactly one element per reader, read in order into a
// std::tuple: too few give "invalid length N, expected " + `expected`, too
// many the input's own leftover refusal, another kind invalid type with
// `expected`. `expected` must outlive the reader (a literal).
template <Reader... R>
auto tuple(std::string_view expected, R... readers) {
  return [expected, readers = std::tuple<R...>(std::move(readers)...)](
             Source& in) -> Read<std::tuple<ReadValue<R>...>> {
    std::tuple<ReadValue<R>...> out;
    Status done = internal::read_fixed_sequence(in, expected, sizeof...(R), [&](std::size_t index, Source& source) {
      Status result;
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((index == I ? (void)(result = [&]() -> Status {
                         auto value = std::get<I>(readers)(source);
                         if (!value) return std::unexpected(std::move(value).error());
                         std::get<I>(out) = std::move(*value);
                         return {};
                       }())
                     : (void)0),
         ...);
      }(std::index_sequence_for<R...>{});
      return result;
    });
    if (!done) return std::unexpected(std::move(done).error());
    return out;
  };
}

// A string given to `parse` (string_view -> std::expected<T, E>, E with a
// message()); its failure becomes the refusal text. Another kind: invalid
// type with `expected`.
template <typename F>
auto parsed_text(F parse, std::string_view expected = "a string") {
  using Parsed = std::invoke_result_t<const F&, std::string_view>;
  return [parse = std::move(parse), expected](Source& in) -> Read<typename Parsed::value_type> {
    auto shape = in.peek();
    if (!shape) return std::unexpected(std::move(shape).error());
    if (*shape != Shape::String) return std::unexpected(in.invalid_type(expected));
    auto text = in.take_string();
    if (!text) return std::unexpected(std::move(text).error());
    auto parsed = parse(*text);
    if (!parsed) return std::unexpected(internal::parse_failure(in, parsed.error().message()));
    return std::move(*parsed);
  };
}

template <std::size_t N>
Read<std::array<float, N>> read_f32_tuple(Source& in) {
  static const std::string expected = [] {
    std::string text = "a sequence of ";
    text += static_cast<char>('0' + N);
    text += " f32 values";
    return text;
  }();
  std::array<float, N> out{};
  if (auto done = read_f32_sequence(in, out, expected); !done) return std::unexpected(std::move(done).error());
  return out;
}

}  // namespace florn::json
