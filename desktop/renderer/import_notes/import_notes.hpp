#pragma once
// Import notes: the problem records an import of an outside-tool document
// left among a node's import warnings ("Tovrek document notes: " followed by
// a JSON array of {path, message}), listed over a whole document; and the
// created-node lookup over the events of an applied edit.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"

namespace florn::renderer::import_notes {

inline constexpr std::string_view note_prefix = "Tovrek document notes: ";

struct ProblemRecord {
  std::string path;
  std::string message;

  friend bool operator==(const ProblemRecord&, const ProblemRecord&) = default;
};

// A JSON array of objects with string members "path" and "message"; any
// other input is an error (its text says what was wrong).
[[nodiscard]] std::expected<std::vector<ProblemRecord>, std::string> problem_list_from_json(std::string_view text);

// Every import-note record of the document: scenes in order, nodes in
// container order, warnings in order, records in array order. Warnings that
// lack the prefix (exact letter case) or whose rest does not decode are
// skipped.
[[nodiscard]] std::vector<ProblemRecord> import_notes(const domain::Document& document);

// The node of the first node-created event, reading no further; none when
// no event reports a created node. `created` gives an event's created node.
template <typename Events, typename Created>
[[nodiscard]] std::optional<domain::NodeId> first_created_node(const Events& events, Created&& created) {
  for (const auto& event : events) {
    if (std::optional<domain::NodeId> node = created(event)) return node;
  }
  return std::nullopt;
}

}  // namespace florn::renderer::import_notes
