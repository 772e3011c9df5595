#pragma once
// `SvgError`: the SVG importer's refusal, one text saying why.

#include <string>

namespace florn::application::svg {

struct SvgError {
  std::string text;

  std::string message() const;
  bool operator==(const SvgError&) const = default;
};

}  // namespace florn::application::svg
