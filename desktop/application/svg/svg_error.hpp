#pragma once
// `SvgError`: why an SVG document was refused. Every refusal shows as
// "SVG refused: {reason}"; `reason()` is the short phrase alone. Fixed
// phrases are one `SvgRefusal`; the rest carry the text they quote.

#include <string>
#include <string_view>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::application::svg {

enum class SvgRefusal {
  DocumentSizeLimit,
  ElementCountLimit,
  NestingDepthLimit,
  ExternalReference,
  Script,
  MultipleDocumentRoots,
  UnbalancedXml,
  ProcessingInstruction,
  EntityDeclarations,
  EntityReference,
  UnclosedXmlElement,
  MissingSvgRoot,
  ExpectedSvgRoot,
  InvalidFillRule,
  NegativeStrokeWidth,
  InvalidStrokeLinecap,
  InvalidStrokeLinejoin,
  CoordinateLimit,
  TransformCoordinateLimit,
  PathSegmentCountLimit,
  PathMissingMoveto,
  InvalidPoints,
  NegativeRectSize,
  NegativeRectRadius,
  NegativeEllipseRadius,
  InvalidViewBox,
  InvalidViewport,
};

[[nodiscard]] std::string_view refusal_text(SvgRefusal refusal);

struct SvgErrorCases {
  struct Refused {
    SvgRefusal refusal;
    std::string message() const;
    bool operator==(const Refused&) const = default;
  };
  // An XML, UTF-8 or attribute-syntax problem; `detail` is the reader's text.
  struct Invalid {
    std::string detail;
    std::string message() const;
    bool operator==(const Invalid&) const = default;
  };
  struct UnsupportedElement {
    std::string name;
    std::string message() const;
    bool operator==(const UnsupportedElement&) const = default;
  };
  struct UnsupportedColour {
    std::string value;
    std::string message() const;
    bool operator==(const UnsupportedColour&) const = default;
  };
  struct UnsupportedLengthUnit {
    std::string value;
    std::string message() const;
    bool operator==(const UnsupportedLengthUnit&) const = default;
  };
  using Variant = std::variant<Refused, Invalid, UnsupportedElement, UnsupportedColour, UnsupportedLengthUnit>;
};

class SvgError : public base::ErrorVariant<SvgErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
  // Implicit from a fixed phrase.
  SvgError(SvgRefusal refusal)  // NOLINT(google-explicit-constructor)
      : ErrorVariant(Refused{refusal}) {}

  // The short phrase without the "SVG refused: " prefix.
  [[nodiscard]] std::string reason() const;
};

}  // namespace florn::application::svg
