/*
 * Builds the text shown for a refused SVG. Each error case words its own phrase and passes it
 * through `refused`, which puts the common prefix in front. `reason` goes the other way and cuts
 * that prefix off the finished message, so the two must agree on its length.
 */
#include "application/svg/svg_error.hpp"

#include <utility>

#include "base/text/format.hpp"

namespace florn::application::svg {

// The views point at string literals, so they stay valid for the whole run of the program.
std::string_view refusal_text(SvgRefusal refusal) {
  switch (refusal) {
    case SvgRefusal::DocumentSizeLimit: return "document size limit";
    case SvgRefusal::ElementCountLimit: return "element count limit";
    case SvgRefusal::NestingDepthLimit: return "nesting depth limit";
    case SvgRefusal::ExternalReference: return "external reference";
    case SvgRefusal::Script: return "script";
    case SvgRefusal::MultipleDocumentRoots: return "multiple document roots";
    case SvgRefusal::UnbalancedXml: return "unbalanced XML";
    case SvgRefusal::ProcessingInstruction: return "processing instruction";
    case SvgRefusal::EntityDeclarations: return "entity declarations";
    case SvgRefusal::EntityReference: return "entity reference";
    case SvgRefusal::UnclosedXmlElement: return "unclosed XML element";
    case SvgRefusal::MissingSvgRoot: return "missing svg root";
    case SvgRefusal::ExpectedSvgRoot: return "expected svg root";
    case SvgRefusal::InvalidFillRule: return "invalid fill-rule";
    case SvgRefusal::NegativeStrokeWidth: return "negative stroke-width";
    case SvgRefusal::InvalidStrokeLinecap: return "invalid stroke-linecap";
    case SvgRefusal::InvalidStrokeLinejoin: return "invalid stroke-linejoin";
    case SvgRefusal::CoordinateLimit: return "coordinate limit";
    case SvgRefusal::TransformCoordinateLimit: return "transform coordinate limit";
    case SvgRefusal::PathSegmentCountLimit: return "path segment count limit";
    case SvgRefusal::PathMissingMoveto: return "path missing moveto";
    case SvgRefusal::InvalidPoints: return "invalid points";
    case SvgRefusal::NegativeRectSize: return "negative rect size";
    case SvgRefusal::NegativeRectRadius: return "negative rect radius";
    case SvgRefusal::NegativeEllipseRadius: return "negative ellipse radius";
    case SvgRefusal::InvalidViewBox: return "invalid viewBox";
    case SvgRefusal::InvalidViewport: return "invalid viewport";
  }
  // There is no default case, so a new enumerator needs its own line above; a value that matches
  // none would reach this point, which is undefined behaviour.
  std::unreachable();
}

namespace {
// The prefix is written out again in `SvgError::reason`; change both together.
std::string refused(std::string_view reason) { return fmt::format("SVG refused: {}", reason); }
}  // namespace

std::string SvgErrorCases::Refused::message() const { return refused(refusal_text(refusal)); }
// Two prefixes end up in the message: a detail of "bad name" reads "SVG refused: invalid SVG: bad
// name", and `reason` keeps the "invalid SVG: " part.
std::string SvgErrorCases::Invalid::message() const { return refused(fmt::format("invalid SVG: {}", detail)); }
std::string SvgErrorCases::UnsupportedElement::message() const {
  return refused(fmt::format("unsupported element {}", name));
}
std::string SvgErrorCases::UnsupportedColour::message() const {
  return refused(fmt::format("unsupported solid colour: {}", value));
}
std::string SvgErrorCases::UnsupportedLengthUnit::message() const {
  return refused(fmt::format("unsupported length unit: {}", value));
}

std::string SvgError::reason() const {
  static constexpr std::string_view kPrefix = "SVG refused: ";
  // The prefix is 13 characters long, so "SVG refused: script" gives "script". `substr` throws
  // when the message is shorter than that, so every case's `message` has to go through `refused`.
  return message().substr(kPrefix.size());
}

}  // namespace florn::application::svg
