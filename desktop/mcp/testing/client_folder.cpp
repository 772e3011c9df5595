/*
 * Tells where the Node.js peers live, a path fixed at build time, and looks in its node_modules
 * for the packages they need.
 */
#include "mcp/testing/client_folder.hpp"

#include <filesystem>

#include "base/text/format.hpp"

namespace florn::mcp::testing {

const char* client_folder() { return FLORN_MCP_CLIENT_DIR; }

std::string client_packages_missing() {
  namespace fs = std::filesystem;
  const fs::path modules = fs::path(client_folder()) / "node_modules";
  // The SDK client and ajv: the packages the tests' scripts import.
  for (const char* package : {"@modelcontextprotocol", "ajv"}) {
    // Existence is the whole test, with no version compared. The first missing package ends the
    // search.
    if (!fs::exists(modules / package)) {
      return fmt::format(
          "the MCP SDK client's packages are not installed ({} is missing): install them with "
          "`(cd desktop/mcp/testing/client && npm ci --ignore-scripts --no-audit --no-fund)` "
          "or run scripts/test",
          (modules / package).string());
    }
  }
  return {};
}

}  // namespace florn::mcp::testing
