#include "mcp/nodes/node_refine.hpp"

namespace florn::mcp::nodes {

void refine(std::string_view /*tool*/, const json::Value& /*arguments*/, const json::Value& /*schema*/,
            params::Messages& /*messages*/) {}

}  // namespace florn::mcp::nodes
