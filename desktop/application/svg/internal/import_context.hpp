#pragma once
// `SvgImportContext`: the state of one SVG import — the nodes made so far in
// creation order, the ignored features in the order first met, the element
// records, and the path item counter shared by every shape of the import.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "application/svg/internal/svg_document.hpp"
#include "domain/scene/node.hpp"

namespace florn::application::svg::internal {

inline constexpr std::size_t kMaxPathItems = 100000;

struct SvgImportContext {
  const SvgDocument& document;
  std::vector<domain::Node> nodes;
  std::vector<std::string> ignored;
  std::size_t path_items = 0;

  // Records an ignored feature once.
  void note_unsupported(std::string_view text) {
    if (std::find(ignored.begin(), ignored.end(), text) == ignored.end()) ignored.emplace_back(text);
  }
};

}  // namespace florn::application::svg::internal
