// The `Florn` executable's entry: "mcp" as the first argument serves MCP on
// the standard streams (no configuration, no logger); anything else runs
// the editor.

#include <csignal>
#include <cstdio>
#include <string_view>

#include "app/editor_entry.hpp"
#include "base/text/format.hpp"
#include "mcp/lib/mcp_server.hpp"

int main(int argc, char** argv) {
  // A closed pipe becomes a failed write, never a signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc >= 2 && std::string_view(argv[1]) == "mcp") {
    auto served = florn::mcp::run_stdio();
    if (!served) {
      fmt::print(stderr, "florn mcp: {}\n", served.error());
      std::fflush(stderr);
      return 1;
    }
    return 0;
  }
  florn::app::run_editor();
}
