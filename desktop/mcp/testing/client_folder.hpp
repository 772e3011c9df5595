#pragma once
// The MCP tests' Node.js peers (testing/client): the SDK client, its scripts
// and ajv, installed into the folder's node_modules from the committed
// lockfile. The path names the checkout, so only client_folder.cpp carries
// it.

#include <string>

namespace florn::mcp::testing {

// The folder of the Node.js peers.
[[nodiscard]] const char* client_folder();

// Empty when the peers' packages are installed; otherwise why the peers
// cannot run and the command that installs them, for a test to skip or fail
// with.
[[nodiscard]] std::string client_packages_missing();

}  // namespace florn::mcp::testing
