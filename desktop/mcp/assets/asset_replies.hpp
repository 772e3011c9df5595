#pragma once
// The results the asset tools shape from the editor's replies themselves:
// an icon page, a path's geometry, the theme catalogue (with an exported
// package), a scene's instances, an HTML export and an asset's readiness.
// The kind of reply alone chooses the shape; every other reply is the
// general reply reader's. Members print in byte order of their names.

#include <functional>
#include <optional>

#include "base/json/value.hpp"
#include "protocol/codec/node_record.hpp"
#include "protocol/codec/reply.hpp"

namespace florn::mcp::assets {

// Writes a path node's read-back.
using NodeWriter = std::function<json::Value(const protocol::NodeView&)>;

// The result object of `reply` without its "version", or nothing for a
// reply these shapes do not cover (a "state" reply without a path or a
// theme catalogue included). A path event wins over a theme catalogue.
std::optional<json::Value> shaped_reply(const protocol::Reply& reply, const NodeWriter& node_json);

}  // namespace florn::mcp::assets
