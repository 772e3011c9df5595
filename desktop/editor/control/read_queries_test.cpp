// The read queries over a real document session, without a window: each
// query with the reply it gives, what the host is asked for, the refusals
// while no scene is open, and what each request aims at.

#include "editor/control/read_queries.hpp"

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "application/documents/document_store.hpp"
#include "base/text/format.hpp"
#include "domain/document/document.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/note.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_instance.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "renderer/canvas/image_assets/image_assets.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using protocol::ReadRequest;
using protocol::Reply;

// The fixture builds a two-scene document with a `ReadQueries` over its session, camera, host and
// turn lookup, and the tests put tables of requests to it. Replies pass through `summary`, which
// flattens each into one line of text, so a table row is little more than a request and an
// expected string. Targets are compared directly as `FlashTarget` values. The queries hold
// references and a lookup rather than snapshots, so a test can change the host, the turn state or
// the selection and see the change in the next answer.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// Answers with marker refusals, so a reply shows which of its reads ran.
struct FakeHost final : ReadHost {
  // The first test's `Case` repeats these two defaults and writes both before each query, so a row
  // that closes the gate does not affect the next one.
  bool gate_open = true;
  bool surface_up = false;
  // The locator is filled in whatever the gate says. A project reply without a place therefore
  // shows that the query itself dropped it, while the libraries reply behind the same closed gate
  // keeps "a.florn".
  [[nodiscard]] Reply project_context() const override {
    Reply::Project project;
    project.locator = protocol::PackageLocator{};
    project.locator->path = "a.florn";
    project.scenes = 2;
    return Reply{std::move(project)};
  }
  [[nodiscard]] bool control_gate_open() const override { return gate_open; }
  [[nodiscard]] Reply diagnostics_report() override { return Reply::refused("the host's diagnostics"); }
  [[nodiscard]] Reply status_capture() override { return Reply::refused("the host's status"); }
  [[nodiscard]] bool capture_surface_up() const override { return surface_up; }
  [[nodiscard]] protocol::PrototypeSnapshot playback_snapshot() const override {
    protocol::PrototypeSnapshot snapshot;
    // A recognisable number, so that the playback case can tell that the reply came from this
    // snapshot.
    snapshot.revision = 7;
    return snapshot;
  }
};

// The scene comes with its root already made, and callers insert their nodes under `root()`.
domain::Scene flat_scene(std::string name) {
  return domain::Scene::new_with_root(std::move(name), domain::SceneCamera{domain::SceneCamera::Orthographic{}});
}

// The x offset keeps siblings apart, so a cursor point meets one node at most: "Home" starts at 0,
// "Broken" at 500 and "Card" at 900.
domain::Node named(std::string name, domain::NodeData data, float x = 0) {
  domain::Node node = scene_draw::new_node_owned_name(std::move(name), std::move(data));
  node.transform.translation = {x, 0, 0};
  return node;
}

// Scene "Flow" (open): frame "Home" holding the path "Line", a path "Broken"
// with a point at infinity, a comment "#1" whose last message's turn is
// "t1", and "Card", an instance of scene "Parts" (a frame "Button").
struct Fixture {
  // Members are initialised in the order they are declared, not in the order of this list.
  // `document()` writes the node and scene ids while `session` is being built, so those ids must
  // stay declared above `session`; below it, their own initialisation would come afterwards and
  // overwrite them.
  Fixture() : session(document(), clock), reads(host, session, camera, images, store, turns()) {}

  // Builds the document and, as a side effect, records the id of each node and scene the tests
  // refer to.
  domain::Document document() {
    domain::Document built = domain::Document::untitled();
    domain::Scene parts = flat_scene("Parts");
    domain::Node button_node = named("Button", domain::NodeData{domain::Frame::with_size(80, 30)});
    // The id is copied out before the node is moved into the scene; the same order holds for each
    // node below.
    button = button_node.id;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns one.
    EXPECT_TRUE(parts.insert(parts.root(), std::move(button_node), kEnd).has_value());
    // "Card" has to name this scene before the scene itself is moved into the document at the end.
    const domain::SceneId parts_id = parts.id();

    domain::Scene flow = flat_scene("Flow");
    domain::Node home_node = named("Home", domain::NodeData{domain::Frame::with_size(390, 844)});
    // One default interaction is enough for the reply to count 1.
    home_node.interactions.push_back(domain::Interaction{});
    home = home_node.id;
    EXPECT_TRUE(flow.insert(flow.root(), std::move(home_node), kEnd).has_value());
    domain::Path straight;
    // The two points span the expected bounds exactly, 0,0 to 50,10.
    straight.subpaths.push_back(domain::Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {50, 10}}, false));
    // The shift of 20 must not show in the path reply: the bounds there are local, so they start
    // at 0 and not at 20.
    domain::Node line_node = named("Line", domain::NodeData{std::move(straight)}, 20);
    line = line_node.id;
    EXPECT_TRUE(flow.insert(home, std::move(line_node), kEnd).has_value());
    // The infinite x makes the path query refuse this node, yet the node listing still shows it,
    // since a row there does not depend on finite geometry.
    domain::Path infinite;
    infinite.subpaths.push_back(
        domain::Subpath::polyline(std::vector<base::Vec2>{{0, 0}, {INFINITY, 0}}, false));
    domain::Node broken_node = named("Broken", domain::NodeData{std::move(infinite)}, 500);
    broken = broken_node.id;
    EXPECT_TRUE(flow.insert(flow.root(), std::move(broken_node), kEnd).has_value());
    domain::Note note;
    note.kind = domain::NoteKind::Comment;
    note.number = 1;
    note.thread.push_back(domain::CommentMessage{"person", "09:00 UTC", "Bigger?", {}, std::nullopt});
    // This message alone carries a turn id, so the thread's word can follow the turn lookup; the
    // person's message above has none.
    note.thread.push_back(domain::CommentMessage{"agent", "09:01 UTC", "On it", {}, "t1"});
    domain::Node comment_node = named("Comment", domain::NodeData{std::move(note)});
    comment = comment_node.id;
    EXPECT_TRUE(flow.insert(flow.root(), std::move(comment_node), kEnd).has_value());
    domain::SceneInstance instance;
    instance.scene = parts_id;
    instance.size = {80, 30};
    domain::Node card_node = named("Card", domain::NodeData{std::move(instance)}, 900);
    card = card_node.id;
    EXPECT_TRUE(flow.insert(flow.root(), std::move(card_node), kEnd).has_value());

    // "Flow" goes in first, which makes it `scenes()[0]`, the scene whose root the interactions
    // case asks about, and the first name in the scene listing.
    flow_id = built.add_scene(std::move(flow));
    parts_scene = built.add_scene(std::move(parts));
    return built;
  }

  // The lambda captures the fixture and reads `turn_state` at each call, so assigning the member
  // is enough to change later answers. A turn id other than "t1" is unknown and gives none.
  AgentTurnLookup turns() {
    return [this](std::string_view turn) -> std::optional<AgentTurnState> {
      if (turn == "t1") return turn_state;
      return std::nullopt;
    };
  }

  domain::NodeId home, line, broken, comment, card, button;
  domain::SceneId flow_id, parts_scene;
  std::optional<AgentTurnState> turn_state = AgentTurnState::Running;
  EditorClock clock;
  FakeHost host;
  // An 800 × 600 view centred on the scene origin.
  camera::Camera2d camera{{0.0F, 0.0F}, {800.0F, 600.0F}, 1.0F};
  // Both this and the store below stay empty on purpose of the cases: without image assets an
  // asset reads as unloaded, and without a store the roots listing has no rows.
  std::optional<image_assets::ImageAssets> images;
  std::shared_ptr<const application::documents::DocumentStore> store;
  DocumentSession session;
  // Declared last, so it is destroyed before the members it holds references to.
  ReadQueries reads;
};

// Writes each row as kind, name and depth, such as "path Line@1". No rows give an empty text,
// which is why the empty listing is expected as "nodes:" followed by two spaces.
std::string rows_text(const std::vector<protocol::NodeView>& rows) {
  std::string text;
  for (const auto& row : rows) {
    if (!text.empty()) text += ", ";
    text += fmt::format("{} {}@{}", row.kind, row.name, row.depth);
  }
  return text;
}

// One line naming what a reply holds: enough to tell each query's answer
// from every other's.
std::string summary(const Reply& reply) {
  // A reply holds one alternative at a time, so at most one of these probes matches and their
  // order does not matter.
  if (const auto* refused = std::get_if<Reply::Refused>(&reply.value)) return "refused: " + refused->message;
  if (const auto* list = std::get_if<Reply::SceneList>(&reply.value)) {
    std::string text = "scenes:";
    for (const auto& row : list->rows) {
      // The star marks the row whose id is the listing's open scene.
      text += " " + row.name + (list->open == row.id ? "*" : "");
    }
    return text;
  }
  if (const auto* styles = std::get_if<Reply::Styles>(&reply.value)) {
    return fmt::format("styles: {}", styles->rows.size());
  }
  if (const auto* instances = std::get_if<Reply::SceneInstances>(&reply.value)) {
    std::string text = "instances:";
    for (const auto& row : instances->rows) text += fmt::format(" {} ({} overrides)", row.name, row.overrides);
    return text;
  }
  if (const auto* comments = std::get_if<Reply::Comments>(&reply.value)) {
    std::string text = "comments:";
    for (const auto& thread : comments->threads) text += fmt::format(" #{} {}", thread.number, thread.status);
    return text;
  }
  if (const auto* roots = std::get_if<Reply::ProjectRoots>(&reply.value)) {
    return fmt::format("roots: {}", roots->rows.size());
  }
  if (const auto* project = std::get_if<Reply::Project>(&reply.value)) {
    const std::string place = project->locator ? project->locator->path : "no place";
    return fmt::format("project: {} scenes, {}", project->scenes, place);
  }
  if (const auto* asset = std::get_if<Reply::AssetStatus>(&reply.value)) {
    // Other readiness states share one word, so a case that must tell them apart needs more text
    // here.
    return std::holds_alternative<protocol::AssetReadiness::Unloaded>(asset->readiness.value) ? "asset: unloaded"
                                                                                              : "asset: other";
  }
  if (const auto* interactions = std::get_if<Reply::Interactions>(&reply.value)) {
    return fmt::format("interactions: {}", interactions->interactions.size());
  }
  if (const auto* prototype = std::get_if<Reply::Prototype>(&reply.value)) {
    return fmt::format("prototype: revision {}", prototype->snapshot->revision);
  }
  if (std::holds_alternative<Reply::PrototypeSettings>(reply.value)) return "prototype settings";
  if (const auto* state = std::get_if<Reply::State>(&reply.value)) {
    // A count other than one is reported as such, which also keeps `events[0]` below from being
    // read in an empty list.
    if (state->events.size() != 1) return fmt::format("state: {} events", state->events.size());
    const auto& event = state->events[0].value;
    if (const auto* nodes = std::get_if<protocol::Event::Nodes>(&event)) {
      // The hidden count is printed beside the rows so that a shortened listing cannot pass for a
      // complete one.
      return fmt::format("nodes: {} (+{})", rows_text(nodes->rows), nodes->hidden);
    }
    if (const auto* picked = std::get_if<protocol::Event::Picked>(&event)) return "picked: " + rows_text(picked->rows);
    if (const auto* path = std::get_if<protocol::Event::Path>(&event)) {
      const protocol::PathView& view = *path->path;
      // Bounds are optional in the view, so they are tested before the four numbers are read.
      if (!view.local_bounds) return fmt::format("path {}: no bounds", view.node.name);
      const auto& bounds = *view.local_bounds;
      return fmt::format("path {}: {} subpaths, {},{} to {},{}", view.node.name, view.subpaths.size(), bounds[0],
                         bounds[1], bounds[2], bounds[3]);
    }
    return "state: another event";
  }
  // Kinds without a branch above all read the same, so a case for a new kind of reply needs its
  // own branch to prove anything.
  return "another reply";
}

TEST(ReadQueries, EachQueryAnswersFromTheSessionAndTheHost) {
  Fixture f;
  // Fatal, because the expected texts below assume that "Flow" is the open scene.
  ASSERT_EQ(f.session.open_scene(), f.flow_id);
  (void)f.session.set_selection({f.line, f.home});
  // Fresh ids belong to nothing in the document, which gives the missing node and the unknown
  // scene for the refusals.
  const domain::NodeId missing = domain::NodeId::fresh();
  const domain::SceneId unknown_scene = domain::SceneId::fresh();
  // The request's field is typed as a scene id but names a node here, so the node's uuid is
  // wrapped again. The refusal for a missing one accordingly speaks of a node.
  const auto under = [](const domain::NodeId& node) {
    return ReadRequest{ReadRequest::Nodes{domain::SceneId::from_uuid(node.uuid())}};
  };
  // The two host settings come last with defaults, so just the gate and surface rows have to spell
  // them out.
  struct Case {
    const char* name;
    ReadRequest query;
    std::string reply;
    bool gate_open = true;
    bool surface_up = false;
  };
  // Depth counts ancestors below the scene root: "Home" hangs on the root and is 0, "Line" inside
  // it is 1, and "Line" keeps its 1 when it is listed as part of the selection. The root has no
  // row of its own. Inside an instance the count starts again in the drawn scene, so "Button" is
  // 0.
  const std::vector<Case> cases{
      {"scenes", ReadRequest{ReadRequest::Scenes{}}, "scenes: Flow* Parts"},
      {"nodes of the open scene", ReadRequest{ReadRequest::Nodes{}},
       "nodes: frame Home@0, path Line@1, path Broken@0, note Comment@0, scene instance Card@0 (+0)"},
      {"nodes below a node, itself first", under(f.home), "nodes: frame Home@0, path Line@1 (+0)"},
      {"nodes below a missing node", under(missing),
       fmt::format("refused: no node {} in the open scene", missing.to_string())},
      {"an instance's nodes", ReadRequest{ReadRequest::InstanceNodes{{f.card}}}, "nodes: frame Button@0 (+0)"},
      {"an instance path through a frame", ReadRequest{ReadRequest::InstanceNodes{{f.home}}},
       fmt::format("refused: node {} in the open scene is a frame and draws no scene; only a scene instance has "
                   "nodes to address",
                   f.home.to_string())},
      {"a scene's instances", ReadRequest{ReadRequest::SceneInstances{f.parts_scene}},
       "instances: Card (0 overrides)"},
      {"an unknown scene's instances", ReadRequest{ReadRequest::SceneInstances{unknown_scene}},
       fmt::format("refused: no scene {} in this document; list them with list_scenes", unknown_scene.to_string())},
      {"styles", ReadRequest{ReadRequest::Styles{}}, "styles: 0"},
      {"a path", ReadRequest{ReadRequest::Path{f.line}}, "path Line: 1 subpaths, 0,0 to 50,10"},
      {"a path with a point at infinity", ReadRequest{ReadRequest::Path{f.broken}},
       fmt::format("refused: path {} has non-finite geometry", f.broken.to_string())},
      {"a frame as a path", ReadRequest{ReadRequest::Path{f.home}},
       fmt::format("refused: node {} is not a path", f.home.to_string())},
      {"interactions", ReadRequest{ReadRequest::Interactions{f.home}}, "interactions: 1"},
      {"the root's interactions", ReadRequest{ReadRequest::Interactions{f.session.document().scenes()[0].root()}},
       "refused: the scene root cannot carry interactions"},
      {"the selection in its order", ReadRequest{ReadRequest::Selection{}}, "picked: path Line@1, frame Home@0"},
      {"open comments with their turn's word", ReadRequest{ReadRequest::Comments{"open", std::nullopt}},
       "comments: #1 running"},
      {"resolved comments of the open scene", ReadRequest{ReadRequest::Comments{"resolved", f.flow_id}},
       "comments:"},
      {"comments of an unknown scene", ReadRequest{ReadRequest::Comments{"all", unknown_scene}},
       "refused: Unknown scene; call list_scenes for a current scene handle."},
      {"an asset without image assets", ReadRequest{ReadRequest::Asset{domain::AssetId{}}}, "asset: unloaded"},
      {"roots without a document store", ReadRequest{ReadRequest::Roots{}}, "roots: 0"},
      {"the project once shown", ReadRequest{ReadRequest::ProjectInfo{}}, "project: 2 scenes, a.florn"},
      {"the project behind the gate", ReadRequest{ReadRequest::ProjectInfo{}}, "project: 2 scenes, no place", false},
      {"libraries behind the gate", ReadRequest{ReadRequest::Libraries{}}, "project: 2 scenes, a.florn", false},
      {"diagnostics", ReadRequest{ReadRequest::Diagnostics{}}, "refused: the host's diagnostics"},
      {"status", ReadRequest{ReadRequest::Status{}}, "refused: the host's status"},
      {"recovery", ReadRequest{ReadRequest::Recovery{}},
       "refused: recovery requires the event-loop recovery worker"},
      {"a screenshot without a surface", ReadRequest{ReadRequest::Screenshot{}}, "refused: no surface to capture"},
      {"a screenshot with a surface", ReadRequest{ReadRequest::Screenshot{}},
       "refused: screenshot requires the asynchronous control coordinator", true, true},
      {"playback", ReadRequest{ReadRequest::PrototypeGet{}}, "prototype: revision 7"},
      {"playback settings", ReadRequest{ReadRequest::PrototypeSettingsGet{}}, "prototype settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.host.gate_open = c.gate_open;
    f.host.surface_up = c.surface_up;
    // Taken anew for each query, so a change is reported under the name of the case that made it.
    const std::uint64_t revision = f.session.revision();
    EXPECT_EQ(summary(f.reads.answer(c.query)), c.reply);
    EXPECT_EQ(f.session.revision(), revision) << "a read changes nothing";
  }
  // The order is the one the selection was set in, child before parent, so a query that sorted the
  // selection into document order would fail here.
  EXPECT_EQ(f.session.selection(), (std::vector{f.line, f.home}));
}

// A finished turn decides nothing: the thread is then read from who wrote.
TEST(ReadQueries, CommentsAskTheTurnsAtEachQuery) {
  Fixture f;
  const ReadRequest all{ReadRequest::Comments{"all", std::nullopt}};
  EXPECT_EQ(summary(f.reads.answer(all)), "comments: #1 running");
  // The same `reads` object is asked again without being rebuilt, so an answer kept from the first
  // query would fail.
  f.turn_state = AgentTurnState::Failed;
  EXPECT_EQ(summary(f.reads.answer(all)), "comments: #1 failed");
  f.turn_state = AgentTurnState::Done;
  EXPECT_EQ(summary(f.reads.answer(all)), "comments: #1 done");
}

// Without an open scene the scene reads answer empty or refuse, and the
// document-wide ones still answer.
TEST(ReadQueries, WithoutAnOpenSceneTheSceneReadsRefuseOrAnswerEmpty) {
  // Built by hand because the fixture's document has scenes and opens one. `reads` refers to these
  // locals, so it is declared after them.
  EditorClock clock;
  FakeHost host;
  std::optional<image_assets::ImageAssets> images;
  std::shared_ptr<const application::documents::DocumentStore> store;
  camera::Camera2d camera;
  DocumentSession session(domain::Document::untitled(), clock);
  // The untitled document brings no scene, so the session has none to open; the expected texts
  // below depend on that.
  ASSERT_FALSE(session.open_scene().has_value());
  ReadQueries reads(host, session, camera, images, store, [](std::string_view) { return std::nullopt; });
  // Any id will do, since the refusals name the missing scene and not the node.
  const domain::NodeId node = domain::NodeId::fresh();
  // Listings answer with no rows, while reads about one particular node refuse. The playback
  // settings refuse too, in words of their own.
  const std::vector<std::pair<ReadRequest, std::string>> cases{
      {ReadRequest{ReadRequest::Scenes{}}, "scenes:"},
      {ReadRequest{ReadRequest::Nodes{}}, "nodes:  (+0)"},
      {ReadRequest{ReadRequest::InstanceNodes{{node}}}, "refused: no scene is open"},
      {ReadRequest{ReadRequest::Path{node}}, "refused: no scene is open"},
      {ReadRequest{ReadRequest::Interactions{node}}, "refused: no scene is open"},
      {ReadRequest{ReadRequest::Selection{}}, "picked: "},
      {ReadRequest{ReadRequest::Comments{"all", std::nullopt}}, "comments:"},
      {ReadRequest{ReadRequest::PrototypeSettingsGet{}}, "refused: no active scene"},
  };
  for (const auto& [query, reply] : cases) EXPECT_EQ(summary(reads.answer(query)), reply);
  // Even a named client gets no target when there is no scene to highlight in.
  EXPECT_EQ(reads.control_targets(protocol::Request{ReadRequest{ReadRequest::Nodes{}}}, "agent"), std::nullopt);
}

// What a request of a named client aims at in the open 2D scene: its
// nodes, the whole scene, or nothing.
TEST(ReadQueries, ControlTargetsOfEachRequest) {
  using protocol::Command;
  using protocol::Request;
  Fixture f;
  // (500, 400) is the scene point (100, 100) inside "Home", (5400, 400)
  // lies on nothing.
  const auto cursor_at = [](float x, float y) { return Request{Command{Command::Cursor{x, y, {}}}}; };
  // A target without a node list stands for the whole scene, which differs from having no target
  // at all.
  const FlashTarget whole{f.flow_id, std::nullopt};
  // Aiming does not check that the node suits the request: "Card" is aimed at as a path and "Home"
  // as an instance path, although the queries would refuse both. Of a longer instance path the
  // first node is the target, being the one that lies in the open scene.
  const auto only = [&](domain::NodeId node) { return FlashTarget{f.flow_id, std::vector{node}}; };
  // Used twice, first with nothing selected and again after a selection is set.
  const Request selection{ReadRequest{ReadRequest::Selection{}}};
  // The cursor rows rest on the camera: the centre (400, 300) of the view shows the scene origin
  // at zoom 1, so (500, 400) becomes (100, 100), within the 390 by 844 frame, and (5400, 400)
  // becomes (5000, 100), far right of "Card".
  struct Case {
    const char* what;
    Request request;
    std::optional<FlashTarget> targets;
  } cases[] = {
      {"nodes", Request{ReadRequest{ReadRequest::Nodes{}}}, whole},
      {"nodes under a node", Request{ReadRequest{ReadRequest::Nodes{domain::SceneId::from_uuid(f.card.uuid())}}},
       only(f.card)},
      {"screenshot", Request{ReadRequest{ReadRequest::Screenshot{}}}, whole},
      {"path", Request{ReadRequest{ReadRequest::Path{f.card}}}, only(f.card)},
      {"interactions", Request{ReadRequest{ReadRequest::Interactions{f.home}}}, only(f.home)},
      {"instance path", Request{ReadRequest{ReadRequest::InstanceNodes{{f.home, f.card}}}}, only(f.home)},
      {"empty instance path", Request{ReadRequest{ReadRequest::InstanceNodes{{}}}}, std::nullopt},
      {"frame", Request{ReadRequest{ReadRequest::ScreenshotFrame{f.flow_id, f.home, 64}}}, only(f.home)},
      {"open scene's shot", Request{ReadRequest{ReadRequest::ScreenshotFrame{f.flow_id, std::nullopt, 64}}}, whole},
      {"another scene's frame",
       Request{ReadRequest{ReadRequest::ScreenshotFrame{domain::SceneId::fresh(), f.home, 64}}}, std::nullopt},
      {"selection, nothing selected", selection, std::nullopt},
      {"cursor on a node", cursor_at(500, 400), only(f.home)},
      {"cursor on nothing", cursor_at(5400, 400), std::nullopt},
      {"scenes", Request{ReadRequest{ReadRequest::Scenes{}}}, std::nullopt},
      {"an edit", Request{Command{Command::SetProperty{protocol::Property{protocol::Property::Opacity{0.5F}}}}},
       std::nullopt},
  };
  // The same request aims at the whole scene once a client is named, so the missing name alone
  // decides here.
  EXPECT_EQ(f.reads.control_targets(cases[0].request, std::nullopt), std::nullopt) << "no client name: no targets";
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f.reads.control_targets(c.request, "agent"), c.targets);
  }
  (void)f.session.set_selection({f.card, f.home});
  // The nodes come in selection order, "Card" first, although "Home" precedes it in the document.
  EXPECT_EQ(f.reads.control_targets(selection, "agent"), (FlashTarget{f.flow_id, std::vector{f.card, f.home}}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
