#pragma once
// `node_json`: the one JSON form in which every tool reports a node: what it
// stores (box, paints, text, flags), what it draws after styles and
// overrides ("resolvedAppearance") and where layout put it ("resolvedX" …).

#include "base/json/value.hpp"
#include "protocol/codec/node_record.hpp"

namespace florn::mcp::readback {

// 44 members always, plus "masked_by", "noteKind", "scrollBehaviour" and
// "scrollPosition" when there is something to say. Cannot fail.
json::Value node_json(const protocol::NodeView& node);

}  // namespace florn::mcp::readback
