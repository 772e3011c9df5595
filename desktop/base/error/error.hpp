#pragma once
// The error pattern every module follows: an error family is a type with a
// `message()` that produces its exact text; fallible operations return
// `Result<T, E>` (std::expected). Any such type formats with fmt through its
// message, and FLORN_TRY / FLORN_TRY_VOID propagate a failure to the caller,
// converting it to the caller's error type where that type accepts it.

#include <concepts>
#include <expected>
#include <string>
#include <utility>

#include "base/text/format.hpp"

namespace florn::base {

template <typename E>
concept ErrorFamily = requires(const E& e) {
  { e.message() } -> std::convertible_to<std::string>;
};

template <typename T, typename E>
using Result = std::expected<T, E>;

}  // namespace florn::base

// Formats any error family as its message.
template <florn::base::ErrorFamily E>
struct fmt::formatter<E> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const E& error, FormatContext& ctx) const {
    const std::string text = error.message();
    return fmt::formatter<std::string_view>::format(text, ctx);
  }
};

#define FLORN_DETAIL_CONCAT_INNER(a, b) a##b
#define FLORN_DETAIL_CONCAT(a, b) FLORN_DETAIL_CONCAT_INNER(a, b)

// FLORN_TRY(auto value, expr): evaluates `expr` (an expected); on failure
// returns its error from the enclosing function, else binds the value.
#define FLORN_TRY(decl, expr)                                                   \
  auto FLORN_DETAIL_CONCAT(florn_try_, __LINE__) = (expr);                      \
  if (!FLORN_DETAIL_CONCAT(florn_try_, __LINE__))                               \
    return std::unexpected(std::move(FLORN_DETAIL_CONCAT(florn_try_, __LINE__)).error()); \
  decl = std::move(*FLORN_DETAIL_CONCAT(florn_try_, __LINE__))

// FLORN_TRY_VOID(expr): the same for an expected whose value is not needed.
#define FLORN_TRY_VOID(expr)                                                    \
  do {                                                                          \
    auto florn_try_void_ = (expr);                                              \
    if (!florn_try_void_) return std::unexpected(std::move(florn_try_void_).error()); \
  } while (false)
