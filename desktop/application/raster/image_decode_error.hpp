#pragma once
// ImageDecodeError: every refusal of raster intake, from identification to
// the worker's answer. Three kinds: unsupported input, invalid input and an
// exceeded limit. message() gives the text people see.

#include <cstdint>
#include <string>
#include <variant>

#include "application/raster/decode_resource.hpp"
#include "base/error/error.hpp"

namespace florn::application::images {

class ImageDecodeError {
 public:
  // Input of a kind the system does not take.
  struct Unsupported {
    std::string reason;
    bool operator==(const Unsupported&) const = default;
  };
  // Malformed, truncated or self-contradictory input.
  struct Invalid {
    std::string reason;
    bool operator==(const Invalid&) const = default;
  };
  // A fixed limit exceeded: `limit` is the largest allowed value, `actual`
  // the value met.
  struct Limit {
    DecodeResource resource;
    std::uint64_t limit;
    std::uint64_t actual;
    bool operator==(const Limit&) const = default;
  };
  using Kind = std::variant<Unsupported, Invalid, Limit>;

  ImageDecodeError(Kind kind) : kind_(std::move(kind)) {}  // NOLINT: implicit by design

  static ImageDecodeError unsupported(std::string reason) {
    return ImageDecodeError(Unsupported{std::move(reason)});
  }
  // Holds exactly the given reason; adds no text of its own.
  static ImageDecodeError invalid(std::string reason) {
    return ImageDecodeError(Invalid{std::move(reason)});
  }
  static ImageDecodeError limit(DecodeResource resource, std::uint64_t limit,
                                std::uint64_t actual) {
    return ImageDecodeError(Limit{resource, limit, actual});
  }

  const Kind& kind() const { return kind_; }
  std::string message() const;

  bool operator==(const ImageDecodeError&) const = default;

 private:
  Kind kind_;
};

}  // namespace florn::application::images
