#pragma once
// PdfError: why a PDF export was refused. The exporter's own refusals carry
// their fixed text; texts from the resources port (shaping, images, effect
// rasters), from scene edits and from the font tools are passed on as they
// came. Either way the export leaves nothing behind.

#include <string>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::application::pdf {

struct PdfErrorCases {
  // One of the exporter's own texts ("missing PDF node", ...).
  struct Refused {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const Refused&) const = default;
  };
  // A text from a collaborator, unchanged.
  struct Passed {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const Passed&) const = default;
  };
  using Variant = std::variant<Refused, Passed>;
};

class PdfError : public base::ErrorVariant<PdfErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::pdf
