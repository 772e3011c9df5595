#pragma once
// `HtmlError`: why an HTML export stopped. Every text begins "HTML ";
// approximations are warnings, never errors.

#include <string>
#include <variant>

#include "base/error/error_family.hpp"

namespace florn::application::html {

struct HtmlErrorCases {
  // The whole message, already worded ("HTML frame not found", ...).
  struct Failed {
    std::string text;
    std::string message() const { return text; }
    bool operator==(const Failed&) const = default;
  };
  using Variant = std::variant<Failed>;
};

class HtmlError : public base::ErrorVariant<HtmlErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

}  // namespace florn::application::html
