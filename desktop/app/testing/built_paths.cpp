#include "app/testing/built_paths.hpp"

namespace florn::app::testing {

const char* florn_executable() { return FLORN_EXECUTABLE; }

const char* loopback_editor_executable() { return FLORN_LOOPBACK_EDITOR; }

const char* mcp_client_folder() { return FLORN_MCP_CLIENT_DIR; }

}  // namespace florn::app::testing
