// Image and outside-tool imports over the control port from the real
// `Florn` under Xvfb on lavapipe: a PNG placed by sibling index, the 2D
// scene and playback refusals, and Tovrek documents imported, refused for
// their encoding or by the importer, with the report of a good one.

#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/live_editor.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "base/text/format.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace FLORN_UNIT {
namespace {

using namespace florn;
using namespace florn::app::testing;
using protocol::ReadRequest;
using protocol::Reply;
using protocol::Request;

// Passed to `insert` as a position beyond every existing child, so nodes are appended and keep the
// order in which they were inserted.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();
// What `refusal_of` is expected to give for a reply that is not a refusal. Comparing with it makes
// a failed step print the refusal's text.
const std::string kServed = "<not refused>";

class ImportsEndToEnd : public LiveEditor {
 protected:
  // Written in binary with an explicit length, so the zero bytes of a PNG and the invalid bytes of
  // `bad.zqv` reach the disk unchanged.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root() / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
};

// Null when the reply holds another kind. The pointer leads into `reply`, so a result that is read
// later needs a named reply; a temporary will do only for a check against null.
template <typename T>
const T* as(const Reply& reply) {
  return std::get_if<T>(&reply.value);
}

struct Prepared {
  domain::Document document = domain::Document::untitled();
  domain::SceneId flow, space;
  domain::NodeId holder;
  std::vector<domain::NodeId> children;
};

// "Flow" (opened first): the frame "Holder" with three children; "Space": a
// 3D scene.
Prepared prepared_document() {
  Prepared p;
  domain::Scene flow = domain::Scene::new_with_root("Flow", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node holder =
      renderer::scene_draw::new_node_owned_name("Holder", domain::NodeData{domain::Frame::with_size(300, 200)});
  // The id is taken before the node is moved into the scene, after which `holder` can no longer be
  // relied on.
  p.holder = holder.id;
  EXPECT_TRUE(flow.insert(flow.root(), std::move(holder), kEnd).has_value());
  for (int i = 0; i < 3; ++i) {
    domain::Node child = renderer::scene_draw::new_node_owned_name(
        fmt::format("c{}", i), domain::NodeData{domain::Frame::with_size(10, 10)});
    p.children.push_back(child.id);
    EXPECT_TRUE(flow.insert(p.holder, std::move(child), kEnd).has_value());
  }
  p.flow = p.document.add_scene(std::move(flow));
  const domain::SceneCamera eye{domain::SceneCamera::Perspective{{0, 5, 10}, {0, 0, 0}, 0.9F, 0.5F, 500.0F}};
  const domain::Scene space = domain::Scene::new_with_root("Space", eye);
  // `new_with_root` takes no kind, so the scene is built a second time from its own parts, this
  // time as ThreeD. It is added after "Flow", which makes it number 1 for the scene command used
  // in the test.
  p.space = p.document.add_scene(domain::Scene(space.id(), space.name(), domain::SceneKind::ThreeD, eye,
                                               space.prototype_device(), space.root(), space.nodes()));
  return p;
}

Request png_import(const domain::NodeId& parent, std::uint64_t index) {
  protocol::ImageImport import;
  import.root = LiveEditor::at("").root;
  import.path = "photo.png";
  import.parent = parent;
  import.index = index;
  import.name = "Photo";
  return Request{Request::PngImport{import}};
}

Request zqv_import(std::string path) {
  return Request{protocol::ZqvImport{true, LiveEditor::at("").root, std::move(path)}};
}

// The children of `parent` in the open scene's listing, in order.
std::vector<domain::NodeId> children_of(Control& control, const domain::NodeId& parent) {
  std::vector<domain::NodeId> ids;
  const Reply nodes = control.ask(Request{ReadRequest{ReadRequest::Nodes{}}}, false);
  const auto* state = as<Reply::State>(nodes);
  // A refusal or an empty state gives an empty list, so the caller's comparison fails with a
  // readable difference instead of a crash.
  if (state == nullptr || state->events.empty()) return ids;
  for (const auto& row : std::get<protocol::Event::Nodes>(state->events.at(0).value).rows) {
    if (row.parent == parent) ids.push_back(row.handle);
  }
  return ids;
}

TEST_F(ImportsEndToEnd, ImagesAndTovrekDocumentsImportOverThePortWithTheirRefusals) {
  const Prepared p = prepared_document();
  const auto saved = store()->save(at("imports.florn"), p.document, nullptr);
  ASSERT_TRUE(saved) << saved.error().message();
  application::raster::testing::PngSpec spec;
  spec.width = 3;
  spec.height = 2;
  // 3 × 2 pixels with four samples each: 24 samples, all 120.
  spec.samples.assign(3 * 2 * 4, 120);
  const auto png = application::raster::testing::write_png(spec);
  put("photo.png", std::string(png.begin(), png.end()));
  put("photo.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)");
  put("Deck.zqv", R"({"version": "2.5", "children": [{"id": "r", "type": "rectangle", "width": 10, "height": 10}]})");
  // The byte C3 opens a two-byte UTF-8 sequence, but 28 is "(", not a continuation byte, so the
  // text is not valid UTF-8.
  put("bad.zqv", "{\"version\": \"\xC3\x28\"}");
  // Valid UTF-8 and valid JSON, but an array where an object is expected: it passes the encoding
  // check and is refused by the importer.
  put("broken.zqv", "[]");

  auto editor = launch("imports");
  ASSERT_TRUE(editor->wait_for_log("control surface open")) << editor->output();
  Control control(port(), token());
  const Request open{protocol::Project{protocol::Project::Open{false, at("imports.florn").root, "imports.florn"}}};
  ASSERT_NE(as<Reply::Project>(control.ask_until_served(open)), nullptr) << editor->output();
  ASSERT_NE(as<Reply::SceneList>(control.ask_until_served(Request{ReadRequest{ReadRequest::Scenes{}}}, false)),
            nullptr);

  // Sibling index 4 of 3 children is refused (once the image workspace the
  // opened project asked for is there); 3 lands last.
  std::string past = refusal_of(control.ask(png_import(p.holder, 4), true));
  // Only this one refusal is asked again. Any other answer, or the end of the time allowed, leaves
  // the loop and is judged by the comparison below. The repeated request is always the one with
  // index 4, which is refused in any case, so no attempt can add a node.
  for (const auto give_up = Clock::now() + kPatience;
       past == "the image asset workspace is not ready" && Clock::now() < give_up;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    past = refusal_of(control.ask(png_import(p.holder, 4), true));
  }
  EXPECT_EQ(past, "sibling index 4 is past the parent child count 3");
  // With three children the valid positions are 0 to 3, and 3 is the place after the last one.
  Reply placed = control.ask_until_served(png_import(p.holder, 3));
  ASSERT_NE(as<Reply::Batched>(placed), nullptr) << refusal_of(placed) << editor->output();
  const domain::NodeId photo = as<Reply::Batched>(placed)->nodes.at(0);
  std::vector<domain::NodeId> expected = p.children;
  expected.push_back(photo);
  EXPECT_EQ(children_of(control, p.holder), expected);

  // Into the 3D scene: refused with the kind's word.
  ASSERT_EQ(refusal_of(control.ask(Request{protocol::Command{protocol::Command::Scene{1}}}, true)), kServed);
  // Index 0 would be in range, and "Holder" belongs to the other scene, so the answer also shows
  // that the scene's kind is judged before the parent.
  EXPECT_EQ(refusal_of(control.ask(png_import(p.holder, 0), true)), "PNG can only be imported into a 2D scene");
  // Back to "Flow", whose frame is the screen that playback starts on.
  ASSERT_EQ(refusal_of(control.ask(Request{protocol::Command{protocol::Command::Scene{0}}}, true)), kServed);

  // During playback an SVG import is refused before anything else.
  const Request start{protocol::PrototypeRequest{protocol::PrototypeRequest::Start{
      protocol::PrototypeScreen{protocol::PrototypeScreen::Artboard{p.flow, p.holder}}}}};
  const Reply playing = control.ask(start, true);
  ASSERT_NE(as<Reply::Prototype>(playing), nullptr) << refusal_of(playing);
  protocol::ImageImport svg;
  svg.root = at("").root;
  svg.path = "photo.svg";
  EXPECT_EQ(refusal_of(control.ask(Request{Request::SvgImport{svg}}, true)),
            "SVG import is disabled during prototype playback");
  // Stopping needs the id of the running session, which only the reply to the start request
  // carries. Playback ends here so that it cannot be the reason for a refusal further down.
  const base::Uuid session = as<Reply::Prototype>(playing)->snapshot->session;
  ASSERT_EQ(refusal_of(control.ask(Request{protocol::PrototypeRequest{protocol::PrototypeRequest::Stop{session, 1}}},
                                   false)),
            kServed);

  // Tovrek documents: the encoding, the importer's refusal with its one
  // prefix, then a good one with its report.
  EXPECT_EQ(refusal_of(control.ask(zqv_import("bad.zqv"), true)), "Tovrek source is not UTF-8");
  EXPECT_EQ(refusal_of(control.ask(zqv_import("broken.zqv"), true)),
            "Tovrek import refused: JSON: invalid type: sequence, expected struct ZqvDocument at line 1 column 1");
  const Reply deck = control.ask(zqv_import("Deck.zqv"), true);
  const auto* report = as<Reply::ZqvReport>(deck);
  ASSERT_NE(report, nullptr) << refusal_of(deck) << editor->output();
  ASSERT_EQ(report->report.size(), 1U);
  EXPECT_EQ(report->report[0].path, "version");
  EXPECT_EQ(report->report[0].message, "version 2.5 is read using the 2.21 schema");
  // The report wraps the reply that describes the project. The source has no name of its own, so
  // "Deck" comes from the file name `Deck.zqv`.
  const auto* summary = as<Reply::Project>(*report->nested);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->name, "Deck");
}

}  // namespace
}  // namespace FLORN_UNIT
