#pragma once
// ImageDecodeError: every refusal of raster intake, from identification to
// the worker's answer. Three kinds: unsupported input, invalid input and an
// exceeded limit. message() gives the text people see.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "application/raster/decode_resource.hpp"
#include "base/error/error_family.hpp"

namespace florn::application::images {

struct ImageDecodeErrorCases {
  // Input of a kind the system does not take.
  struct Unsupported {
    std::string reason;
    std::string message() const;
    bool operator==(const Unsupported&) const = default;
  };
  // Malformed, truncated or self-contradictory input.
  struct Invalid {
    std::string reason;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  // A fixed limit exceeded: `limit` is the largest allowed value, `actual`
  // the value met.
  struct Limit {
    DecodeResource resource;
    std::uint64_t limit;
    std::uint64_t actual;
    std::string message() const;
    bool operator==(const Limit&) const = default;
  };
  using Variant = std::variant<Unsupported, Invalid, Limit>;
};

class ImageDecodeError : public base::ErrorVariant<ImageDecodeErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;

  static ImageDecodeError unsupported(std::string reason) {
    return Unsupported{std::move(reason)};
  }
  // Holds exactly the given reason; adds no text of its own.
  static ImageDecodeError invalid(std::string reason) { return Invalid{std::move(reason)}; }
  static ImageDecodeError limit(DecodeResource resource, std::uint64_t limit,
                                std::uint64_t actual) {
    return Limit{resource, limit, actual};
  }

  // The held alternative, under the name this family's callers used first.
  const Variant& kind() const { return variant(); }
};

}  // namespace florn::application::images
