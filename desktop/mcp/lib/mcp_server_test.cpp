#include "mcp/lib/mcp_server.hpp"

#include <gtest/gtest.h>

namespace florn::mcp {
namespace FLORN_UNIT {

TEST(McpServer, AnInProcessServerCarriesTheFixedSettingsAndItsLink) {
  const auto link = std::make_shared<control::EditorLink>();
  const auto server = McpServer::with_link(link);
  const auto& client = server.link_state()->client;
  EXPECT_EQ(client.config().port, 0);
  EXPECT_EQ(client.config().timeout.count(), 15000);
  EXPECT_EQ(client.config().token_file, "");
  EXPECT_EQ(client.link(), link);
  EXPECT_FALSE(client.version().has_value());
  EXPECT_FALSE(client.connected());
  EXPECT_FALSE(server.session_state()->client.has_value());
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
