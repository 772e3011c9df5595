// The layer rows alone, without a window: the rows listed from the open
// scene in document order, closed disclosures, the icon of each kind, the memo kept while the outline and the
// selection stay as they were and built again when either changes, and the
// stamp pair one stale command may still quote.

#include "editor/panels/layer_rows.hpp"

#include <cstdint>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/scene/command/command_kinds.hpp"
#include "domain/scene/scene.hpp"
#include "editor/panels/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/testing/interface_stubs.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/canvas/scene_draw/testing/scene_fixture.hpp"

namespace FLORN_UNIT {
namespace {

namespace window = florn::renderer::window;
namespace domain = florn::domain;
namespace protocol = florn::protocol;
namespace cmd = florn::domain::command;

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// The stamp is whatever the test last set: each step says whether the
// context moved.
struct Stamp final : window::PanelRequestsStub {
  std::uint64_t value = 1;
  [[nodiscard]] std::uint64_t context_fingerprint() const override { return value; }
};

// One 2D scene holding the frames "A" and "F" at the top level, "K" inside "F".
struct LayerRowsAlone : ::testing::Test {
  LayerRowsAlone() : session(document(), clock) {
    a = add("A", std::nullopt);
    f = add("F", std::nullopt);
    k = add("K", f);
  }
  static domain::Document document() {
    domain::Document doc = domain::Document::untitled();
    doc.add_scene(domain::Scene::new_with_root("Page", domain::SceneCamera{domain::SceneCamera::Orthographic{}}));
    return doc;
  }
  const domain::Scene& scene() const { return session.document().scenes().front(); }
  domain::NodeId add(std::string name, std::optional<domain::NodeId> parent) {
    domain::Node node = florn::renderer::scene_draw::testing::frame(10, 10);
    node.name = std::move(name);
    const domain::NodeId id = node.id;
    EXPECT_TRUE(session.apply_command(cmd::InsertNode{scene().id(), parent.value_or(scene().root()), kEnd,
                                                      std::move(node)},
                                      {}));
    return id;
  }
  void apply(cmd::Command command) { ASSERT_TRUE(session.apply_command(std::move(command), {})); }
  const std::vector<protocol::Layer>& listed() const {
    return *std::get<protocol::Event::Layers>(rows.event().value).rows;
  }

  window::EditorClock clock;
  window::DocumentSession session;
  protocol::Outbox outbox;
  Stamp stamp;
  window::LayerRows rows{session, outbox, stamp};
  domain::NodeId a, f, k;
};

TEST_F(LayerRowsAlone, ListTheNodesInDocumentOrderAndLeaveOutTheChildrenOfAClosedRow) {
  const domain::NodeId b = add("B", std::nullopt);
  const domain::NodeId l = add("L", k);
  (void)session.set_selection({k});
  const auto names = [&] {
    std::vector<std::string> out;
    for (const protocol::Layer& layer : listed()) out.push_back(layer.name + "@" + std::to_string(layer.depth));
    return out;
  };
  const auto view = [&] { return std::get<protocol::Event::Layers>(rows.event().value).view; };
  EXPECT_EQ(names(), (std::vector<std::string>{"A@0", "F@0", "K@1", "L@2", "B@0"}));
  EXPECT_EQ(rows.row_nodes(view()), (std::vector{a, f, k, l, b}));
  EXPECT_TRUE(listed()[2].selected);
  EXPECT_EQ(listed()[1].expanded, std::optional(true));
  // The panel keeps its own list: every node, topmost first.
  const auto panel = window::left_panel_model_of(session.document(), session.open_scene(), session.selection()).rows;
  ASSERT_EQ(panel.size(), 5U);
  EXPECT_EQ(panel.front().node, b);
  EXPECT_EQ(rows.row_of(b), std::optional<std::uint64_t>(0));

  // Closing a row hides everything below it and moves the stamp, though the
  // context (the test's stamp) stayed where it was.
  struct Step {
    const char* name;
    std::vector<domain::NodeId> closed;
    std::vector<std::string> rows;
  };
  const std::vector<Step> steps{
      {"K closed", {k}, {"A@0", "F@0", "K@1", "B@0"}},
      {"F closed over a closed K", {k, f}, {"A@0", "F@0", "B@0"}},
      {"K open again under the closed F", {f}, {"A@0", "F@0", "B@0"}},
      {"all open", {}, {"A@0", "F@0", "K@1", "L@2", "B@0"}},
  };
  std::vector<std::uint64_t> stamps{view()};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const domain::NodeId& id : {a, f, k, l, b}) rows.set_expanded(id, std::ranges::find(step.closed, id) == step.closed.end());
    EXPECT_EQ(names(), step.rows);
    EXPECT_EQ(rows.row_nodes(view()).size(), step.rows.size());
    for (std::size_t i = 0; i < listed().size(); ++i) {
      const bool closed = std::ranges::find(step.closed, rows.row_nodes(view())[i]) != step.closed.end();
      EXPECT_EQ(listed()[i].expanded, std::optional(!closed));
    }
    stamps.push_back(view());
  }
  // Each outline had its own stamp; the same outline, the same stamp.
  EXPECT_NE(stamps[0], stamps[1]);
  EXPECT_NE(stamps[1], stamps[2]);
  EXPECT_EQ(stamps[2], stamps[3]) << "the same rows with the same disclosures";
  EXPECT_EQ(stamps[4], stamps[0]);
}

// Each kind of node: the icon word its row shows and whether it can open.
TEST(LayerRowKinds, IconAndDisclosureByKindWithCommentsLeftOut) {
  struct Case {
    const char* name;
    domain::NodeData data;
    bool three_d;
    std::optional<std::string> icon;  // none: not listed
    std::optional<bool> expanded;
  };
  domain::Note comment;
  comment.kind = domain::NoteKind::Comment;
  domain::Note prompt;
  prompt.kind = domain::NoteKind::Prompt;
  const std::vector<Case> cases{
      {"an empty group", domain::NodeData{domain::Group{}}, false, "component", true},
      {"an empty frame", domain::NodeData{domain::Frame::with_size(10, 10)}, false, "frame", true},
      {"a text", domain::NodeData{domain::Text{}}, false, "type", std::nullopt},
      {"a prompt note", domain::NodeData{prompt}, false, "message-square", std::nullopt},
      {"a comment", domain::NodeData{comment}, false, std::nullopt, std::nullopt},
      {"an image", domain::NodeData{domain::Image{}}, false, "image", std::nullopt},
      {"a path", domain::NodeData{domain::Path{}}, false, "pen-tool", std::nullopt},
      {"a scene instance", domain::NodeData{domain::SceneInstance{}}, false, "box", std::nullopt},
      {"an unknown kind", domain::NodeData{domain::UnknownNode{}}, false, "box", std::nullopt},
      {"a light", domain::NodeData{domain::Light{}}, true, "sparkles", std::nullopt},
      {"a camera", domain::NodeData{domain::Camera{}}, true, "frame", std::nullopt},
      {"a mesh", domain::NodeData{domain::Mesh{}}, true, "box", std::nullopt},
      {"an environment", domain::NodeData{domain::Environment{}}, true, "box", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    domain::Document doc = domain::Document::untitled();
    const domain::SceneCamera camera =
        c.three_d ? domain::SceneCamera{domain::SceneCamera::Perspective{{0, 0, 10}, {0, 0, 0}, 0.9F, 0.1F, 500.0F}}
                  : domain::SceneCamera{domain::SceneCamera::Orthographic{}};
    const domain::Scene flat = domain::Scene::new_with_root("Page", camera);
    domain::Scene scene(flat.id(), "Page", c.three_d ? domain::SceneKind::ThreeD : domain::SceneKind::TwoD,
                        flat.camera(), flat.prototype_device(), flat.root(), flat.nodes());
    domain::Node node = florn::renderer::scene_draw::testing::frame(10, 10);
    node.name = c.name;
    node.data = c.data;
    const domain::Node* kept = nullptr;
    ASSERT_TRUE(scene.insert(scene.root(), std::move(node), kEnd));
    kept = scene.node(scene.node(scene.root())->children.front());
    // A comment's child goes with it.
    if (!c.icon) {
      domain::Node child = florn::renderer::scene_draw::testing::frame(5, 5);
      ASSERT_TRUE(scene.insert(kept->id, std::move(child), kEnd));
    }
    doc.add_scene(std::move(scene));
    window::EditorClock clock;
    window::DocumentSession session(std::move(doc), clock);
    if (!session.open_scene()) session.put_open_scene(session.document().scenes().front().id());
    protocol::Outbox outbox;
    Stamp stamp;
    window::LayerRows rows{session, outbox, stamp};
    const auto& listed = *std::get<protocol::Event::Layers>(rows.event().value).rows;
    if (!c.icon) {
      EXPECT_TRUE(listed.empty());
      continue;
    }
    ASSERT_EQ(listed.size(), 1U);
    EXPECT_EQ(listed[0].icon, *c.icon);
    EXPECT_EQ(listed[0].expanded, c.expanded);
  }
}

TEST_F(LayerRowsAlone, AreBuiltAgainOnlyWhenTheOutlineTheSelectionOrADisclosureChanged) {
  struct Step {
    std::string name;
    std::function<void()> run;
    bool restamped;  // the context moved
    bool built;
    std::vector<std::string> names;
  };
  const std::vector<Step> steps{
      {"nothing", [] {}, false, false, {"A", "F", "K"}},
      {"a new stamp alone", [] {}, true, false, {"A", "F", "K"}},
      {"opacity", [&] { apply(cmd::SetOpacity{scene().id(), a, 0.5F}); }, true, false, {"A", "F", "K"}},
      {"rename", [&] { apply(cmd::SetName{scene().id(), a, "Renamed"}); }, true, true, {"Renamed", "F", "K"}},
      {"selection", [&] { (void)session.set_selection({a}); }, true, true, {"Renamed", "F", "K"}},
      {"the same selection", [&] { (void)session.set_selection({a}); }, false, false, {"Renamed", "F", "K"}},
      {"a row closed", [&] { rows.set_expanded(f, false); }, false, true, {"Renamed", "F"}},
      {"a leaf added under it", [&] { (void)add("L", f); }, true, true, {"Renamed", "F"}},
  };
  (void)rows.event();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::uint64_t builds = rows.builds();
    const auto before = std::get<protocol::Event::Layers>(rows.event().value);
    step.run();
    if (step.restamped) ++stamp.value;
    const auto& now = std::get<protocol::Event::Layers>(rows.event().value);
    EXPECT_EQ(rows.builds() != builds, step.built);
    // The stamp moves with the context and with the rows' disclosures.
    EXPECT_EQ(now.view != before.view, step.restamped || step.name == "a row closed");
    // Kept rows are the very list shared before; built ones read the scene as it is.
    if (!step.built) {
      EXPECT_EQ(&*now.rows, &*before.rows);
    }
    std::vector<std::string> names;
    for (const protocol::Layer& layer : *now.rows) names.push_back(layer.name);
    EXPECT_EQ(names, step.names);
  }
}

TEST_F(LayerRowsAlone, KeepTheStampPairOnlyWhileTheShownRowsStayInPlace) {
  const auto view = [&] { return std::get<protocol::Event::Layers>(rows.event().value).view; };
  rows.post_view();
  const std::uint64_t shown = view();
  EXPECT_EQ(outbox.take().size(), 1U);
  // A paint: the same rows under a new stamp; the old one passes once.
  apply(cmd::SetOpacity{scene().id(), a, 0.5F});
  ++stamp.value;
  rows.post_view();
  EXPECT_NE(view(), shown);
  EXPECT_EQ(rows.take_fingerprints(), (std::pair{shown, view()}));
  EXPECT_EQ(rows.take_fingerprints(), std::nullopt);
  // The same view posted again goes out once while the outbox holds it.
  rows.post();
  rows.post();
  EXPECT_EQ(outbox.take().size(), 1U);
  // A reorder moves the rows: no old stamp passes.
  const std::vector<domain::NodeId> earlier = rows.row_nodes(view());
  apply(cmd::ReparentNode{scene().id(), f, scene().root(), 0});
  ++stamp.value;
  rows.post_view();
  EXPECT_NE(rows.row_nodes(view()), earlier);
  EXPECT_EQ(rows.take_fingerprints(), std::nullopt);
  // Closing a row moves the rows too.
  rows.set_expanded(f, false);
  rows.post_view();
  EXPECT_EQ(rows.row_nodes(view()), (std::vector{f, a}));
  EXPECT_EQ(rows.take_fingerprints(), std::nullopt);
}

}  // namespace
}  // namespace FLORN_UNIT
