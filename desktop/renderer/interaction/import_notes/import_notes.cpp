/*
 * Collects the problem records held in the JSON after a prefixed import warning, skipping what
 * does not decode.
 */
#include "renderer/interaction/import_notes/import_notes.hpp"

namespace florn::renderer::import_notes {

std::vector<ProblemRecord> import_notes(const domain::Document& document) {
  std::vector<ProblemRecord> out;
  for (const domain::Scene& scene : document.scenes()) {
    for (const auto& entry : scene.nodes()) {
      for (const std::string& warning : entry.node->import_warnings) {
        if (!warning.starts_with(note_prefix)) continue;
        // `substr` cannot throw: the warning is at least as long as the prefix, and a bare prefix
        // leaves an empty view.
        auto records = problem_list_from_json(std::string_view(warning).substr(note_prefix.size()));
        if (!records) continue;
        out.insert(out.end(), records->begin(), records->end());
      }
    }
  }
  return out;
}

}  // namespace florn::renderer::import_notes
