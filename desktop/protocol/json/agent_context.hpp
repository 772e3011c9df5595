#pragma once
// `ResolvedAgentContext`: what an agent prompt's context still names, as
// the "agentprompt" reply carries it after "resolved=": whether the
// prompt's scene exists and is open, its nodes (vanished or not) and its
// notes. Written compact in record order; read from objects or arrays.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error/error.hpp"
#include "base/json/error.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/note.hpp"

namespace florn::protocol {

struct ResolvedAgentNode {
  domain::NodeId handle{};
  // Left out when none; a missing member or null reads as none.
  std::optional<std::string> name{};
  bool vanished = false;
  bool operator==(const ResolvedAgentNode&) const = default;
};

// "comment", "prompt" or "context": the note kinds of the document.
using ContextNoteKind = domain::NoteKind;

struct AgentContextNote {
  domain::NodeId frame{};
  domain::NodeId handle{};
  ContextNoteKind kind = ContextNoteKind::Comment;
  std::string text{};
  bool operator==(const AgentContextNote&) const = default;
};

struct ResolvedAgentContext {
  bool scene_exists = false;
  bool scene_open = false;
  std::vector<ResolvedAgentNode> nodes{};
  std::vector<AgentContextNote> notes{};
  bool operator==(const ResolvedAgentContext&) const = default;
};

std::string agent_context_to_json(const ResolvedAgentContext& context);
// Every member required; unknown members skipped.
[[nodiscard]] base::Result<ResolvedAgentContext, json::Error> agent_context_from_json(std::string_view text);

}  // namespace florn::protocol
