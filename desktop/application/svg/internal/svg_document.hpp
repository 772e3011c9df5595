#pragma once
// Reading SVG bytes into element records: the size and UTF-8 checks, the XML
// reader, and the safety checks on every element, attribute, reference and
// instruction, in document order, so the first problem decides the refusal.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "application/svg/svg_error.hpp"
#include "base/error/error.hpp"

namespace florn::application::svg::internal {

inline constexpr std::size_t kMaxDocumentBytes = 4194304;
inline constexpr std::size_t kMaxElements = 10000;
inline constexpr std::size_t kMaxNesting = 64;

// One element as read: its name as written (prefix included), its children
// (indices into the document's element list) and its decoded attributes.
struct SvgElement {
  std::string name;
  std::vector<std::size_t> children;
  std::map<std::string, std::string, std::less<>> attributes;

  // The decoded value of the attribute of that exact name, or null.
  [[nodiscard]] const std::string* attribute(std::string_view name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? nullptr : &found->second;
  }
};

// The elements in start-tag order; the root is element 0.
struct SvgDocument {
  std::vector<SvgElement> elements;
};

[[nodiscard]] base::Result<SvgDocument, SvgError> read_svg_document(std::span<const std::uint8_t> bytes);

}  // namespace florn::application::svg::internal
