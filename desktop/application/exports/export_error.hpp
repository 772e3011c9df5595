#pragma once
// ExportError: the refusals of an export. Raster encoding refuses with
// Encode, whose detail says why; the export store's path and artifact
// refusals join this family as their own alternatives.

#include <string>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::application::exports {

struct ExportErrorCases {
  struct Encode {
    std::string detail;
    std::string message() const;
    bool operator==(const Encode&) const = default;
  };
  using Variant = std::variant<Encode>;
};

class ExportError : public base::ErrorVariant<ExportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::exports
