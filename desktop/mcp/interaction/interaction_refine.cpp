#include "mcp/interaction/interaction_refine.hpp"

namespace florn::mcp::interaction {

void refine(std::string_view /*tool*/, const json::Value& /*arguments*/, params::Messages& /*messages*/) {}

}  // namespace florn::mcp::interaction
