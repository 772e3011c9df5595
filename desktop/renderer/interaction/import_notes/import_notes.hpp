#pragma once
// Import notes: the problem records an import of an outside-tool document
// left among a node's import warnings ("Tovrek document notes: " followed by
// a JSON array of {path, message}), listed over a whole document; and the
// created-node lookup over the events of an applied edit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/document/document.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/json/control_lists.hpp"

namespace florn::renderer::import_notes {

// The import note and its problem records are the control protocol's.
inline constexpr std::string_view note_prefix = protocol::kImportNotePrefix;
using ProblemRecord = protocol::Diagnostic;
using protocol::problem_list_from_json;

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
