#pragma once
// Where the build put the program the process tests run, and the Node.js
// peers' folder. The paths name the checkout, so only this source's compile
// command carries them: every other test source compiles the same in any
// checkout and a clone in another folder finds it in the compiler cache.

namespace florn::app::testing {

// The built `Florn` executable.
const char* florn_executable();
// The test program that runs the whole editor against a loopback provider.
const char* loopback_editor_executable();
// The MCP tests' Node.js peers (installed there by `npm ci`).
const char* mcp_client_folder();

}  // namespace florn::app::testing
