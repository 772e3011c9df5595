#pragma once
// The tool manifest: the words and hints clients read about each tool (an
// optional title, the description, the four annotation hints), one JSON
// array embedded at build time from tool_manifest.json. `McpServer::tools`
// parses it at every use and joins it with the registry by name.

#include <string_view>

namespace florn::mcp {

// The embedded manifest text.
std::string_view tool_manifest_text();

}  // namespace florn::mcp
