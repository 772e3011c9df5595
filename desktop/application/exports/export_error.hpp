#pragma once
// ExportError: the refusals of an export. Encode says why an encoder or
// renderer failed; InvalidDimensions and PixelLength refuse an image whose
// size or pixel buffer cannot be exported. The export store's path and
// artifact refusals join this family as their own alternatives.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::application::exports {

struct ExportErrorCases {
  struct Encode {
    std::string detail;
    std::string message() const;
    bool operator==(const Encode&) const = default;
  };
  // An edge outside 1..=limit.
  struct InvalidDimensions {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t limit = 0;
    std::string message() const;
    bool operator==(const InvalidDimensions&) const = default;
  };
  // A pixel buffer whose length is not width × height × 4.
  struct PixelLength {
    std::uint64_t actual = 0;
    std::uint64_t expected = 0;
    std::string message() const;
    bool operator==(const PixelLength&) const = default;
  };
  using Variant = std::variant<Encode, InvalidDimensions, PixelLength>;
};

class ExportError : public base::ErrorVariant<ExportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;

  static ExportError encode(std::string detail) { return Encode{std::move(detail)}; }
};

}  // namespace florn::application::exports
