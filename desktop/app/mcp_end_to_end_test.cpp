// MCP against the real editor: the SDK client's tool table through
// `Florn mcp`, and the session call path carrying a document's edits over
// the control port to a saved package.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <png.h>

#include "app/testing/live_editor.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "domain/scene/note.hpp"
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

// "review.florn": the scene "Review" with one open comment by "person",
// the package the tool table opens and comments on.
domain::Document review_document() {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Review", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Note note;
  note.number = 1;
  note.thread.push_back(domain::CommentMessage{"person", "09:00 UTC", "Bigger?", {}, std::nullopt});
  domain::Node comment;
  comment.id = domain::NodeId::fresh();
  comment.name = "Comment";
  comment.data = domain::NodeData{std::move(note)};
  EXPECT_TRUE(scene.insert(scene.root(), std::move(comment), std::numeric_limits<std::uint64_t>::max()).has_value());
  document.add_scene(std::move(scene));
  return document;
}

const domain::Node* node_named(const domain::Document& document, const std::string& name) {
  for (const auto& scene : document.scenes()) {
    for (const auto& id : scene.subtree(scene.root())) {
      if (scene.node(id)->name == name) return scene.node(id);
    }
  }
  return nullptr;
}

// Width and height of a PNG file as libpng reads it whole; nothing when it
// does not decode.
std::optional<std::pair<std::uint32_t, std::uint32_t>> decoded_png_size(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return std::nullopt;
  return std::pair{image.width, image.height};
}

TEST_F(McpEndToEnd, TheSdkClientRunsTheToolTableAgainstTheEditor) {
  ASSERT_TRUE(store()->save(at("review.florn"), review_document(), nullptr));
  application::raster::testing::PngSpec picture;
  picture.width = 4;
  picture.height = 3;
  picture.samples.assign(4 * 3 * 4, 0x80);
  const auto png = application::raster::testing::write_png(picture);
  std::FILE* file = std::fopen((root() / "picture.png").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(png.data(), 1, png.size(), file), png.size());
  std::fclose(file);

  auto editor = launch("table");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  const ScriptRun run = run_client_script("tool_table.mjs");
  if (run.status == -1 && run.err.find("npm ci") != std::string::npos) GTEST_SKIP() << run.err;
  EXPECT_EQ(run.status, 0) << run.out << run.err << editor->output();
  EXPECT_NE(run.out.find("ok argument check"), std::string::npos) << run.out;
  // Rows still waiting for their tool's call path are listed, not hidden.
  std::fputs(run.out.c_str(), stdout);

  // export_png wrote a picture of the asked size.
  const auto exported = decoded_png_size(slurp(root() / "out.png"));
  ASSERT_TRUE(exported.has_value());
  EXPECT_EQ(*exported, (std::pair<std::uint32_t, std::uint32_t>{64, 64}));

  // The package save_project wrote holds the scenes, the edited nodes and
  // the comment thread with the client's reply.
  auto saved = store()->open(at("plan.florn"));
  ASSERT_TRUE(saved) << saved.error().message();
  const domain::Document& document = saved->document;
  ASSERT_EQ(document.scenes().size(), 2U);
  EXPECT_EQ(document.scenes().at(0).name(), "Review");
  EXPECT_EQ(document.scenes().at(1).name(), "Detail");
  for (const char* name : {"Moved", "Hi", "Union", "Inner", "Image"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(node_named(document, name), nullptr);
  }
  const domain::Node* comment = node_named(document, "Comment");
  ASSERT_NE(comment, nullptr);
  const auto& note = std::get<domain::Note>(comment->data.kind);
  EXPECT_EQ(note.state, domain::CommentState::Resolved);
  ASSERT_EQ(note.thread.size(), 2U);
  EXPECT_EQ(note.thread.at(0).author, "person");
  EXPECT_EQ(note.thread.at(1).author, "florn-tool-table");
  EXPECT_EQ(note.thread.at(1).text, "Done");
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
