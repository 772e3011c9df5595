#pragma once
// Running the importer in tests: the outcome as a refusal text or the
// import, and finding the nodes it made by their outside id.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/format.hpp"
#include "infrastructure/zqv/import_zqv.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"

namespace florn::infrastructure::zqv::testing {

struct Outcome {
  std::optional<application::zqv::ZqvImport> imported;
  std::string refusal;

  // Every warning as "path: message", in order.
  [[nodiscard]] std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    if (imported) {
      for (const auto& warning : imported->warnings) out.push_back(fmt::format("{}: {}", warning.path, warning.message));
    }
    return out;
  }
  [[nodiscard]] const domain::Scene& page() const { return imported->document.scenes().front(); }
  [[nodiscard]] const domain::Scene* scene_named(std::string_view name) const {
    for (const auto& scene : imported->document.scenes()) {
      if (scene.name() == name) return &scene;
    }
    return nullptr;
  }
};

inline Outcome run_import(std::string_view text, TestAssets& assets) {
  auto result = import_zqv(text, assets);
  if (!result) return Outcome{std::nullopt, result.error().message()};
  return Outcome{std::move(*result), {}};
}

// A document of version 2.21 with these top-level objects (JSON array
// contents) and further top-level members.
inline std::string document_text(std::string_view children, std::string_view more = "") {
  return fmt::format(R"({{"version": "2.21", "children": [{}]{}{}}})", children, more.empty() ? "" : ", ", more);
}

// The node made from the outside object `id`, in `scene`.
inline const domain::Node* node_from(const domain::Scene& scene, std::string_view id) {
  for (const domain::NodeId& node_id : scene.subtree(scene.root())) {
    const domain::Node* node = scene.node(node_id);
    if (const auto source = node->source.find("zqv"); source != node->source.end() && source->second == id) {
      return node;
    }
  }
  return nullptr;
}

}  // namespace florn::infrastructure::zqv::testing
