// MCP against the real editor: the SDK client's tool table through
// `Florn mcp`, and the session call path carrying a document's edits over
// the control port to a saved package.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <cstdio>
#include <thread>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/session/call.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;

class McpEndToEnd : public LiveEditor {
 protected:
  mcp::ToolOutcome call(mcp::McpServer& server, const std::string& tool, const std::string& arguments) {
    // One context for the whole test: the server's connection outlives each call.
    asio::io_context& io = io_;
    io.restart();
    std::optional<mcp::ToolOutcome> out;
    auto parsed = json::parse(arguments);
    EXPECT_TRUE(parsed.has_value()) << arguments;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> { out.emplace(co_await mcp::session::call(server, tool, std::move(*parsed))); },
        asio::detached);
    io.run();
    return std::move(*out);
  }

  // Calls until the editor stops refusing (it serves requests once its
  // window has grown into the editor), at most for the patience.
  mcp::ToolOutcome call_until_served(mcp::McpServer& server, const std::string& tool, const std::string& arguments) {
    const auto deadline = Clock::now() + kPatience;
    mcp::ToolOutcome out = call(server, tool, arguments);
    while (!out && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      out = call(server, tool, arguments);
    }
    return out;
  }

  asio::io_context io_;

  mcp::McpServer server() const {
    return mcp::McpServer(mcp::control::ControlConfig{port(), std::chrono::milliseconds(30000),
                                                      (folder_ / "control.token").string()});
  }
};

TEST_F(McpEndToEnd, TheSdkClientRunsTheToolTableAgainstTheEditor) {
  auto editor = launch("table");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  const ScriptRun run = run_client_script("tool_table.mjs");
  if (run.status == -1 && run.err.find("npm ci") != std::string::npos) GTEST_SKIP() << run.err;
  EXPECT_EQ(run.status, 0) << run.out << run.err << editor->output();
  EXPECT_NE(run.out.find("ok argument check"), std::string::npos) << run.out;
  // Rows still waiting for their tool's call path are listed, not hidden.
  std::fputs(run.out.c_str(), stdout);
}

TEST_F(McpEndToEnd, SessionCallsCarryADocumentToTheSavedPackage) {
  auto editor = launch("session");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  mcp::McpServer tools = server();

  const auto created = call_until_served(tools, "new_project", R"({"discard":true,"name":"Plan"})");
  ASSERT_TRUE(created.has_value()) << created.error() << editor->output();
  const auto scene = call(tools, "create_scene", R"({"name":"Second"})");
  ASSERT_TRUE(scene.has_value()) << scene.error();
  const auto frame = call(tools, "create_frame", R"({"x":10.0,"y":20.0,"width":100.0,"height":50.0,"name":"Card"})");
  ASSERT_TRUE(frame.has_value()) << frame.error();
  // The editor answers a creation with the nodes it made.
  ASSERT_NE(frame->find("nodes"), nullptr) << json::to_text(*frame);
  const std::string handle = frame->find("nodes")->as_array().at(0).as_string();
  const auto filled = call(tools, "set_node_fill",
                           fmt::format(R"({{"node":"{}","colors":[{{"red":1.0,"green":0.0,"blue":0.0,"alpha":1.0}}]}})", handle));
  ASSERT_TRUE(filled.has_value()) << filled.error();
  const auto spare = call(tools, "create_frame", R"({"x":0.0,"y":0.0,"width":5.0,"height":5.0,"name":"Spare"})");
  ASSERT_TRUE(spare.has_value()) << spare.error();
  const auto batch = call(tools, "apply_edits",
                          fmt::format(R"({{"edits":[{{"kind":"moveNode","node":"{0}","x":40.0,"y":60.0}},)"
                                      R"({{"kind":"setNodeName","node":"{0}","name":"Moved"}}]}})",
                                      handle));
  ASSERT_TRUE(batch.has_value()) << batch.error();
  const std::string spare_handle = spare->find("nodes")->as_array().at(0).as_string();
  const auto deleted = call(tools, "delete_node", fmt::format(R"({{"node":"{}"}})", spare_handle));
  ASSERT_TRUE(deleted.has_value()) << deleted.error();
  EXPECT_EQ(deleted->find("message")->as_string(), "Deleted " + spare_handle + ".");
  const auto saved = call(tools, "save_project", R"({"overwrite":true,"root":"1","path":"plan.florn"})");
  ASSERT_TRUE(saved.has_value()) << saved.error();

  // The nodes as the editor reports them.
  asio::io_context& io = io_;
  io.restart();
  std::optional<mcp::ToolOutcome> nodes;
  asio::co_spawn(
      io,
      [&]() -> asio::awaitable<void> {
        auto guard = co_await tools.link_state()->lock.lock();
        auto answer = co_await tools.link_state()->client.observe(
            protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Nodes{}}});
        if (!answer) {
          nodes.emplace(std::unexpected(answer.error()));
          co_return;
        }
        nodes.emplace(mcp::read_reply(std::move(answer->reply), answer->version));
      },
      asio::detached);
  io.run();
  ASSERT_TRUE(nodes && nodes->has_value()) << (nodes ? nodes->error() : "no answer");
  bool moved = false;
  for (const auto& node : (*nodes)->find("nodes")->as_array()) {
    moved |= node.find("name")->as_string() == "Moved" && node.find("x")->as_double() == 40.0 &&
             node.find("y")->as_double() == 60.0;
    EXPECT_NE(node.find("name")->as_string(), "Spare");
  }
  EXPECT_TRUE(moved) << json::to_text(**nodes);

  auto reopened = store()->open(at("plan.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(has_node_named(reopened->document, "Moved"));
  EXPECT_FALSE(has_node_named(reopened->document, "Spare"));
  EXPECT_EQ(reopened->document.scenes().size(), 2U);
}

}  // namespace
}  // namespace FLORN_UNIT
