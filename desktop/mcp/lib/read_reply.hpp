#pragma once
// `read_reply`: the editor's answer to a reading request as the JSON value a
// tool returns: comment threads, nodes, the editor state, scenes, styles,
// batch results, capabilities, diagnostics, exports, the project, roots,
// interactions and prototype settings, each stamped with the version under
// "version". Replies a tool reads itself are refused here. Node and state
// answers come already written as text.

#include "mcp/lib/tool_result.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp {

// Pure. Any other reply kind fails with "Unexpected editor reply: {}" and
// the reply's one-line description; a state reply's refusals pass through.
ToolOutcome read_reply(protocol::Reply reply, const protocol::ProjectVersion& version);

}  // namespace florn::mcp
