#pragma once
// `write_node`: the one JSON form in which every tool reports a node: what
// it stores (box, paints, text, flags), what it draws after styles and
// overrides ("resolvedAppearance") and where layout put it ("resolvedX" …).
// `node_json` is the same form as a value.

#include "base/json/value.hpp"
#include "mcp/readback/json_out.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::readback {

// 44 members always, plus "masked_by", "noteKind", "scrollBehaviour" and
// "scrollPosition" when there is something to say; with `version`, its
// stamp as one more member, "version". Cannot fail.
void write_node(JsonOut& out, const protocol::NodeView& node, const protocol::ProjectVersion* version = nullptr);
json::Value node_json(const protocol::NodeView& node);

}  // namespace florn::mcp::readback
