/*
 * Collects the problem records stored as prefixed JSON text in the import warnings of a document's
 * nodes. `import_notes` walks scenes, nodes and warnings, strips the prefix and lets
 * `problem_list_from_json` decode the rest.
 */
#include "renderer/import_notes/import_notes.hpp"

#include "base/json/text_reader.hpp"
#include "base/json/value.hpp"

namespace florn::renderer::import_notes {

std::expected<std::vector<ProblemRecord>, std::string> problem_list_from_json(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected(parsed.error().message());
  if (parsed->kind() != json::Value::Kind::Array) return std::unexpected("expected an array of problems");
  std::vector<ProblemRecord> out;
  for (const json::Value& element : parsed->as_array()) {
    // One bad element fails the whole list, and records already read are dropped. An empty array
    // is valid and gives an empty list.
    if (element.kind() != json::Value::Kind::Object) return std::unexpected("expected a problem object");
    const json::Value* path = element.find("path");
    const json::Value* message = element.find("message");
    // The null checks must come first, since a missing member has no kind to read. Other members
    // are ignored.
    if (path == nullptr || message == nullptr || path->kind() != json::Value::Kind::String ||
        message->kind() != json::Value::Kind::String) {
      return std::unexpected("a problem needs the string members path and message");
    }
    out.push_back(ProblemRecord{path->as_string(), message->as_string()});
  }
  return out;
}

std::vector<ProblemRecord> import_notes(const domain::Document& document) {
  std::vector<ProblemRecord> out;
  for (const domain::Scene& scene : document.scenes()) {
    for (const auto& entry : scene.nodes()) {
      for (const std::string& warning : entry.node->import_warnings) {
        if (!warning.starts_with(note_prefix)) continue;
        auto records = problem_list_from_json(std::string_view(warning).substr(note_prefix.size()));
        // A list with two good records and one bad one adds nothing here, while the remaining
        // warnings are still read.
        if (!records) continue;
        out.insert(out.end(), records->begin(), records->end());
      }
    }
  }
  return out;
}

}  // namespace florn::renderer::import_notes
