#pragma once
// `mirrored_comments`: the comment replies that control clients wrote into
// the document's comment threads, as the agent panel shows them. The window
// replaces its mirrored items with these on every refresh.

#include <vector>

#include "domain/document/document.hpp"
#include "editor/panels/agent_shared_state.hpp"

namespace florn::renderer::window {

// One item for every comment message whose turn begins "mcp-comment-":
// scenes in document order, notes in node order, messages in thread order.
// The prompt is the nearest earlier message by "person", else "Comment #"
// and the note's number; the context the target node's name, when it exists.
[[nodiscard]] std::vector<MirroredComment> mirrored_comments(const domain::Document& document);

}  // namespace florn::renderer::window
