#include "mcp/assets/asset_refine.hpp"

namespace florn::mcp::assets {

void refine(std::string_view /*tool*/, const json::Value& /*arguments*/, params::Messages& /*messages*/) {}

}  // namespace florn::mcp::assets
