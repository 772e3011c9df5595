// The in-process tools: the descriptors the agent sees, calls through a
// test window answering the control channel, and how tool results become
// the agent's results (texts, kept and omitted images).

#include "app/agent/native_tools.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <asio/io_context.hpp>

#include "application/raster/png_encode.hpp"
#include "app/agent/testing/test_window.hpp"
#include "application/agent/ports/awaited_secret.hpp"
#include "application/agent/testing/run_awaitable.hpp"
#include "base/json/text_reader.hpp"
#include "base/text/base64.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "protocol/capture/bmp.hpp"

namespace florn::app::agent {
namespace FLORN_UNIT {
namespace {

namespace fs = std::filesystem;
using application::agent::ToolDescriptor;
using application::agent::ToolKind;
using application::agent::ToolPart;
using application::agent::ToolResult;
using application::agent::testing::run_awaitable;

// The binding given to each bound call; the screenshot test checks that the window sees the same
// value on its requests.
protocol::ProjectVersion project() {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), 7};
}

// Throws on malformed text, so a typing mistake in a literal fails the test at once.
json::Value json_of(std::string_view text) { return json::parse(text).value(); }

// What a test needs to run tools and keep their images. The order of the members matters: images
// is built from folder and pool, and destruction runs in reverse, so the folder goes last.
struct Tools {
  infrastructure::storage::testing::ScratchFolder folder;
  asio::io_context io;
  std::shared_ptr<application::agent::ports::AsioBlockingPool> pool =
      std::make_shared<application::agent::ports::AsioBlockingPool>(2);
  std::shared_ptr<ImageBlobs> images = std::make_shared<ImageBlobs>(folder.path() / "blobs", pool);

  // Runs the whole path of a tool call, from arguments to converted result, and drives io until
  // the coroutine finishes.
  ToolResult call(const testing::TestWindow& window, std::string name, json::Value arguments) {
    const NativeTools tools(window.control().bound(project()), images);
    return run_awaitable(io, tools.call(std::move(name), std::move(arguments), std::nullopt));
  }
  // Tests the conversion alone. Nothing answers the channel, and nothing needs to, because convert
  // reads just the JSON and the image store.
  ToolResult convert(json::Value outcome) {
    const auto window = protocol::InProcessControl::channel();
    const NativeTools tools(window.handle, images);
    return run_awaitable(io, tools.convert(std::move(outcome)));
  }
};

// A part that is not text gives a marker, so a wrong kind shows up as a readable mismatch. An
// index past the end throws.
std::string text_of(const ToolResult& result, std::size_t at = 0) {
  const auto* text = std::get_if<ToolPart::Text>(&result.parts.at(at).kind);
  return text != nullptr ? text->text : "(an image)";
}

// Pins the whole tool list by its counts, so adding a tool, or changing a hint or an approval
// rule, has to be reflected here.
TEST(NativeTools, ListsEveryServerToolAsADescriptor) {
  const auto channel = protocol::InProcessControl::channel();
  // Listing does not use the image store, so a null one is enough.
  const auto listed = NativeTools(channel.handle, nullptr).list();
  ASSERT_EQ(listed.size(), 136U);
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(),
                             [](const ToolDescriptor& a, const ToolDescriptor& b) { return a.name < b.name; }));
  const auto find = [&](std::string_view name) -> const ToolDescriptor& {
    // Dereferences the search result without checking for the end, so the name asked for must be
    // in the list.
    return *std::find_if(listed.begin(), listed.end(), [&](const ToolDescriptor& d) { return d.name == name; });
  };
  EXPECT_EQ(find("screenshot").kind, ToolKind::Edit);
  EXPECT_TRUE(find("screenshot").core);
  EXPECT_FALSE(find("screenshot").requires_approval);
  // The kind and the approval are decided separately: export_theme is a read by its annotation and
  // still needs approval because of its prefix.
  EXPECT_EQ(find("export_theme").kind, ToolKind::Read);
  EXPECT_TRUE(find("export_theme").requires_approval);
  EXPECT_FALSE(find("redo").core);
  EXPECT_TRUE(find("undo").core);
  EXPECT_EQ(find("get_state").schema.kind(), json::Value::Kind::Object);
  std::size_t approvals = 0, core = 0, reads = 0;
  for (const ToolDescriptor& d : listed) {
    approvals += d.requires_approval ? 1 : 0;
    core += d.core ? 1 : 0;
    reads += d.kind == ToolKind::Read ? 1 : 0;
    EXPECT_EQ(d.text_budget_bytes, 32768U) << d.name;
    EXPECT_EQ(d.image_budget_pixels, 2073600U) << d.name;
  }
  EXPECT_EQ(approvals, 16U);
  // Equal to the size of the core table, so each name in it matches a listed tool; one misspelt
  // entry would bring this to 14.
  EXPECT_EQ(core, 15U);
  // The other 114 of the 136 tools count as edits.
  EXPECT_EQ(reads, 22U);
}

// Shows through the size of the stored image which width reached the server, and then that a
// framed call is left as it was given.
TEST(NativeTools, ScreenshotWidthDefaultsOnlyForAnUnframedObject) {
  Tools tools;
  // A 3000 × 10 capture in a BMP file, as the window writes it.
  const fs::path shot = tools.folder.path() / "shot.bmp";
  const std::vector<std::uint8_t> pixels(3000 * 10 * 4, 200);
  const auto bmp = protocol::capture::bmp(pixels, 3000, 10, false);
  std::ofstream(shot, std::ios::binary).write(reinterpret_cast<const char*>(bmp.data()),
                                              static_cast<std::streamsize>(bmp.size()));
  // Answers every request with the same file, which is why the capture is written before the first
  // call.
  testing::TestWindow window(project(), [&](const protocol::Request&) -> std::optional<protocol::Reply> {
    return protocol::Reply{protocol::Reply::Shot{shot.string(), 3000, 10, {}}};
  });
  struct Case {
    const char* arguments;
    std::uint32_t width, height;
  };
  // The expected sizes are 3000 × 10 divided by 2, 4 and 3 with fractions dropped: 1500 fits the
  // default of 1920, 750 fits the 800 asked for, and null gets no default from call, so the
  // server's own gives 1000. The heights follow as 5, 2 and 3.
  for (const Case& c : {Case{"{}", 1500, 5}, Case{R"({"maxWidth": 800})", 750, 2}, Case{"null", 1000, 3}}) {
    SCOPED_TRACE(c.arguments);
    const auto result = tools.call(window, "screenshot", json_of(c.arguments));
    ASSERT_FALSE(result.is_error) << text_of(result);
    ASSERT_EQ(result.parts.size(), 2U);
    // The image is the second part, so the first must exist before this is read; the assertion
    // above makes sure of it.
    const auto* image = std::get_if<ToolPart::Image>(&result.parts[1].kind);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::pair(image->width, image->height), std::pair(c.width, c.height));
    // Reads the image back through its source, which shows that it was really stored and not just
    // described.
    EXPECT_TRUE(ImageBlobs::resolve_now(tools.images->dir(), image->source, 2073600).has_value());
  }
  // The window saw the turn's project on every request.
  for (const auto& seen : window.seen()) EXPECT_EQ(seen.binding, project());

  // The frame key keeps call from adding a width, and the 1500 given here is refused by the
  // server's validation. The refusal comes back as an error result whose text names the argument.
  const auto framed = tools.call(window, "screenshot", json_of(R"({"frame": {}, "maxWidth": 1500})"));
  EXPECT_TRUE(framed.is_error);
  EXPECT_NE(text_of(framed).find("\n  maxWidth: framed screenshot maxWidth must be at most 1024"), std::string::npos)
      << text_of(framed);
}

// Covers three ways a call can go wrong or look wrong: a name the server does not know, arguments
// of the wrong type and a window that has closed.
TEST(NativeTools, RefusalsBecomeResults) {
  Tools tools;
  testing::TestWindow window(project(), [](const protocol::Request&) -> std::optional<protocol::Reply> {
    return testing::state_reply();
  });
  const auto unknown = tools.call(window, "no_such_tool", json_of("{}"));
  // Compares the whole result, so an extra part or a missing error flag would fail as well.
  EXPECT_EQ(unknown, (ToolResult{{ToolPart{ToolPart::Text{"The tool arguments could not be used"}}}, true}));

  // The array is replaced by an empty object before the server sees it, and get_state accepts
  // that.
  const auto state = tools.call(window, "get_state", json_of("[1, 2]"));
  EXPECT_FALSE(state.is_error) << "an array is called as the empty object: " << text_of(state);

  // Closed between two calls of the same tool, so the window is the one thing that differs from
  // the success above.
  window.close();
  const auto closed = tools.call(window, "get_state", json_of("{}"));
  EXPECT_TRUE(closed.is_error);
  EXPECT_NE(text_of(closed).find("The editor is closed"), std::string::npos) << text_of(closed);
}

// The window is still open here but gives no reply. The polling in Link::send has to notice that
// none will come and report the same text as for a closed editor, or the call would not end.
TEST(NativeTools, ADroppedRequestIsTheEditorClosed) {
  Tools tools;
  testing::TestWindow window(project(), [](const protocol::Request&) { return std::optional<protocol::Reply>(); });
  const auto dropped = tools.call(window, "get_state", json_of("{}"));
  EXPECT_TRUE(dropped.is_error);
  EXPECT_NE(text_of(dropped).find("The editor is closed"), std::string::npos) << text_of(dropped);
}

// The type of image can be replaced, so that a test can offer one the conversion does not keep.
json::Value image_item(std::string data, std::string mime = "image/png") {
  return json::Value::object({{"data", json::Value::string(std::move(data))},
                              {"mimeType", json::Value::string(std::move(mime))},
                              {"type", json::Value::string("image")}});
}

// Every byte, alpha included, has the value of shade, so different shades give images with
// different content.
std::string png_base64(std::uint32_t width, std::uint32_t height, std::uint8_t shade) {
  const std::vector<std::uint8_t> rgba(std::size_t{width} * height * 4, shade);
  return base::base64_encode(*application::raster::encode_rgba_png(rgba, width, height));
}

// Checks the two limits apart: first the number of images with tiny pictures, then the pixel
// budget with one large picture.
TEST(NativeTools, KeepsFourImagesWithinOneBudget) {
  Tools tools;
  json::Value::Array items = {json::Value::object(
      {{"text", json::Value::string("six pictures")}, {"type", json::Value::string("text")}})};
  // Shades 0, 9 and so on up to 45 make six different images. They hold 600 pixels together, far
  // below the budget, so the count is what stops the fifth.
  for (std::uint8_t i = 0; i < 6; ++i) items.push_back(image_item(png_base64(10, 10, static_cast<std::uint8_t>(i * 9))));
  items.push_back(image_item(png_base64(10, 10, 1), "image/jpeg"));
  items.push_back(json::Value::object({{"type", json::Value::string("audio")}}));
  const auto result = tools.convert(json::Value::object({{"content", json::Value::array(std::move(items))}}));
  EXPECT_FALSE(result.is_error);
  // One text, six PNGs, one JPEG and one audio item: nine items give nine parts, in the same
  // order.
  ASSERT_EQ(result.parts.size(), 9U);
  EXPECT_EQ(text_of(result, 0), "six pictures");
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_TRUE(std::holds_alternative<ToolPart::Image>(result.parts[i].kind)) << i;
  // Parts 5 and 6 are the PNGs past the fourth and part 7 is the JPEG; all three get the same
  // text.
  for (std::size_t i = 5; i <= 7; ++i) EXPECT_EQ(text_of(result, i), "[image omitted: image resolver unavailable]") << i;
  EXPECT_EQ(text_of(result, 8), "[unsupported tool content omitted]");

  // A base64 text that is not canonical, and an image past the budget.
  const auto second = tools.convert(json_of(R"({"isError": true, "content": [
      {"type": "image", "mimeType": "image/png", "data": "iVBORw0KGgo"}]})"));
  // The flag comes from the tool's own answer. An omitted image does not set it, as the first
  // result shows.
  EXPECT_TRUE(second.is_error);
  EXPECT_EQ(text_of(second), "[image omitted: image resolver unavailable]");
  // 1920 × 1080 is 2073600 pixels and uses the whole budget, so the 10 × 10 image after it is left
  // out although it is just the second.
  json::Value::Array large = {image_item(png_base64(1920, 1080, 3)), image_item(png_base64(10, 10, 4))};
  const auto third = tools.convert(json::Value::object({{"content", json::Value::array(std::move(large))}}));
  ASSERT_EQ(third.parts.size(), 2U);
  EXPECT_TRUE(std::holds_alternative<ToolPart::Image>(third.parts[0].kind));
  EXPECT_EQ(text_of(third, 1), "[image omitted: image resolver unavailable]") << "the budget is spent";
}

TEST(NativeTools, ApprovalAndCoreSets) {
  for (const char* name : {"export_png", "import_svg", "new_project", "discard_recovery", "attach_library"}) {
    EXPECT_TRUE(tool_requires_approval(name)) << name;
  }
  // Near misses: no underscore, a name that is in neither rule, a similar verb and a capital
  // letter. None of them may ask for approval.
  for (const char* name : {"exportpng", "screenshot", "detach_library", "Export_png"}) {
    EXPECT_FALSE(tool_requires_approval(name)) << name;
  }
  EXPECT_TRUE(is_core_tool("set_auto_layout"));
  EXPECT_FALSE(is_core_tool("redo"));
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::app::agent
