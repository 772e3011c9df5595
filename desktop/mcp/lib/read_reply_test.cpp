/*
 * Feeds hand-built replies and records to read_reply and the readback writers, then checks the
 * JSON that comes back. Small builders supply fixed ids, version stamps and sparse nodes, while
 * the larger ones supply records full of edge values. The first tests look up single members or
 * compare short texts. The golden tests pass named replies through tool_results and hand the
 * joined text to expect_golden. The last tests hold the text writer to the value writer and wrap
 * one reply in another. Ids and stamps are constants, so the same records give the same text on
 * each run.
 */
#include "mcp/lib/read_reply.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/json/writer.hpp"
#include "base/system/testing/checkout_folder.hpp"
#include "mcp/lib/tool_result.hpp"
#include "mcp/readback/json_out.hpp"
#include "mcp/readback/node_json.hpp"
#include "mcp/readback/scenes_json.hpp"
#include "mcp/readback/shorten_floats.hpp"
#include "mcp/readback/state_json.hpp"
#include "mcp/readback/values_json.hpp"
#include "protocol/testing/node_records.hpp"

namespace florn::mcp {
namespace FLORN_UNIT {

using protocol::Event;
using protocol::Reply;

// Both ids are fixed and only the revision varies. kStamp is the written form of version(7), so a
// test that compares with it has to pass that revision.
protocol::ProjectVersion version(std::uint64_t revision) {
  return {base::Uuid::parse("0190a000-0000-7000-8000-00000000000a").value(),
          domain::DocumentId::from_str("0190a000-0000-7000-8000-00000000000b").value(), revision};
}
// The stamp's members stand in name order, and the revision is quoted text, not a number.
const std::string kStamp =
    R"({"document":"0190a000-0000-7000-8000-00000000000b","revision":"7","session":"0190a000-0000-7000-8000-00000000000a"})";

// Keeps the object's own order and puts a space after each name. An expected string therefore ends
// in a space, and it fails on a missing, extra or moved member.
std::string names_of(const json::Value& object) {
  std::string out;
  for (const auto& member : object.as_object()) (out += member.name) += " ";
  return out;
}

// The literal stops one digit short of a full id and `last` completes it: '1' gives an id ending
// in 0001. It has to be a hexadecimal digit, or the parse yields no id to unwrap.
domain::NodeId node_id(char last) {
  return domain::NodeId::from_uuid(base::Uuid::parse(std::string("0190a000-0000-7000-8000-00000000000") + last).value());
}

// Sets just a handle, a kind and a width and leaves the rest at the record's defaults, which is
// how the tests reach null and omitted members.
protocol::NodeView view(char last) {
  protocol::NodeView node;
  node.handle = node_id(last);
  node.kind = "frame";
  node.width = 100;
  return node;
}

TEST(ReadReply, WritesExportsAndProjectsWithDecimalTexts) {
  Reply::Exported exported;
  exported.locator = {*application::documents::ProjectRootId::from_value(3), "out/a.png"};
  exported.width = 10;
  exported.height = 20;
  exported.bytes = 1234;
  const auto out = read_reply(Reply{exported}, version(7));
  ASSERT_TRUE(out.has_value()) << out.error();
  // Names come out sorted, whatever order the fields were set in. The byte count and the root are
  // read as strings below, so 1234 has to arrive as quoted text.
  EXPECT_EQ(names_of(out->value()), "bytes contentHash height path root version width ");
  EXPECT_EQ(out->find("bytes")->as_string(), "1234");
  EXPECT_EQ(out->find("root")->as_string(), "3");
  EXPECT_EQ(json::to_text(*out->find("version")), kStamp);

  Reply::Project project;
  project.name = "Plan";
  project.scenes = 2;
  const auto opened = read_reply(Reply{project}, version(7));
  ASSERT_TRUE(opened.has_value());
  // An unset root, path or theme keeps its member and reads null, whereas leftOutAssets is missing
  // altogether while its list is empty.
  EXPECT_EQ(names_of(opened->value()), "activeTheme libraries name path pixel_grid root scenes snap_to_pixel version ");
  EXPECT_TRUE(opened->find("root")->is_null());
  EXPECT_TRUE(opened->find("path")->is_null());
  EXPECT_TRUE(opened->find("activeTheme")->is_null());

  // A save that went without an asset names it.
  project.left_out_assets = {*domain::AssetId::from_str("b3-" + std::string(64, 'c'))};
  // This is the project from above with its asset list filled and a new revision, so the extra
  // name expected below can come only from left_out_assets.
  const auto saved = read_reply(Reply{project}, version(8));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(names_of(saved->value()),
            "activeTheme leftOutAssets libraries name path pixel_grid root scenes snap_to_pixel version ");
  EXPECT_EQ(json::to_text(*saved->find("leftOutAssets")), R"(["b3-)" + std::string(64, 'c') + R"("])");
}

TEST(ReadReply, ReadsNodesFromStateReplies) {
  Reply::State both;
  // Nodes goes in first and Node second, and the answer is the single node: its handle ends in 2
  // and its fields sit at the top level, with the version beside them.
  both.events.push_back(Event{Event::Nodes{{view('1')}, 4}});
  both.events.push_back(Event{Event::Node{base::Shared<protocol::NodeView>(view('2'))}});
  const auto single = read_reply(Reply{both}, version(7));
  ASSERT_TRUE(single.has_value()) << single.error();
  EXPECT_EQ(single->find("handle")->as_string(), "0190a000-0000-7000-8000-000000000002");
  EXPECT_NE(single->find("version"), nullptr);

  // Here the event that wins comes first. The answer has Picked's two rows and hidden 0, not the
  // one row and hidden count 4 of the Nodes event. Taken with the case above, the choice rests on
  // the kind of event and not on its position.
  Reply::State listed;
  listed.events.push_back(Event{Event::Picked{{view('1'), view('2')}}});
  listed.events.push_back(Event{Event::Nodes{{view('3')}, 4}});
  const auto picked = read_reply(Reply{listed}, version(7));
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->find("hidden")->as_unsigned(), 0U);
  EXPECT_EQ(picked->find("nodes")->as_array().size(), 2U);
}

// The error carries the reply's contents as well as its kind, so these texts also pin how fields,
// lists and strings are shown: the two icon names appear quoted inside brackets.
TEST(ReadReply, RefusesKindsToolsReadThemselves) {
  struct Case {
    Reply reply;
    std::string text;
  };
  const Case cases[] = {
      {Reply{Reply::Ok{}}, "Unexpected editor reply: Ok"},
      {Reply{Reply::Recovery{}}, "Unexpected editor reply: Recovery([])"},
      {Reply{Reply::Icons{2, {"a", "b"}}}, R"(Unexpected editor reply: Icons { total: 2, names: ["a", "b"] })"},
      {Reply::refused("no"), R"(Unexpected editor reply: Refused("no"))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto out = read_reply(c.reply, version(1));
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error(), c.text);
  }
  // An asset id shows its digest bytes, never its "b3-" text.
  std::string zeros;
  // The separator goes before each entry but the first, so the 32 numbers are joined without a
  // trailing comma.
  for (int i = 0; i < 32; ++i) zeros += i == 0 ? "0" : ", 0";
  EXPECT_EQ(read_reply(Reply{Reply::AssetStatus{}}, version(1)).error(),
            "Unexpected editor reply: AssetStatus { asset: AssetId([" + zeros + "]), status: Unloaded }");
}

// A field can be written with its value, written as null or left out, and this test has examples
// of each. The member count holds for the node as set here: it moves when node_json gains a member
// or when one of the conditional ones applies.
TEST(NodeJson, WritesEveryMemberInNameOrder) {
  protocol::NodeView node = view('1');
  // JSON has no NaN, so this width has to come out as null and not as a bare token that a parser
  // would reject.
  node.width = std::numeric_limits<float>::quiet_NaN();
  node.blend_mode = domain::BlendMode::Darken;
  // A list that is present but empty has to read as [], not as null.
  node.fill = std::vector<domain::Paint>{};
  node.text_block = domain::TextBlock{};
  node.text_block->line_height.kind = domain::LineHeight::Auto{};
  // A scroll behaviour that is set but still at its defaults is left out of the answer.
  node.scroll_behaviour = domain::FrameScrollBehaviour{};
  const json::Value out = readback::node_json(node);
  EXPECT_EQ(out.as_object().size(), 44U);
  EXPECT_EQ(out.as_object().front().name, "autoLayout");
  EXPECT_EQ(out.as_object().back().name, "y");
  EXPECT_TRUE(out.find("width")->is_null());
  EXPECT_TRUE(out.find("parent")->is_null());
  EXPECT_EQ(out.find("blendMode")->as_string(), "normal");
  EXPECT_EQ(json::to_text(*out.find("fill")), "[]");
  EXPECT_EQ(json::to_text(*out.find("textBlock")->find("lineHeight")), R"({"kind":"auto","value":0.0})");
  EXPECT_EQ(out.find("noteKind"), nullptr);
  EXPECT_EQ(out.find("masked_by"), nullptr);
  EXPECT_EQ(out.find("scrollBehaviour"), nullptr);
  EXPECT_EQ(out.find("scrollPosition"), nullptr);
  EXPECT_TRUE(out.find("resolvedAppearance")->is_null());

  // One changed setting brings back the whole object: scrollBehaviour then has 4 members, not just
  // the snap. A sticky position likewise makes scrollPosition appear.
  node.scroll_behaviour->snap = domain::ScrollSnap::Page;
  node.scroll_position.kind = domain::ScrollPosition::Sticky{};
  const json::Value scrolled = readback::node_json(node);
  EXPECT_EQ(scrolled.find("scrollBehaviour")->as_object().size(), 4U);
  EXPECT_NE(scrolled.find("scrollPosition"), nullptr);
}

// Status, layers and tool are each required, and the refusal names the one that is missing. A
// selection is optional: without its event the member is still there and reads null.
TEST(StateJson, RefusesMissingEventsInOrderAndWritesTheRest) {
  protocol::Status status;
  // The answer has to show this -1 as a null index, not as a number.
  status.scene = -1;
  status.three_d = true;
  const Event status_event{Event::StatusChanged{base::Shared<protocol::Status>(status)}};
  // The 17 belongs to the event and not to the layer, yet it has to reappear as text in the row's
  // view member.
  const Event layers{Event::Layers{base::Shared(std::vector<protocol::Layer>{protocol::Layer{}}), 0, 17}};
  const Event tool{Event::ToolChanged{}};
  struct Case {
    std::vector<Event> events;
    std::string refusal;
  };
  const Case cases[] = {
      {{layers, tool}, "The editor did not report status."},
      {{status_event, tool}, "The editor did not report layers."},
      {{status_event, layers}, "The editor did not report toolChanged."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refusal);
    EXPECT_EQ(readback::state_json(c.events, version(1)).error(), c.refusal);
  }
  const std::vector<Event> events = {status_event, layers, tool};
  const auto state = readback::state_json(events, version(1));
  ASSERT_TRUE(state.has_value());
  EXPECT_EQ(names_of(*state->find("camera")), "distance pitch target yaw ");
  EXPECT_TRUE(state->find("scene")->find("index")->is_null());
  EXPECT_TRUE(state->find("selection")->is_null());
  EXPECT_EQ(state->find("layers")->find("rows")->as_array()[0].find("view")->as_string(), "17");
  EXPECT_EQ(state->find("tool")->as_string(), "select");

  protocol::Selection selection;
  // Nothing was set on this selection, so the 84 entries do not depend on values a test supplies.
  EXPECT_EQ(readback::selection_json(selection).find("inspector")->find("values")->as_array().size(), 84U);
}

TEST(ReadReply, WritesEmptyListsAsEmptyArrays) {
  struct Case {
    Reply reply;
    std::string text;
  };
  // The shared tail of the expected texts opens with a comma and closes the object. That works
  // because version sorts after each of the other member names used here.
  const std::string stamp = R"(,"version":)" + kStamp + "}";
  const Case cases[] = {
      {Reply{Reply::Comments{}}, R"({"comments":[])" + stamp},
      {Reply{Reply::Diagnostics{}}, R"({"rows":[],"truncated":false)" + stamp},
      {Reply{Reply::ProjectRoots{}}, R"({"roots":[])" + stamp},
      {Reply{Reply::Batched{}}, R"({"nodes":[])" + stamp},
      {Reply{Reply::State{{Event{Event::Nodes{}}}}}, R"({"hidden":0,"nodes":[])" + stamp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto out = read_reply(c.reply, version(7));
    ASSERT_TRUE(out.has_value()) << out.error();
    EXPECT_EQ(json::to_text(out->value()), c.text);
  }
}

TEST(ScenesJson, FindsTheActiveSceneByItsRow) {
  protocol::SceneHandleRow first;
  first.id = domain::SceneId::from_uuid(base::Uuid::parse("0190a000-0000-7000-8000-000000000001").value());
  first.name = "One";
  // The copy keeps the name One and gets its own id, so only the id tells the two rows apart.
  protocol::SceneHandleRow copy = first;
  copy.id = domain::SceneId::from_uuid(base::Uuid::parse("0190a000-0000-7000-8000-000000000002").value());
  copy.is_private = true;
  copy.main = first.id;
  const std::vector<protocol::SceneHandleRow> rows = {first, copy};
  const json::Value active = readback::scenes_json(rows, first.id, version(7));
  // Both members give the row's position counted from zero, so the first scene is 0 and must not
  // be mistaken for no scene.
  EXPECT_EQ(active.find("active")->as_unsigned(), 0U);
  EXPECT_EQ(active.find("activeIndex")->as_unsigned(), 0U);
  EXPECT_EQ(json::to_text(active.find("scenes")->as_array()[1]),
            R"({"active":false,"handle":"0190a000-0000-7000-8000-000000000002","index":1,)"
            R"("main":"0190a000-0000-7000-8000-000000000001","name":"One","private":true,"threeD":false})");
  // An id outside the rows leaves both positions null and the first row unflagged, but
  // activeHandle still carries the id that was passed in.
  const auto elsewhere = domain::SceneId::from_uuid(base::Uuid::parse("0190a000-0000-7000-8000-000000000009").value());
  const json::Value unmatched = readback::scenes_json(rows, elsewhere, version(7));
  EXPECT_TRUE(unmatched.find("active")->is_null());
  EXPECT_TRUE(unmatched.find("activeIndex")->is_null());
  EXPECT_EQ(unmatched.find("activeHandle")->as_string(), "0190a000-0000-7000-8000-000000000009");
  EXPECT_FALSE(unmatched.find("scenes")->as_array()[0].find("active")->as_bool());

  // A default report still writes 42 members. The comment tool names are present without being set
  // here, while a list with no entries reads [].
  const json::Value capabilities = readback::capabilities_json(protocol::CapabilityReport{});
  EXPECT_EQ(capabilities.as_object().size(), 42U);
  EXPECT_EQ(json::to_text(*capabilities.find("commentTools")),
            R"(["list_comments","reply_to_comment","resolve_comment"])");
  EXPECT_EQ(json::to_text(*capabilities.find("themeChoices")), "[]");
}

// The largest revision, 2^64 - 1, lies far beyond 2^53, up to which a double holds each integer
// exactly. A client that reads numbers as doubles would lose the last digits; as text all twenty
// survive.
TEST(Version, WritesTheRevisionAsDecimalText) {
  const json::Value stamp = readback::version(version(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(stamp.find("revision")->as_string(), "18446744073709551615");
}


// A node record with the kinds the full frame leaves out: every other paint,
// effect and override kind, a star, a note, an automatic line height, a
// sticky scroll position and numbers a client cannot hold.
protocol::NodeView varied_node() {
  // The lines below unwrap the parent, the text block, the first text span and the resolved
  // appearance with its fill, so they depend on full_frame supplying all of these.
  protocol::NodeView node = protocol::testing_records::full_frame(7);
  node.kind = "note";
  node.note_kind = domain::NoteKind::Prompt;
  node.masked_by.reset();
  // These four values probe number writing: NaN, negative zero, a very small value, and
  // 123456.789, whose nearest float is 123456.7890625.
  node.width = std::numeric_limits<float>::quiet_NaN();
  node.height = -0.0F;
  node.x = 1e-7F;
  node.y = 123456.789F;
  node.shape = domain::Shape{domain::Shape::Star{6, 0.25F}};
  domain::Gradient ramp;
  ramp.kind = domain::GradientKind::Radial;
  ramp.center = {0.5F, 0.25F};
  ramp.size = {1, 2};
  ramp.rotation = 33.3F;
  ramp.stops = {{domain::Rgba{1, 0, 0, 1}, 0}, {domain::Rgba{0, 0.1F, 0.2F, 0.3F}, 0.75F}};
  domain::Paint::MeshGradient mesh;
  mesh.rows = 2;
  mesh.columns = 2;
  // Remainder and integer division lay the points out row by row: i from 0 to 3 gives (0,0),
  // (1,0), (0,1), (1,1). The division has to happen before the cast, or the second coordinate
  // would take halves.
  for (int i = 0; i < 4; ++i) {
    mesh.points.push_back({{static_cast<float>(i % 2), static_cast<float>(i / 2)}, domain::Rgba{0.2F, 0.4F, 0.6F, 1}});
  }
  mesh.enabled = false;
  node.fill = std::vector<domain::Paint>{{domain::Paint::Gradient{ramp, true}},
                                         {std::move(mesh)},
                                         {domain::Paint::Image{std::nullopt, domain::ImageFit::Fit, 0.5F, true}}};
  node.effects = {{domain::Effect::InnerShadow{{1, -2}, 3, 4, domain::Rgba{0, 0, 0, 0.5F}, false}},
                  {domain::Effect::LayerBlur{6, true}},
                  {domain::Effect::BackgroundBlur{8, false}}};
  node.text_block->line_height.kind = domain::LineHeight::Auto{};
  node.text_spans[0].color_style.reset();
  node.scroll_position.kind = domain::ScrollPosition::Sticky{};
  node.scroll_behaviour.reset();
  // One path, parent then node, serves all the overrides, so they differ only in key, value and
  // the last flag, which is true just for the fill.
  const std::vector<domain::NodeId> path = {*node.parent, node.handle};
  node.overrides = {{path, domain::OverrideKey::Text, {domain::OverrideValue::Text{"over"}}, false},
                    {path, domain::OverrideKey::Fill, {domain::OverrideValue::Fill{node.resolved_appearance->fill.value()}}, true},
                    {path, domain::OverrideKey::Visible, {domain::OverrideValue::Visible{false}}, false},
                    {path, domain::OverrideKey::Opacity, {domain::OverrideValue::Opacity{0.3F}}, false},
                    {path, domain::OverrideKey::CornerRadius, {domain::OverrideValue::CornerRadius{}}, false}};
  // Leaves an appearance that is present but lacks its strokes, a different case from a node whose
  // whole resolvedAppearance is null.
  node.resolved_appearance->strokes.reset();
  return node;
}

// Compares `text` with the golden file of that name, or rewrites the file
// when FLORN_UPDATE_GOLDEN is set (after a deliberate change to an answer).
void expect_golden(const std::string& file, const std::string& text) {
  // Building the path from the checkout folder keeps the lookup independent of the directory the
  // test is started in.
  const std::string path = florn::base_testing::checkout_folder() + "/desktop/mcp/lib/golden/" + file;
  // Only the variable's presence counts, so an empty or zero value also rewrites the file. In that
  // mode nothing is compared, and a changed answer shows up only as a change in the golden file.
  if (std::getenv("FLORN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path) << text;
    return;
  }
  std::ifstream in(path);
  // ASSERT_TRUE returns from this function alone and the calling test carries on, which is
  // harmless while expect_golden is the last call in its callers.
  ASSERT_TRUE(in) << "no golden file " << path;
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str());
}

// Each reply's tool result, pretty-printed, under a "== name" line.
std::string tool_results(const std::vector<std::pair<std::string, Reply>>& replies) {
  std::string text;
  for (const auto& [name, reply] : replies) {
    // A failed outcome is turned into a result too, so a refused reply would appear as text under
    // its heading and surface as a golden mismatch.
    const json::Value result = tool_result(read_reply(reply, version(42)));
    // Headings and order are part of the golden text, so renaming, adding or moving a reply
    // changes the file.
    text += "== " + name + "\n" + json::to_text(result, {.layout = json::Layout::Pretty}) + "\n";
  }
  return text;
}

// The tool results of node-bearing state replies, text for text, against
// golden/read_back.txt.
TEST(ReadReply, NodeResultsMatchTheirGoldenText) {
  protocol::Event::Nodes nodes;
  // The rows run from a full record through the varied one to a nearly empty one, so members are
  // seen filled, unusual and absent.
  nodes.rows = {protocol::testing_records::full_frame(0), varied_node(), view('9')};
  nodes.hidden = 2;
  protocol::Event::Picked picked;
  picked.rows = {varied_node()};
  const std::vector<std::pair<std::string, Reply>> replies = {
      {"nodes", Reply{Reply::State{{Event{std::move(nodes)}}}}},
      {"node", Reply{Reply::State{{Event{Event::Node{base::Shared<protocol::NodeView>(protocol::testing_records::full_frame(3))}}}}}},
      {"picked", Reply{Reply::State{{Event{std::move(picked)}}}}},
  };
  expect_golden("read_back.txt", tool_results(replies));
}

// A selection with every optional part and each of the inspector's lists,
// among them a list the editor reports as absent.
protocol::Selection full_selection() {
  const protocol::NodeView node = protocol::testing_records::full_frame(1);
  protocol::Selection selection;
  selection.name = "Card \"1\"";
  selection.kind = "frame";
  selection.count = 3;
  selection.x = 10.25F;
  selection.y = -0.0F;
  selection.width = 0.1F;
  selection.height = 1e-7F;
  // 2^24 + 1 does not fit a float and rounds to 16777216, so the answer can show only that
  // neighbour.
  selection.rotation = 16777217.0F;
  selection.opacity = 0.3F;
  // Infinity has no JSON number either, and here it sits inside an array, where its place cannot
  // simply be dropped without shifting the corner after it.
  selection.corner_radius = std::array<float, 4>{1, 2.5F, std::numeric_limits<float>::infinity(), 0};
  selection.visible = true;
  selection.locked = false;
  selection.clips_content = true;
  selection.blend_mode = domain::BlendMode::Overlay;
  protocol::InspectorSelection& inspector = selection.inspector;
  using protocol::Property;
  inspector.supported = {Property{Property::Opacity{}}, Property{Property::PaintValue{}},
                         Property{Property::TextFamily{}}};
  // The literal is split because a \x escape takes in each hexadecimal digit that follows: without
  // the break, D would join 1e. The same holds for B and 1 after \x1f further down.
  inspector.values = {Property{Property::TextFamily{"Inter\x1e" "Display"}}, Property{Property::Opacity{0.1F}},
                      Property{Property::CornerRadius{1, 2, 3, 4}}, Property{Property::Opacity{0.9F}}};
  inspector.numbers = {1.5F, std::nullopt, 0.1F, std::numeric_limits<float>::quiet_NaN()};
  // The paints pair an absent list with the node's own, while the strokes and effects below pair a
  // filled list with an empty one, so absent and empty both reach the golden text.
  inspector.paints = std::vector<protocol::PaintList>{std::nullopt, node.fill};
  inspector.strokes = std::vector<protocol::StrokeList>{node.strokes, std::vector<domain::Stroke>{}};
  inspector.effects = std::vector<std::vector<domain::Effect>>{node.effects, {}};
  inspector.export_view = protocol::ExportView{std::numeric_limits<std::uint64_t>::max(), node.exports,
                                               {"Root A", "Root \x1f" "B"}, "ready"};
  return selection;
}

protocol::Status status_2d() {
  protocol::Status status;
  status.editing_path = node_id('2');
  status.scene = 2;
  status.scene_name = "Home \x1f" "1";
  status.frames = std::numeric_limits<std::uint64_t>::max();
  status.quads = 12;
  status.glyphs = 0;
  status.mesh_triangles = 7;
  status.instance_targets_rendered = 1;
  status.cpu_ms = 0.1;
  status.cpu_p50_ms = 1e-7;
  status.cpu_p99_ms = std::numeric_limits<double>::quiet_NaN();
  status.cursor = {12.5F, -0.0F};
  status.viewport = {1280, 720};
  status.zoom = 1.25F;
  status.target = {100.1F, -3e-6F, 9};
  status.journal_warning = "Unsaved work at risk: No space left on device";
  return status;
}

// The largest stamp, which the answer writes as a string.
constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

std::vector<protocol::Layer> layer_rows() {
  protocol::Layer frame;
  frame.name = "Frame \"1\"";
  frame.icon = "frame";
  frame.selected = true;
  protocol::Layer text;
  text.visible = false;
  text.locked = true;
  text.expanded = false;
  text.icon = "text";
  text.depth = 255;
  // The group starts as a copy of the frame and so shares its name and icon. Across the rows,
  // expanded is left at its default, set to false and set to true.
  protocol::Layer group = frame;
  group.expanded = true;
  group.selected = false;
  group.depth = 1;
  return {frame, text, group};
}

Event status_event(const protocol::Status& status) {
  return Event{Event::StatusChanged{base::Shared<protocol::Status>(status)}};
}

// The state answers, text for text, against golden/state_read_back.txt: a
// 2D scene with a full selection, a 3D scene without one, and a bare
// selection whose optional parts are all absent.
TEST(ReadReply, StateResultsMatchTheirGoldenText) {
  const Event layers{Event::Layers{base::Shared(layer_rows()), 3, kAllOnes}};
  protocol::Status three_d;
  three_d.three_d = true;
  three_d.scene = -1;
  three_d.scene_name = "Space";
  // 1e300 is far outside the range of a float, so this timing has to be written from a double
  // without narrowing. The 3e38 in the target still fits, as the largest float is about 3.4e38.
  three_d.cpu_p99_ms = 1e300;
  three_d.zoom = 1e20F;
  three_d.pitch = 16777217.0F;
  three_d.yaw = -45.5F;
  three_d.target = {1, 2, 3e38F};
  protocol::Selection bare;
  bare.name = "";
  bare.kind = "mixed";
  // The events arrive in different orders, tool first in one reply and layers first in another,
  // and the 3D reply has no Selected event. The answer therefore has to gather them by kind.
  const std::vector<std::pair<std::string, Reply>> replies = {
      {"state", Reply{Reply::State{{status_event(status_2d()), layers, Event{Event::ToolChanged{protocol::Tool::Pen}},
                                    Event{Event::Selected{base::Shared<protocol::Selection>(full_selection())}}}}}},
      {"state 3d", Reply{Reply::State{{Event{Event::ToolChanged{protocol::Tool::Agent}}, status_event(three_d),
                                       Event{Event::Layers{base::Shared(std::vector<protocol::Layer>{}), 0}}}}}},
      {"bare selection", Reply{Reply::State{{layers, status_event(status_2d()), Event{Event::ToolChanged{}},
                                             Event{Event::Selected{base::Shared<protocol::Selection>(bare)}}}}}},
  };
  expect_golden("state_read_back.txt", tool_results(replies));
}

// Both outputs of the writers give one answer: the text is what the value
// reads as once shortened and written, record for record.
TEST(ReadbackWriters, WriteTheTextOfTheirValues) {
  // Runs the same writer twice, once into text and once into a value tree, so a lambda passed here
  // must not use up what it captures.
  const auto agree = [](const auto& write) {
    readback::TextOut text;
    write(text);
    json::Value tree = readback::tree_of(write);
    // Shortening has to come before the comparison, because a float widened to double shows extra
    // digits: 0.1F becomes 0.10000000149011612.
    readback::shorten_floats(tree);
    EXPECT_EQ(text.take(), json::to_text(tree, {.layout = json::Layout::Pretty}));
  };
  // No stamp is passed in this loop; the call after it repeats the varied node with one, so both
  // forms are compared.
  for (const protocol::NodeView& node : {protocol::testing_records::full_frame(0), varied_node(), view('9')}) {
    agree([&](readback::JsonOut& out) { readback::write_node(out, node, nullptr); });
  }
  const protocol::ProjectVersion stamp = version(9);
  agree([&](readback::JsonOut& out) { readback::write_node(out, varied_node(), &stamp); });
  for (const protocol::Selection& selection : {full_selection(), protocol::Selection{}}) {
    agree([&](readback::JsonOut& out) { readback::write_selection(out, selection); });
  }
  const std::vector<Event> events = {status_event(status_2d()),
                                     Event{Event::Layers{base::Shared(layer_rows()), 3, kAllOnes}},
                                     Event{Event::ToolChanged{}}};
  // The assertion leaves only the lambda, so after a refusal the comparison in `agree` still runs.
  agree([&](readback::JsonOut& out) { ASSERT_TRUE(readback::write_state(out, events, stamp).has_value()); });
  // The value forms of single records.
  EXPECT_EQ(json::to_text(readback::sizing_axis_json({domain::SizingMode::Hug, 10.0F, std::nullopt})),
            R"({"max":null,"min":10.0,"mode":"hug"})");
  EXPECT_EQ(json::to_text(readback::strokes_json({})), "[]");
  EXPECT_EQ(json::to_text(readback::text_spans_json({})), "[]");
}

// An import report adds its diagnostics to the answer it wraps, a written
// one included.
TEST(ReadReply, AddsImportDiagnosticsToTheAnswerTheyWrap) {
  const Reply report{Reply::ZqvReport{{{"a/b", "no fonts"}}, base::Shared<Reply>(Reply{Reply::State{{Event{Event::Nodes{}}}}})}};
  const auto out = read_reply(report, version(7));
  ASSERT_TRUE(out.has_value()) << out.error();
  // The diagnostics sort ahead of hidden and nodes, and each entry's message ahead of its path,
  // though the record gives the path first. The merged answer has one version, not one for each
  // reply.
  EXPECT_EQ(json::to_text(out->value()),
            R"({"diagnostics":[{"message":"no fonts","path":"a/b"}],"hidden":0,"nodes":[],"version":)" + kStamp + "}");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp
