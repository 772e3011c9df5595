#pragma once
// `ErrorVariant<Cases>`: the machinery every error family shares. A family
// declares its alternatives once, as small structs inside a `Cases` struct,
// each with its own `message()`, and lists them in `Cases::Variant`:
//
//   struct ThingErrorCases {
//     struct Missing { std::string name; std::string message() const;
//                      bool operator==(const Missing&) const = default; };
//     struct Empty { std::string message() const;
//                    bool operator==(const Empty&) const = default; };
//     using Variant = std::variant<Missing, Empty>;
//   };
//   class ThingError : public base::ErrorVariant<ThingErrorCases> {
//    public:
//     using ErrorVariant::ErrorVariant;
//   };
//
// The family then converts implicitly from any alternative
// (`return std::unexpected(ThingError::Empty{});`), answers `get_if<V>()`,
// `is<V>()` and `variant()`, compares equal by alternative and value, and
// its `message()` is the held alternative's.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error/error.hpp"

namespace florn::base {

template <typename Cases>
class ErrorVariant : public Cases {
 public:
  using Variant = typename Cases::Variant;

  // Implicit from any alternative, so a refusal reads as what it is.
  template <typename V>
    requires std::is_constructible_v<Variant, V&&> &&
             (!std::is_base_of_v<ErrorVariant, std::remove_cvref_t<V>>)
  ErrorVariant(V&& value)  // NOLINT(google-explicit-constructor)
      : value_(std::forward<V>(value)) {}

  [[nodiscard]] const Variant& variant() const { return value_; }

  // The alternative if it is a `V`, else null.
  template <typename V>
  [[nodiscard]] const V* get_if() const {
    return std::get_if<V>(&value_);
  }
  template <typename V>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<V>(value_);
  }

  [[nodiscard]] std::string message() const {
    return std::visit([](const auto& alternative) -> std::string { return alternative.message(); },
                      value_);
  }

  friend bool operator==(const ErrorVariant& a, const ErrorVariant& b) {
    return a.value_ == b.value_;
  }

 private:
  Variant value_;
};

}  // namespace florn::base
