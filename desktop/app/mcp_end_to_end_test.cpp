// MCP against the real editor: the SDK client's tool table through
// `Florn mcp`, and the session call path carrying a document's edits over
// the control port to a saved package; a running prototype shown in the
// window and clicked where it is drawn, by a client and by a person, and
// scrolled by the wheel; a poster's component instances measured in the
// PNG a client exports.

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "app/testing/live_editor.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "domain/scene/note.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/bands/project_paths.hpp"
#include "infrastructure/zqv/testing/test_assets.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/read_reply.hpp"
#include "mcp/session/call.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "ui/roles.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;

// Defined beside the prototype tests.
struct Flow;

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

  // The files the table's import, library and theme rows read from the
  // approved root: an SVG, a PNG, a Tovrek document and a library package.
  void put_assets() const {
    const auto& png = infrastructure::zqv::testing::tiny_png();
    std::ofstream(root() / "photo.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    std::ofstream(root() / "logo.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">)"
           R"(<rect x="0" y="0" width="20" height="10" fill="#ff0000"/></svg>)";
    std::ofstream(root() / "design.zqv") << R"({"version": "2.21", "children": []})" "\n";
    domain::Document kit = domain::Document::untitled();
    kit.add_scene(domain::Scene::new_with_root("Kit", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    ASSERT_TRUE(store()->save(at("kit.florn"), kit, nullptr));
  }

  // One tools/call through the server's whole pipeline (argument checks,
  // decoder, handler), answered as the client reads it: the refusal flag
  // and the last text item.
  struct Answer {
    bool refused = true;
    std::string text;
    [[nodiscard]] json::Value value() const {
      auto parsed = json::parse(text);
      return parsed ? std::move(*parsed) : json::Value::null();
    }
  };
  Answer tool_call(mcp::McpServer& server, const std::string& tool, const std::string& arguments) {
    asio::io_context& io = io_;
    io.restart();
    Answer answer;
    auto parsed = json::parse(arguments);
    EXPECT_TRUE(parsed.has_value()) << arguments;
    asio::co_spawn(
        io,
        [&]() -> asio::awaitable<void> {
          auto result = co_await server.run_tool_call(tool, std::move(*parsed));
          if (!result) {
            answer.text = result.error().message;
            co_return;
          }
          const json::Value* error = result->find("isError");
          answer.refused = error != nullptr && error->as_bool();
          for (const auto& item : result->find("content")->as_array()) {
            if (item.find("type")->as_string() == "text") answer.text = item.find("text")->as_string();
          }
        },
        asio::detached);
    io.run();
    return answer;
  }
  Answer tool_call_until_served(mcp::McpServer& server, const std::string& tool, const std::string& arguments) {
    const auto deadline = Clock::now() + kPatience;
    Answer out = tool_call(server, tool, arguments);
    while (out.refused && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      out = tool_call(server, tool, arguments);
    }
    return out;
  }

  // Waits until a committed journal state holds `text`.
  [[nodiscard]] bool journalled(const std::string& text) const {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      std::error_code absent;
      for (const auto& entry : std::filesystem::directory_iterator(recovery(), absent)) {
        if (!entry.path().string().ends_with(".recovery.json")) continue;
        if (slurp(entry.path()).find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // A run that makes a project named `name` with a frame named `work`,
  // waits until the journal holds it, and is killed.
  void journal_and_kill(const std::string& tag, const std::string& name, const std::string& work) {
    auto editor = launch(tag);
    ASSERT_TRUE(wait_for_token()) << editor->output();
    mcp::McpServer tools = server();
    const Answer created =
        tool_call_until_served(tools, "new_project", fmt::format(R"({{"discard":true,"name":"{}"}})", name));
    ASSERT_FALSE(created.refused) << created.text << editor->output();
    // The editor takes edits once its window has grown out of the welcome
    // screen, a moment after the new project is served.
    const Answer frame = tool_call_until_served(
        tools, "create_frame", fmt::format(R"({{"x":0,"y":0,"width":40,"height":40,"name":"{}"}})", work));
    ASSERT_FALSE(frame.refused) << frame.text;
    ASSERT_TRUE(journalled(work)) << "the journal never held " << work << editor->output();
    editor->kill(SIGKILL);
    std::filesystem::remove(folder_ / "control.token");
  }

  // "Page" holding the frames `names`, bottom first, saved as `relative`.
  void save_page_with(const std::string& relative, std::initializer_list<std::string> names) const {
    domain::Document document = domain::Document::untitled();
    domain::Scene page =
        domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    for (const std::string& name : names) {
      domain::Node frame =
          renderer::scene_draw::new_node_owned_name(name, domain::NodeData{domain::Frame::with_size(200, 120)});
      ASSERT_TRUE(page.insert(page.root(), std::move(frame), std::numeric_limits<std::uint64_t>::max()).has_value());
    }
    document.add_scene(std::move(page));
    ASSERT_TRUE(store()->save(at(relative), document, nullptr));
  }

  // A run with `flow` saved as "flow.florn" and opened over the control
  // port; none (the test failed) when it did not get that far.
  std::unique_ptr<EditorProcess> launch_with(const Flow& flow, const std::string& tag) const;
  // Playback of `flow` from its first screen, started over the control
  // port as a client does; whether it started.
  [[nodiscard]] static bool start_playback(Control& control, const Flow& flow);

  // Waits, as a person watching the screen does, until the window shows
  // what `shown` accepts (a minute at most); the last look.
  shell::testing::Screenshot look_until(std::uint64_t window,
                                        const std::function<bool(const shell::testing::Screenshot&)>& shown) const {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::optional<shell::testing::Screenshot> last;
    while (Clock::now() < deadline) {
      if (auto shot = screenshot(window)) {
        last = std::move(*shot);
        if (shown(*last)) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return last.value_or(shell::testing::Screenshot{});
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

// The pixels of a PNG file as libpng reads it whole, RGB row by row; an
// empty picture when it does not decode.
struct Picture {
  std::uint32_t width = 0;
  std::vector<std::array<std::uint8_t, 3>> rgb;
  float scale = 1.0F;  // window pixels a picture pixel
};
Picture decoded_png(const std::string& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) return {};
  Picture picture{image.width, {}, 1.0F};
  for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) picture.rgb.push_back({pixels[i], pixels[i + 1], pixels[i + 2]});
  return picture;
}

// A flow of two 300 x 400 screens side by side: "Start" (green) with the
// orange button "Go" in its middle, whose click navigates to "Next"
// (purple).
constexpr std::array<std::uint8_t, 3> kStart{40, 160, 80};
constexpr std::array<std::uint8_t, 3> kGo{230, 120, 20};
constexpr std::array<std::uint8_t, 3> kNext{120, 40, 200};
struct Flow {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
  domain::NodeId start;
};
Flow prototype_flow() {
  const auto screen = [](const std::string& name, float x, float y, float w, float h, std::array<std::uint8_t, 3> c) {
    domain::Frame frame = domain::Frame::with_size(w, h);
    frame.fill = domain::Paint::one(domain::Rgba{c[0] / 255.0F, c[1] / 255.0F, c[2] / 255.0F, 1.0F});
    domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{frame});
    node.transform.translation = base::Vec3{x, y, 0.0F};
    return node;
  };
  Flow flow;
  domain::Scene scene = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  const domain::Node start = screen("Start", 0, 0, 300, 400, kStart);
  const domain::Node next = screen("Next", 400, 0, 300, 400, kNext);
  domain::Node go = screen("Go", 90, 170, 120, 60, kGo);
  go.interactions.push_back(domain::Interaction{
      domain::Trigger{domain::Trigger::Click{}},
      domain::Action{domain::Action::Navigate{domain::InteractionTarget{domain::InteractionTarget::Artboard{next.id}}}},
      domain::Transition{0, domain::Easing::Linear, domain::TransitionKind::Instant, domain::TransitionDirection::Left}});
  constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  flow.start = start.id;
  EXPECT_TRUE(scene.insert(scene.root(), start, kEnd).has_value());
  EXPECT_TRUE(scene.insert(scene.root(), next, kEnd).has_value());
  EXPECT_TRUE(scene.insert(flow.start, go, kEnd).has_value());
  flow.scene = flow.document.add_scene(std::move(scene));
  return flow;
}

std::unique_ptr<EditorProcess> McpEndToEnd::launch_with(const Flow& flow, const std::string& tag) const {
  if (!store()->save(at("flow.florn"), flow.document, nullptr)) {
    ADD_FAILURE() << "flow.florn was not saved";
    return nullptr;
  }
  auto editor = launch(tag);
  if (!editor->wait_for_log("control surface open")) {
    ADD_FAILURE() << editor->output();
    return nullptr;
  }
  Control control(port(), token());
  const protocol::Request open{protocol::Project{protocol::Project::Open{false, at("flow.florn").root, "flow.florn"}}};
  if (!std::holds_alternative<protocol::Reply::Project>(control.ask_until_served(open).value)) {
    ADD_FAILURE() << editor->output();
    return nullptr;
  }
  return editor;
}

// How many pixels show `colour` (within a few levels), and their middle.
struct Patch {
  std::size_t count = 0;
  float x = 0.0F;
  float y = 0.0F;
};
Patch patch_of(const std::vector<std::array<std::uint8_t, 3>>& rgb, std::uint32_t width,
               std::array<std::uint8_t, 3> colour) {
  Patch patch;
  double sx = 0.0;
  double sy = 0.0;
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    bool near = true;
    for (std::size_t c = 0; c < 3; ++c) near = near && std::abs(int{rgb[i][c]} - int{colour[c]}) <= 8;
    if (!near) continue;
    ++patch.count;
    sx += static_cast<double>(i % width);
    sy += static_cast<double>(i / width);
  }
  if (patch.count > 0) {
    patch.x = static_cast<float>(sx / static_cast<double>(patch.count));
    patch.y = static_cast<float>(sy / static_cast<double>(patch.count));
  }
  return patch;
}

bool McpEndToEnd::start_playback(Control& control, const Flow& flow) {
  const protocol::Reply started = control.ask_until_served(protocol::Request{protocol::PrototypeRequest{
      protocol::PrototypeRequest::Start{protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{flow.scene, flow.start}}}}});
  EXPECT_TRUE(std::holds_alternative<protocol::Reply::Prototype>(started.value)) << refusal_of(started);
  return std::holds_alternative<protocol::Reply::Prototype>(started.value);
}

Patch patch_in(const shell::testing::Screenshot& shot, std::array<std::uint8_t, 3> colour) {
  return patch_of(shot.rgb, shot.width, colour);
}

// A person watches the window: the prototype started over the control port
// (the editor window offers a person no control that starts it there; its
// Present button plays it in a window of its own) shows its first screen
// fitted into the window, a click on the button where it is drawn shows
// the second screen, and once the person switches the top bar back to
// Design, which ends the playback, the design canvas is back as it was.
TEST_F(McpEndToEnd, APersonSeesTheRunningPrototypeAndClicksItsButtonWhereItIsDrawn) {
  const Flow flow = prototype_flow();
  auto editor = launch_with(flow, "person");
  ASSERT_NE(editor, nullptr);
  Control control(port(), token());
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  // The design canvas, both screens in view.
  keys(window, {"shift+1"});
  const auto design = look_until(window, [&](const auto& shot) {
    return patch_in(shot, kStart).count > 1000 && patch_in(shot, kNext).count > 1000;
  });
  const Patch design_go = patch_in(design, kGo);
  ASSERT_GT(design_go.count, 100u) << editor->output();

  ASSERT_TRUE(start_playback(control, flow));
  // The first screen alone, larger than on the canvas: fitted to the window.
  const auto first = look_until(window, [&](const auto& shot) {
    return patch_in(shot, kNext).count == 0 && patch_in(shot, kGo).count > design_go.count;
  });
  const Patch go = patch_in(first, kGo);
  EXPECT_EQ(patch_in(first, kNext).count, 0u);
  ASSERT_GT(go.count, design_go.count) << "the playback screen is not drawn";
  // The button's middle on the screen, as a person aims at it.
  click(window, go.x, go.y);
  const auto second = look_until(window, [&](const auto& shot) { return patch_in(shot, kNext).count > go.count; });
  EXPECT_GT(patch_in(second, kNext).count, go.count) << editor->output();
  EXPECT_EQ(patch_in(second, kGo).count, 0u);

  // The top bar's Design switch where the window lays it out.
  renderer::window::BandsSource source = window_bands_source(flow.document, window);
  source.project_name = renderer::window::bands::band_title(store()->roots().front().display_name, "flow.florn");
  source.prototype_mode = true;
  renderer::window::Bands bands;
  bands.sync(source);
  const auto switch_box = bands.top_bar().bounds(ui::role_id("top-bar/mode-design"));
  ASSERT_TRUE(switch_box.has_value());
  // As it was, give or take the hover outline on the button under the pointer.
  const auto as_before = [](std::size_t now, std::size_t before) {
    return now * 10 >= before * 9 && now * 10 <= before * 11;
  };
  const auto is_back = [&](const shell::testing::Screenshot& shot) {
    return as_before(patch_in(shot, kGo).count, design_go.count);
  };
  click(window, mid_x(*switch_box), mid_y(*switch_box));
  const auto back = look_until(window, is_back);
  EXPECT_TRUE(is_back(back)) << patch_in(back, kGo).count << " " << design_go.count << editor->output();
  EXPECT_TRUE(as_before(patch_in(back, kNext).count, patch_in(design, kNext).count));
  const protocol::Reply stopped =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::PrototypeGet{}}}, false);
  const auto* state = std::get_if<protocol::Reply::Prototype>(&stopped.value);
  ASSERT_NE(state, nullptr) << refusal_of(stopped);
  EXPECT_FALSE(state->snapshot->running.has_value()) << "the playback still runs";
}

// A 300 x 400 screen "Feed" that scrolls vertically over four 300 x 200
// bands, top to bottom green, orange, purple and blue: the first two show
// until it scrolls.
constexpr std::array<std::uint8_t, 3> kLast{30, 90, 220};
Flow scrolling_flow() {
  const auto band = [](const std::string& name, float y, std::array<std::uint8_t, 3> c) {
    domain::Frame frame = domain::Frame::with_size(300, 200);
    frame.fill = domain::Paint::one(domain::Rgba{c[0] / 255.0F, c[1] / 255.0F, c[2] / 255.0F, 1.0F});
    domain::Node node = renderer::scene_draw::new_node_owned_name(name, domain::NodeData{frame});
    node.transform.translation = base::Vec3{0.0F, y, 0.0F};
    return node;
  };
  Flow flow;
  domain::Scene scene = domain::Scene::new_with_root("Feed", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Frame screen = domain::Frame::with_size(300, 400);
  screen.scroll = domain::ScrollAxis::Vertical;
  const domain::Node feed = renderer::scene_draw::new_node_owned_name("Feed", domain::NodeData{screen});
  constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
  flow.start = feed.id;
  EXPECT_TRUE(scene.insert(scene.root(), feed, kEnd).has_value());
  const std::array<std::pair<const char*, std::array<std::uint8_t, 3>>, 4> bands = {
      {{"First", kStart}, {"Second", kGo}, {"Third", kNext}, {"Fourth", kLast}}};
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_TRUE(scene.insert(flow.start, band(bands[i].first, 200.0F * static_cast<float>(i), bands[i].second), kEnd)
                    .has_value());
  }
  flow.scene = flow.document.add_scene(std::move(scene));
  return flow;
}

// While the prototype plays a screen that scrolls, the mouse wheel over it
// scrolls its content: wheeled down, the bands move up and the third one
// comes into view; wheeled back up, the screen shows its top again.
TEST_F(McpEndToEnd, TheWheelScrollsThePlayingScreenUnderThePointer) {
  const Flow flow = scrolling_flow();
  auto editor = launch_with(flow, "wheel");
  ASSERT_NE(editor, nullptr);
  Control control(port(), token());
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  // The design canvas shows the screen's top as its frame clips it.
  const auto design = look_until(window, [&](const auto& shot) {
    return patch_in(shot, kStart).count > 1000 && patch_in(shot, kGo).count > 1000;
  });
  const std::size_t design_green = patch_in(design, kStart).count;
  ASSERT_GT(design_green, 1000u) << editor->output();
  ASSERT_TRUE(start_playback(control, flow));
  // The top of the screen fitted to the window, larger than on the canvas:
  // green over orange, nothing further down yet.
  const auto top = look_until(window, [&](const auto& shot) {
    return patch_in(shot, kStart).count > design_green && patch_in(shot, kGo).count > 1000;
  });
  const Patch green = patch_in(top, kStart);
  const Patch orange = patch_in(top, kGo);
  ASSERT_GT(green.count, design_green) << "the playback screen is not drawn" << editor->output();
  ASSERT_GT(orange.count, 1000u);
  ASSERT_EQ(patch_in(top, kNext).count, 0u);
  ASSERT_LT(green.y, orange.y);

  // Three notches down over the orange band.
  wheel(window, orange.x, orange.y, 3);
  const auto down = look_until(window, [&](const auto& shot) { return patch_in(shot, kNext).count > 1000; });
  const Patch moved = patch_in(down, kGo);
  EXPECT_GT(patch_in(down, kNext).count, 1000u) << "the third band never came into view" << editor->output();
  EXPECT_LT(patch_in(down, kStart).count, green.count);
  EXPECT_LT(moved.y, orange.y - 20.0F) << "the orange band did not move up";
  // The playback still shows the same screen, scrolled: no node was
  // clicked.
  const protocol::Reply playing =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::PrototypeGet{}}}, false);
  const auto* state = std::get_if<protocol::Reply::Prototype>(&playing.value);
  ASSERT_NE(state, nullptr) << refusal_of(playing);
  EXPECT_TRUE(state->snapshot->running.has_value());

  // Back up: the top shows again.
  wheel(window, orange.x, orange.y, -3);
  const auto at_top = [&](const shell::testing::Screenshot& shot) {
    return patch_in(shot, kNext).count == 0 && std::abs(patch_in(shot, kGo).y - orange.y) <= 2.0F;
  };
  EXPECT_TRUE(at_top(look_until(window, at_top))) << editor->output();
}

// The same over MCP with the SDK client: a screenshot after start_prototype
// shows the first screen, a click where the button is drawn navigates, the
// next screenshot shows the second screen, and after stop_prototype the
// design canvas again.
TEST_F(McpEndToEnd, AClientSeesTheRunningPrototypeInScreenshotsAndClicksWhereItIsDrawn) {
  const Flow flow = prototype_flow();
  auto editor = launch_with(flow, "client");
  ASSERT_NE(editor, nullptr);
  // Both screens in view on the design canvas, once the window has grown.
  const std::uint64_t window = editor->window();
  ASSERT_NE(window, 0u);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  keys(window, {"shift+1"});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto calls = [&](const std::string& json, const std::string& picture) {
    const ScriptRun run = run_client_script("tool_calls.mjs", {json});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out.find(R"("isError":true)"), std::string::npos) << run.out;
    Picture shot = decoded_png(slurp(folder_ / picture));
    EXPECT_GT(shot.width, 0u) << run.out;
    // The picture may be shrunk to fit; the answer names the window's width.
    const std::string width = R"(\"width\": )";
    if (const auto at = run.out.rfind(width); at != std::string::npos && shot.width > 0) {
      shot.scale = std::stof(run.out.substr(at + width.size())) / static_cast<float>(shot.width);
    }
    return shot;
  };
  const std::string shoot = R"({"tool":"screenshot","image":")";
  const Picture design = calls("[" + shoot + (folder_ / "design.png").string() + R"("}])", "design.png");
  if (design.width == 0) return;
  const Patch design_go = patch_of(design.rgb, design.width, kGo);
  ASSERT_GT(design_go.count, 0u);

  const Picture first = calls(
      fmt::format(R"([{{"tool":"start_prototype","args":{{"screen":{{"type":"artboard","scene":"{}","node":"{}"}}}}}},)",
                  flow.scene.to_string(), flow.start.to_string()) +
          shoot + (folder_ / "first.png").string() + R"("}])",
      "first.png");
  const Patch go = patch_of(first.rgb, first.width, kGo);
  EXPECT_EQ(patch_of(first.rgb, first.width, kNext).count, 0u);
  ASSERT_GT(go.count, design_go.count) << "the screenshot does not show the playback screen";

  const Picture second = calls(fmt::format(R"([{{"tool":"click","args":{{"x":{},"y":{}}}}},)",
                                           std::round(go.x * first.scale), std::round(go.y * first.scale)) +
                                   shoot + (folder_ / "second.png").string() + R"("}])",
                               "second.png");
  EXPECT_GT(patch_of(second.rgb, second.width, kNext).count, go.count);
  EXPECT_EQ(patch_of(second.rgb, second.width, kGo).count, 0u);

  const Picture stopped = calls(
      R"([{"tool":"get_prototype"},{"tool":"stop_prototype","args":{"prototypeSession":"$0.prototypeSession",)"
      R"("prototypeRevision":"$0.prototypeRevision"}},)" +
          shoot + (folder_ / "stopped.png").string() + R"("}])",
      "stopped.png");
  const std::size_t after = patch_of(stopped.rgb, stopped.width, kGo).count;
  EXPECT_TRUE(after * 10 >= design_go.count * 9 && after * 10 <= design_go.count * 11)
      << after << " " << design_go.count;
}

// A poster made by a client: a main "Button" scene holding a red 120 x 40
// button with a drop shadow, and two instances of it on the 400 x 300
// "Poster" frame, one at the button's own size and one twice as large.
// In the exported PNG (the frame at 1:1) each instance's red fill covers
// exactly its box, and its shadow lies outside it, below the fill.
TEST_F(McpEndToEnd, AnExportedPosterDrawsEachButtonInstanceFillingItsBoxWithItsShadowOutside) {
  auto editor = launch("poster");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  mcp::McpServer tools = server();
  // Each call's answer, read; the test stops at the first refusal.
  const auto answer = [&](const std::string& tool, const std::string& arguments) {
    const Answer reply = tool_call(tools, tool, arguments);
    EXPECT_FALSE(reply.refused) << tool << ": " << reply.text;
    return reply.value();
  };
  const auto text_at = [](const json::Value& value, std::initializer_list<std::variant<std::string_view, std::size_t>> path) {
    const json::Value* at = &value;
    for (const auto& step : path) {
      if (at == nullptr) break;
      if (const auto* name = std::get_if<std::string_view>(&step)) {
        at = at->find(*name);
      } else {
        const std::size_t index = std::get<std::size_t>(step);
        at = at->kind() == json::Value::Kind::Array && index < at->as_array().size() ? &at->as_array()[index] : nullptr;
      }
    }
    return at != nullptr && at->kind() == json::Value::Kind::String ? std::string(at->as_string()) : std::string();
  };
  const Answer created = tool_call_until_served(tools, "new_project", R"({"discard":true,"name":"Poster"})");
  ASSERT_FALSE(created.refused) << created.text << editor->output();
  const std::string approved(text_at(answer("list_project_roots", "{}"), {"roots", std::size_t{0}, "id"}));
  // Edits are taken once the window has grown out of the welcome screen.
  const Answer scene = tool_call_until_served(tools, "create_scene", R"({"name":"Button"})");
  ASSERT_FALSE(scene.refused) << scene.text << editor->output();
  const std::string page(text_at(scene.value(), {"scenes", std::size_t{0}, "handle"}));
  const std::string component(text_at(scene.value(), {"scenes", std::size_t{1}, "handle"}));
  ASSERT_FALSE(page.empty()) << scene.text;
  ASSERT_FALSE(component.empty()) << scene.text;

  (void)answer("activate_scene", R"({"index":1})");
  const std::string button = text_at(
      answer("create_frame", R"({"x":0,"y":0,"width":120,"height":40,"name":"Button"})"), {"handle"});
  ASSERT_FALSE(button.empty());
  (void)answer("set_node_fill",
               fmt::format(R"({{"node":"{}","colors":[{{"red":1,"green":0,"blue":0,"alpha":1}}]}})", button));
  (void)answer("set_node_effects",
               fmt::format(R"({{"node":"{}","effects":[{{"kind":"drop shadow","offsetX":6,"offsetY":8,"blur":6,)"
                           R"("color":{{"red":0,"green":0,"blue":0,"alpha":0.5}}}}]}})",
                           button));
  (void)answer("activate_scene", R"({"index":0})");
  const std::string poster = text_at(
      answer("create_frame", R"({"x":0,"y":0,"width":400,"height":300,"name":"Poster"})"), {"handle"});
  ASSERT_FALSE(poster.empty());
  struct Box {
    int x, y, width, height;
  };
  const std::array<Box, 2> boxes = {Box{40, 40, 120, 40}, Box{40, 140, 240, 80}};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    (void)answer("create_scene_instance",
                 fmt::format(R"({{"target":"{}","parent":"{}","index":{},"x":{},"y":{},"width":{},"height":{}}})",
                             component, poster, i, b.x, b.y, b.width, b.height));
  }
  (void)answer("export_png",
               fmt::format(R"({{"target":{{"type":"artboard","scene":"{}","node":"{}"}},"width":400,"height":300,)"
                           R"("background":{{"type":"solid","color":{{"red":1,"green":1,"blue":1}}}},)"
                           R"("root":"{}","path":"poster.png"}})",
                           page, poster, approved));
  if (HasFailure()) return;

  const Picture picture = decoded_png(slurp(root() / "poster.png"));
  ASSERT_EQ(picture.width, 400u) << editor->output();
  ASSERT_EQ(picture.rgb.size(), 400u * 300u);
  const auto pixel = [&](int x, int y) { return picture.rgb[static_cast<std::size_t>(y) * 400 + static_cast<std::size_t>(x)]; };
  const auto red = [](std::array<std::uint8_t, 3> p) { return p[0] > 200 && p[1] < 60 && p[2] < 60; };
  for (const Box& b : boxes) {
    SCOPED_TRACE(fmt::format("instance at {}, {}", b.x, b.y));
    // The red fill's extent, looked for in a margin around the box.
    int min_x = 400, min_y = 300, max_x = -1, max_y = -1;
    for (int y = std::max(b.y - 30, 0); y < std::min(b.y + b.height + 30, 300); ++y) {
      for (int x = std::max(b.x - 30, 0); x < std::min(b.x + b.width + 30, 400); ++x) {
        if (!red(pixel(x, y))) continue;
        min_x = std::min(min_x, x);
        min_y = std::min(min_y, y);
        max_x = std::max(max_x, x);
        max_y = std::max(max_y, y);
      }
    }
    EXPECT_EQ((std::array<int, 4>{min_x, min_y, max_x + 1, max_y + 1}),
              (std::array<int, 4>{b.x, b.y, b.x + b.width, b.y + b.height}))
        << "the fill does not cover the instance's box";
    // The shadow: grey under the fill's bottom edge, offset down by the
    // shadow's offset at the instance's scale.
    const std::array<std::uint8_t, 3> under = pixel(b.x + b.width / 2, b.y + b.height + 3);
    EXPECT_FALSE(red(under));
    EXPECT_LT(under[0], 240) << "no shadow below the fill";
    EXPECT_LE(std::abs(int{under[0]} - int{under[2]}), 4) << "the shadow is not grey";
    // Above the fill, against the offset, the poster stays white.
    const std::array<std::uint8_t, 3> over = pixel(b.x + b.width / 2, b.y - 4);
    EXPECT_GT(over[0], 240);
    EXPECT_GT(over[1], 240);
  }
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

  put_assets();
  auto editor = launch("table");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  const ScriptRun run = run_client_script("tool_table.mjs");
  FLORN_SKIP_WITHOUT_SDK_CLIENT(run);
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
  // The package the node and asset rows saved, read back from disk.
  auto nodes_saved = store()->open(at("nodes.florn"));
  ASSERT_TRUE(nodes_saved) << nodes_saved.error().message();
  for (const char* name : {"Card", "Hex", "Rule", "Group", "Wedge", "Inner", "Photo", "Logo"}) {
    EXPECT_TRUE(has_node_named(nodes_saved->document, name)) << name;
  }
  const auto& libraries = nodes_saved->document.libraries();
  EXPECT_TRUE(std::ranges::any_of(libraries, [](const auto& library) { return library.name == "Icons"; }));
  EXPECT_FALSE(std::ranges::any_of(libraries, [](const auto& library) { return library.name == "Kit"; }));
  // The theme the rows captured and applied, and its copy imported from
  // the exported package.
  std::vector<std::string> themes;
  for (const auto& theme : nodes_saved->document.themes()) themes.push_back(theme.name);
  EXPECT_EQ(themes, (std::vector<std::string>{"Night", "Dawn"}));
  EXPECT_EQ(nodes_saved->document.active_theme_name(), std::optional<std::string>("Night"));
}

TEST_F(McpEndToEnd, SessionCallsCarryADocumentToTheSavedPackage) {
  auto editor = launch("session");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  mcp::McpServer tools = server();

  const auto created = call_until_served(tools, "new_project", R"({"discard":true,"name":"Plan"})");
  ASSERT_TRUE(created.has_value()) << created.error() << editor->output();
  // The editor takes edits once its window has grown out of the welcome
  // screen, a moment after the new project is served.
  const auto scene = call_until_served(tools, "create_scene", R"({"name":"Second"})");
  ASSERT_TRUE(scene.has_value()) << scene.error();
  const auto frame = call(tools, "create_frame", R"({"x":10.0,"y":20.0,"width":100.0,"height":50.0,"name":"Card"})");
  ASSERT_TRUE(frame.has_value()) << frame.error();
  // The editor answers a creation with the node it made.
  ASSERT_NE(frame->find("handle"), nullptr) << json::to_text(frame->value());
  const std::string handle(frame->find("handle")->as_string());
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
  const std::string spare_handle(spare->find("handle")->as_string());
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
  // Read back as the tool answers: whole numbers read as integers.
  for (const auto& node : (*nodes)->find("nodes")->as_array()) {
    moved |= node.find("name")->as_string() == "Moved" && json::to_text(*node.find("x")) == "40" &&
             json::to_text(*node.find("y")) == "60";
    EXPECT_NE(node.find("name")->as_string(), "Spare");
  }
  EXPECT_TRUE(moved) << json::to_text((*nodes)->value());

  auto reopened = store()->open(at("plan.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(has_node_named(reopened->document, "Moved"));
  EXPECT_FALSE(has_node_named(reopened->document, "Spare"));
  EXPECT_EQ(reopened->document.scenes().size(), 2U);
}


TEST_F(McpEndToEnd, KilledRunsAreListedAdoptedSavedAndDiscardedThroughTheRecoveryTools) {
  journal_and_kill("killed-first", "Kept", "Unsaved kept");
  journal_and_kill("killed-second", "Dropped", "Unsaved dropped");

  auto editor = launch("recovering");
  ASSERT_TRUE(wait_for_token()) << editor->output();
  mcp::McpServer tools = server();
  // Welcome offers one abandoned state; adopting it opens its work.
  const Answer offered = tool_call_until_served(tools, "get_recovery", "{}");
  ASSERT_FALSE(offered.refused) << offered.text << editor->output();
  const json::Value offer = offered.value();
  ASSERT_NE(offer.find("states"), nullptr) << offered.text;
  ASSERT_EQ(offer.find("states")->as_array().size(), 1U) << offered.text;
  const json::Value& first = offer.find("states")->as_array().at(0);
  const std::string kept_id(first.find("recovery")->as_string());
  const bool kept_first = first.find("name")->as_string() == "Kept";
  const std::string kept_work = kept_first ? "Unsaved kept" : "Unsaved dropped";
  const std::string other_work = kept_first ? "Unsaved dropped" : "Unsaved kept";

  const Answer adopted = tool_call(tools, "adopt_recovery", fmt::format(R"({{"recovery":"{}","discard":true}})", kept_id));
  ASSERT_FALSE(adopted.refused) << adopted.text << editor->output();
  const Answer saved = tool_call_until_served(tools, "save_project", R"({"root":"1","path":"kept.florn","overwrite":true})");
  ASSERT_FALSE(saved.refused) << saved.text << editor->output();
  auto reopened = store()->open(at("kept.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(has_node_named(reopened->document, kept_work));
  EXPECT_FALSE(has_node_named(reopened->document, other_work));

  // With a project open the listing holds the other killed run; discarding
  // it takes it off the list.
  const Answer listed = tool_call_until_served(tools, "get_recovery", "{}");
  ASSERT_FALSE(listed.refused) << listed.text;
  std::string other_id;
  const json::Value states = listed.value();
  ASSERT_NE(states.find("states"), nullptr) << listed.text;
  for (const auto& state : states.find("states")->as_array()) {
    if (state.find("recovery")->as_string() != kept_id) other_id = state.find("recovery")->as_string();
  }
  ASSERT_FALSE(other_id.empty()) << listed.text;
  const Answer discarded = tool_call(tools, "discard_recovery", fmt::format(R"({{"recovery":"{}"}})", other_id));
  ASSERT_FALSE(discarded.refused) << discarded.text << editor->output();
  EXPECT_EQ(discarded.value().find("message")->as_string(), "Recovery state discarded.") << discarded.text;
  const Answer after = tool_call_until_served(tools, "get_recovery", "{}");
  ASSERT_FALSE(after.refused) << after.text;
  EXPECT_EQ(after.text.find(other_id), std::string::npos) << after.text;
}

// A JSON text as the script printed it; null when it is none.
json::Value printed(std::string_view text) {
  auto parsed = json::parse(text);
  return parsed ? std::move(*parsed) : json::Value::null();
}

// The names of the open scene's nodes as the editor lists them.
std::vector<std::string> listed_names(Control& control) {
  const protocol::Reply reply =
      control.ask(protocol::Request{protocol::ReadRequest{protocol::ReadRequest::Nodes{}}}, false);
  std::vector<std::string> names;
  if (const auto* state = std::get_if<protocol::Reply::State>(&reply.value)) {
    for (const protocol::Event& event : state->events) {
      if (const auto* nodes = std::get_if<protocol::Event::Nodes>(&event.value)) {
        for (const protocol::NodeView& row : nodes->rows) names.push_back(row.name);
      }
    }
  }
  return names;
}

TEST_F(McpEndToEnd, ASecondClientHearsTheEditorIsBusyAndIsServedOnceTheFirstLeaves) {
  save_page_with("busy.florn", {"Hero"});
  auto [editor, window] = open_from_recents("busy", "busy.florn");
  ASSERT_NE(window, 0u) << editor->output();
  const ScriptRun run = run_client_script("two_clients.mjs");
  FLORN_SKIP_WITHOUT_SDK_CLIENT(run);
  ASSERT_EQ(run.status, 0) << run.out << run.err << editor->output();
  const json::Value seen = printed(run.out);
  ASSERT_NE(seen.find("after"), nullptr) << run.out;
  EXPECT_FALSE(seen.find("first")->find("isError")->as_bool()) << run.out;
  // Told the editor is busy, not that its credential is wrong.
  EXPECT_TRUE(seen.find("busy")->find("isError")->as_bool()) << run.out;
  EXPECT_EQ(seen.find("busy")->find("text")->as_string(),
            "another MCP client is controlling this editor; try again when it disconnects");
  // Once the first has left, the same server is served.
  EXPECT_FALSE(seen.find("after")->find("isError")->as_bool()) << run.out;
  const json::Value project = printed(seen.find("after")->find("text")->as_string());
  ASSERT_NE(project.find("path"), nullptr) << run.out;
  EXPECT_EQ(project.find("path")->as_string(), "busy.florn") << run.out;
}

TEST_F(McpEndToEnd, EnterFromAClientCommitsTheLayerRenameAPersonTyped) {
  save_page_with("rename.florn", {"Hero"});
  auto [editor, window] = open_from_recents("rename", "rename.florn");
  ASSERT_NE(window, 0u) << editor->output();
  auto opened = store()->open(at("rename.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  const domain::Document& document = opened->document;

  // The person picks the frame's layer row (where the layers panel lays
  // it out), starts its rename from the keyboard and types the new name.
  renderer::window::Bands bands;
  (void)bands.sync(window_bands_source(document, window));
  const auto row = bands.left_panel().bounds("left-panel/row/0");
  ASSERT_TRUE(row.has_value());
  const ui::Rect left = bands.left_panel_rect();
  const domain::NodeId hero = document.scenes().front().node(document.scenes().front().root())->children.at(0);
  {
    // The connection leaves before the client's server takes the
    // controller slot.
    Control control(port(), token());
    // The row is clicked once the window has settled, as a person waits
    // for it.
    (void)click_still_selects(control, window, {left.x + mid_x(*row), left.y + mid_y(*row)}, {hero});
    ASSERT_EQ(control.selected(), std::vector<domain::NodeId>{hero}) << editor->output();
    // Tab past the row and back onto it: the row holds the keys, and Enter
    // starts its rename.
    keys(window, {"Tab"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keys(window, {"shift+Tab"});
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    keys(window, {"Return"});
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    type(window, "Banner");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Typed, not yet committed.
    EXPECT_EQ(listed_names(control), std::vector<std::string>{"Hero"});
  }

  // The client's Enter, named as a person reads it, commits the rename.
  const ScriptRun run = run_client_script(
      "call_tools.mjs", {R"([{"tool":"press_key","arguments":{"key":"Enter"}},{"tool":"get_nodes","arguments":{}}])"});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(run);
  ASSERT_EQ(run.status, 0) << run.out << run.err << editor->output();
  const json::Value answers = printed(run.out);
  ASSERT_EQ(answers.kind(), json::Value::Kind::Array) << run.out;
  ASSERT_EQ(answers.as_array().size(), 2U) << run.out;
  const json::Value& pressed = answers.as_array().at(0);
  EXPECT_FALSE(pressed.find("isError")->as_bool()) << run.out;
  EXPECT_EQ(printed(pressed.find("text")->as_string()).find("message")->as_string(), "tap enter.") << run.out;
  const json::Value listing = printed(answers.as_array().at(1).find("text")->as_string());
  ASSERT_NE(listing.find("nodes"), nullptr) << run.out;
  std::vector<std::string> names;
  for (const json::Value& node : listing.find("nodes")->as_array()) names.emplace_back(node.find("name")->as_string());
  EXPECT_EQ(names, std::vector<std::string>{"Banner"}) << run.out << editor->output();
}

// A client's selection of a node that cannot be selected is refused by
// name and changes nothing: a node the client hid, one that is not in the
// scene, each alone or after one that can be; the shown node is selected.
TEST_F(McpEndToEnd, SelectingAHiddenOrMissingNodeIsRefusedByNameAndSelectsNothing) {
  save_page_with("hidden.florn", {"Shown", "Hidden"});
  auto [editor, window] = open_from_recents("hidden", "hidden.florn");
  ASSERT_NE(window, 0u) << editor->output();
  auto opened = store()->open(at("hidden.florn"));
  ASSERT_TRUE(opened) << opened.error().message();
  const domain::Scene& page = opened->document.scenes().front();
  const std::string shown = page.node(page.root())->children.at(0).to_string();
  const std::string hidden = page.node(page.root())->children.at(1).to_string();
  const std::string missing = "00000000-0000-7000-8000-000000000000";
  const auto nodes = [](std::initializer_list<std::string> ids) {
    std::string out;
    for (const std::string& id : ids) out += (out.empty() ? "\"" : ",\"") + id + "\"";
    return "{\"nodes\":[" + out + "]}";
  };
  struct Row {
    const char* tool;
    std::string arguments;
    std::string refusal;  // empty: served
  };
  const std::vector<Row> rows = {
      {"set_node_visibility", R"({"node":")" + hidden + R"(","visible":false})", ""},
      {"add_to_selection", nodes({shown}), ""},
      {"add_to_selection", nodes({hidden}), "The editor refused: node " + hidden + " is locked or hidden"},
      {"add_to_selection", nodes({missing}), "The editor refused: no node " + missing + " in the open scene"},
      {"select_nodes", nodes({shown, hidden}), "The editor refused: node " + hidden + " is locked or hidden"},
      {"get_selection", "{}", ""},
  };
  std::string calls;
  for (const Row& row : rows) {
    calls += (calls.empty() ? "[" : ",") + std::string(R"({"tool":")") + row.tool + R"(","arguments":)" + row.arguments +
             "}";
  }
  calls += "]";
  const ScriptRun run = run_client_script("call_tools.mjs", {calls});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(run);
  ASSERT_EQ(run.status, 0) << run.out << run.err << editor->output();
  const json::Value answers = printed(run.out);
  ASSERT_EQ(answers.kind(), json::Value::Kind::Array) << run.out;
  ASSERT_EQ(answers.as_array().size(), rows.size()) << run.out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string(rows[i].tool) + " " + rows[i].arguments);
    const json::Value& answer = answers.as_array().at(i);
    EXPECT_EQ(answer.find("isError")->as_bool(), !rows[i].refusal.empty()) << run.out;
    if (!rows[i].refusal.empty()) {
      EXPECT_EQ(answer.find("text")->as_string(), rows[i].refusal) << run.out;
    }
  }
  // The refused requests left the shown node the one selected.
  const json::Value selection = printed(answers.as_array().back().find("text")->as_string());
  ASSERT_NE(selection.find("nodes"), nullptr) << run.out;
  ASSERT_EQ(selection.find("nodes")->as_array().size(), 1U) << run.out;
  EXPECT_NE(json::to_text(selection.find("nodes")->as_array().front()).find(shown), std::string::npos) << run.out;
}

// A client that makes the bottom frame a mask reads the frame above it as
// masked by it; once the client clears the mask and the scene has none,
// the frame above reads as masked by nothing.
TEST_F(McpEndToEnd, AMaskAClientSetsAndClearsIsReadOnTheFrameAboveIt) {
  save_page_with("masks.florn", {"Base", "Top"});
  auto [editor, window] = open_from_recents("masks", "masks.florn");
  ASSERT_NE(window, 0u) << editor->output();
  // The listed nodes by name, as the client read them.
  const auto listed = [](const json::Value& answer) {
    std::map<std::string, json::Value> nodes;
    const json::Value listing = printed(answer.find("text")->as_string());
    if (const json::Value* all = listing.find("nodes")) {
      for (const json::Value& node : all->as_array()) nodes.emplace(node.find("name")->as_string(), node);
    }
    return nodes;
  };
  const ScriptRun first = run_client_script("call_tools.mjs", {R"([{"tool":"get_nodes","arguments":{}}])"});
  FLORN_SKIP_WITHOUT_SDK_CLIENT(first);
  ASSERT_EQ(first.status, 0) << first.out << first.err << editor->output();
  const auto before = listed(printed(first.out).as_array().at(0));
  ASSERT_TRUE(before.contains("Base") && before.contains("Top")) << first.out;
  EXPECT_EQ(before.at("Top").find("masked_by"), nullptr) << first.out;
  const std::string base(before.at("Base").find("handle")->as_string());

  const std::string calls = R"([{"tool":"set_node_mask","arguments":{"handle":")" + base +
                            R"(","mask":true}},{"tool":"get_nodes","arguments":{}},)" +
                            R"({"tool":"set_node_mask","arguments":{"handle":")" + base +
                            R"(","mask":false}},{"tool":"get_nodes","arguments":{}}])";
  const ScriptRun run = run_client_script("call_tools.mjs", {calls});
  ASSERT_EQ(run.status, 0) << run.out << run.err << editor->output();
  const json::Value answers = printed(run.out);
  ASSERT_EQ(answers.as_array().size(), 4U) << run.out;
  for (const json::Value& answer : answers.as_array()) EXPECT_FALSE(answer.find("isError")->as_bool()) << run.out;
  const auto masked = listed(answers.as_array().at(1));
  ASSERT_TRUE(masked.contains("Top")) << run.out;
  const json::Value* masked_by = masked.at("Top").find("masked_by");
  ASSERT_NE(masked_by, nullptr) << run.out;
  EXPECT_EQ(masked_by->as_string(), base) << run.out;
  const auto cleared = listed(answers.as_array().at(3));
  ASSERT_TRUE(cleared.contains("Top")) << run.out;
  EXPECT_EQ(cleared.at("Top").find("masked_by"), nullptr) << run.out;
}

}  // namespace
}  // namespace FLORN_UNIT
