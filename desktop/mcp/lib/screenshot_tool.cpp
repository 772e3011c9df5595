// The screenshot tool: asks the editor for a capture (the window, or framed
// on a scene or node), reads the BMP it wrote on a blocking thread, shrinks
// it to a PNG and answers a JSON description and the picture. The link lock
// is held from the first request until the result is built.

#include <asio/co_spawn.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_awaitable.hpp>
#include <cstdlib>
#include <utility>

#include "base/json/writer.hpp"
#include "base/text/base64.hpp"
#include "mcp/image/bmp_to_png.hpp"
#include "mcp/image/capture_file.hpp"
#include "mcp/lib/document_tools.hpp"
#include "mcp/lib/mcp_server.hpp"
#include "mcp/lib/tool_handles.hpp"
#include "mcp/params/shared_records.hpp"
#include "mcp/readback/reply_writers.hpp"
#include "mcp/readback/shorten_floats.hpp"
#include "mcp/readback/values_json.hpp"
#include "protocol/capture/capture_report.hpp"

namespace florn::mcp {

namespace screenshot_tool_detail {

using namespace tool_texts;

constexpr std::string_view kNoActiveScene = "framed screenshot requires an active scene or frame.scene";
constexpr std::string_view kNotAShot = "Expected a screenshot from the editor";
// Stands in for the text of an exception thrown by the background read; the exception's own text
// is not passed on.
constexpr std::string_view kTaskFailed = "background task failed";
constexpr std::string_view kNote =
    "The image below is a PNG transcode, shrunk to fit. The .bmp path is the full-size original.";

// Blocking file reads, off the runtime's thread; never destroyed, as
// detached work may still hold it at exit.
asio::thread_pool& blocking_pool() {
  // Created on the first call. Two threads mean that at most two reads block at the same time.
  static auto* pool = new asio::thread_pool(2);
  return *pool;
}

json::Value texts(const std::vector<std::string>& items) {
  json::Value::Array values;
  values.reserve(items.size());
  for (const std::string& item : items) values.push_back(json::Value::string(item));
  return json::Value::array(std::move(values));
}

// The surfaces and the warning go through the readback writer, so the report is first copied into
// the type that writer takes. The other four members are written here.
json::Value capture_json(const protocol::CaptureReport& report) {
  readback::CaptureReport written;
  written.warning = report.warning;
  for (const protocol::CapturedSurface& surface : report.surfaces) {
    // The cast carries the numeric value over, so both enumerations must give the same number to
    // the same surface. Reordering one of them alone would mislabel surfaces without a compile
    // error.
    written.surfaces.push_back({static_cast<readback::Surface>(surface.kind), surface.rect});
  }
  json::Value surfaces_and_warning = readback::write_capture_report(written);
  json::Value::Object members = {
      {"excluded", texts(report.excluded)},
      {"included", texts(report.included)},
      {"source", json::Value::string(report.source)},
      {"unavailable", texts(report.unavailable)},
  };
  // The writer's members are added beside the four above, so the reader gets one flat object and
  // no nested report.
  for (const auto& member : surfaces_and_warning.as_object()) members.push_back(member);
  return json::Value::object(std::move(members));
}

// Sends the text through tool_result as a failed outcome, so refusals here are shaped by the same
// function as the results of the selection tools.
json::Value refused(std::string text) { return tool_result(std::unexpected(std::move(text))); }

using CaptureRead = std::expected<image::CaptureBytes, std::string>;

// The path is taken by value because the coroutine frame must own it: the body runs later, on
// another thread. A failed read comes back as a value with its own message.
asio::awaitable<CaptureRead> read_capture_task(std::string path) {
  auto read = image::read_capture_file(path);
  if (!read) co_return std::unexpected(read.error().message());
  co_return std::move(*read);
}

// The read runs on the blocking pool; the caller resumes on its own thread.
asio::awaitable<CaptureRead> read_in_background(std::string path) {
  // Read failures arrive as values; this catches what is thrown instead, such as a failed
  // allocation, and turns it into a refusal so that no exception leaves the tool.
  try {
    co_return co_await asio::co_spawn(blocking_pool(), read_capture_task(std::move(path)), asio::use_awaitable);
  } catch (const std::exception&) {
    co_return std::unexpected(std::string(kTaskFailed));
  }
}

}  // namespace screenshot_tool_detail

using namespace screenshot_tool_detail;

// Decodes the arguments, settles the frame, requests the capture, then reads and shrinks the file.
// Each step that fails ends the call with a refusal result holding that step's message. The
// arguments are taken by value so that they live in the coroutine frame across the awaits.
asio::awaitable<json::Value> screenshot(McpServer& server, json::Value arguments) {
  auto record = params::decode<params::Screenshot>(arguments);
  if (!record) co_return refused(record.error().message());
  const bool framed = record->frame.has_value();
  // A frame's scene is read before anything is sent.
  std::optional<domain::SceneId> scene;
  if (framed && record->frame->scene) {
    auto parsed = parse_handle(record->frame->scene->text, HandleKind::Scene);
    if (!parsed) co_return refused(std::move(parsed.error()));
    scene = domain::SceneId::from_uuid(*parsed);
  }
  // The guard is a local of the coroutine, so the lock stays held across every later co_await and
  // is released when the frame's locals are destroyed. An empty guard means the lock was not
  // granted, and the client must not be used then.
  auto guard = co_await server.link_state()->lock.lock();
  if (!guard) co_return refused(std::string(kWithdrawn));
  control::ControlClient& client = server.link_state()->client;

  protocol::ReadRequest query{protocol::ReadRequest::Screenshot{}};
  if (framed) {
    // A frame without a scene means the open one, which only the editor knows, so the scene list
    // is requested first.
    if (!scene) {
      // Named before sending: this compiler destroys a temporary in the
      // awaited expression twice.
      protocol::Request scenes{protocol::ReadRequest{protocol::ReadRequest::Scenes{}}};
      auto listed = co_await client.observe(std::move(scenes));
      if (!listed) co_return refused(std::move(listed.error()));
      const auto* list = std::get_if<protocol::Reply::SceneList>(&listed->reply.value);
      // A reply of another kind and a list with no open scene get the same refusal.
      if (list == nullptr || !list->open) co_return refused(std::string(kNoActiveScene));
      scene = *list->open;
    }
    // An absent maxWidth asks the editor for a frame 512 wide, while a given 800 is sent as 800.
    // Without a frame the query carries no width, and maxWidth takes effect only when the target
    // width is chosen below.
    protocol::ReadRequest::ScreenshotFrame frame{*scene, std::nullopt, record->max_width.value_or(512)};
    // The node handle is parsed under the lock, after any scene lookup, but still before the
    // screenshot request goes out.
    if (record->frame->node) {
      auto node = parse_handle(record->frame->node->text, HandleKind::Node);
      if (!node) co_return refused(std::move(node.error()));
      frame.node = domain::NodeId::from_uuid(*node);
    }
    query.value = frame;
  }
  protocol::Request request{std::move(query)};
  auto sent = co_await client.observe(std::move(request));
  if (!sent) co_return refused(std::move(sent.error()));
  // The pointer refers into sent, so sent must stay alive and unmoved until the description has
  // been built from it.
  const auto* shot = std::get_if<protocol::Reply::Shot>(&sent->reply.value);
  if (shot == nullptr) co_return refused(std::string(kNotAShot));

  // A copy is handed to the reader, because shot->path is needed again for the description.
  std::string path = shot->path;
  auto capture = co_await read_in_background(std::move(path));
  if (!capture) co_return refused(std::move(capture.error()));
  // The pixel limit depends on the requested width, on whether the shot is framed and on the
  // environment variable; getenv gives null when that is not set.
  const std::uint32_t target =
      image::screenshot_target_width(record->max_width, framed, std::getenv("FLORN_SCREENSHOT_MAX_WIDTH"));
  auto png = image::capture_to_png(*capture, target);
  if (!png) co_return refused(png.error().message());

  // Path, width and height are the values the editor reported for its capture. They are not
  // measured from the shrunk PNG.
  json::Value description = json::Value::object({
      {"capture", capture_json(shot->capture)},
      {"height", json::Value::unsigned_integer(shot->height)},
      {"note", json::Value::string(std::string(kNote))},
      {"path", json::Value::string(shot->path)},
      {"version", readback::version(sent->version)},
      {"width", json::Value::unsigned_integer(shot->width)},
  });
  // Has to run on the value tree before it is turned into text below.
  readback::shorten_floats(description);
  // The description travels as a string inside the result, so a client that wants its fields has
  // to parse that text as JSON again.
  json::Value text = json::Value::object({
      {"text", json::Value::string(json::to_text(description, {.layout = json::Layout::Pretty}))},
      {"type", json::Value::string("text")},
  });
  // JSON strings cannot carry raw bytes, so the PNG is base64 encoded, which makes it about a
  // third larger.
  json::Value picture = json::Value::object({
      {"data", json::Value::string(base::base64_encode(*png))},
      {"mimeType", json::Value::string("image/png")},
      {"type", json::Value::string("image")},
  });
  co_return json::Value::object({{"content", json::Value::array({std::move(text), std::move(picture)})},
                                 {"isError", json::Value::boolean(false)}});
}

}  // namespace florn::mcp
