/*
 * Reads the leaf values that tool arguments share: null, whole numbers and fixed-length number
 * lists. Every reader returns the underlying error untouched and adds its own refusal only where
 * the JSON type or range is narrower than the base reader's.
 */
#include "mcp/params/argument_readers.hpp"

#include <cmath>
#include <tuple>

namespace florn::mcp::params {

json::Read<Null> Null::read_json(json::Source& in) {
  // Looking before taking lets a value of another shape be refused in the "unit" wording.
  auto shape = in.peek();
  if (!shape) return std::unexpected(std::move(shape).error());
  if (*shape != json::Shape::Null) return std::unexpected(in.invalid_type("unit"));
  if (auto done = in.take_null(); !done) return std::unexpected(std::move(done).error());
  return Null{};
}

json::Read<std::int64_t> read_safe_integer(json::Source& in) {
  auto number = json::read_f64(in);
  if (!number) return std::unexpected(std::move(number).error());
  const double value = *number;
  constexpr auto kLimit = static_cast<double>(kMaxSafeInteger);
  // 9007199254740991 passes and 9007199254740992 does not, because 2^53 + 1 would round to that
  // same double. These checks must precede the cast, which is undefined for NaN, infinity or
  // values beyond int64.
  if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > kLimit) {
    return std::unexpected(in.locate(json::Error::custom("expected a safe integer")));
  }
  return static_cast<std::int64_t>(value);
}

json::Read<std::array<double, 2>> read_f64_pair(json::Source& in) {
  static const auto pair = json::tuple("a tuple of size 2", &json::read_f64, &json::read_f64);
  auto read = pair(in);
  if (!read) return std::unexpected(std::move(read).error());
  return std::array<double, 2>{std::get<0>(*read), std::get<1>(*read)};
}

json::Read<std::array<double, 4>> read_f64_quad(json::Source& in) {
  static const auto quad =
      json::tuple("a tuple of size 4", &json::read_f64, &json::read_f64, &json::read_f64, &json::read_f64);
  auto read = quad(in);
  if (!read) return std::unexpected(std::move(read).error());
  return std::apply([](auto... corner) { return std::array<double, 4>{corner...}; }, *read);
}

}  // namespace florn::mcp::params
