// The layer rows alone, without a window: the rows listed from the open
// scene, closed disclosures, the memo kept while the outline and the
// selection stay as they were and built again when either changes, and the
// stamp pair one stale command may still quote.

#include "editor/bands/layer_rows.hpp"

#include <cstdint>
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
#include "editor/bands/bands_host.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/testing/road_stubs.hpp"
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
struct Stamp final : window::BandRoadStub {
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

TEST_F(LayerRowsAlone, ListEveryNodeInThePanelsOrderWithItsDisclosureAndSelection) {
  (void)session.set_selection({k});
  rows.set_expanded(f, false);
  const auto panel = window::left_panel_model_of(session.document(), session.open_scene(), session.selection()).rows;
  const std::vector<protocol::Layer>& layers = listed();
  ASSERT_EQ(layers.size(), panel.size());
  ASSERT_EQ(layers.size(), 3U);
  for (std::size_t i = 0; i < layers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(layers[i].name, panel[i].name);
    EXPECT_EQ(layers[i].selected, panel[i].node == k);
    EXPECT_EQ(layers[i].expanded, panel[i].node == f ? std::optional(false) : std::nullopt);
    EXPECT_EQ(rows.row_of(panel[i].node), std::optional<std::uint64_t>(i));
  }
  EXPECT_EQ(std::get<protocol::Event::Layers>(rows.event().value).view, stamp.value);
  // Opened again, the row says so; a closed row stays listed with its children.
  rows.set_expanded(f, true);
  EXPECT_TRUE(rows.collapsed().empty());
  EXPECT_EQ(listed()[*rows.row_of(f)].expanded, std::optional(true));
  EXPECT_EQ(listed().size(), 3U);
}

TEST_F(LayerRowsAlone, AreBuiltAgainOnlyWhenTheOutlineTheSelectionOrADisclosureChanged) {
  struct Step {
    std::string name;
    std::function<void()> run;
    bool restamped;
    bool built;
  };
  const std::vector<Step> steps{
      {"nothing", [] {}, false, false},
      {"a new stamp alone", [] {}, true, false},
      {"opacity", [&] { apply(cmd::SetOpacity{scene().id(), a, 0.5F}); }, true, false},
      {"rename", [&] { apply(cmd::SetName{scene().id(), a, "Renamed"}); }, true, true},
      {"selection", [&] { (void)session.set_selection({a}); }, true, true},
      {"the same selection", [&] { (void)session.set_selection({a}); }, false, false},
      {"a row closed", [&] { rows.set_expanded(f, false); }, false, true},
      {"a leaf added", [&] { (void)add("L", f); }, true, true},
  };
  (void)rows.event();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::uint64_t builds = rows.builds();
    const auto before = std::get<protocol::Event::Layers>(rows.event().value).rows;
    step.run();
    if (step.restamped) ++stamp.value;
    const auto& now = std::get<protocol::Event::Layers>(rows.event().value);
    EXPECT_EQ(rows.builds() != builds, step.built);
    EXPECT_EQ(now.view, stamp.value);
    // Kept rows are the very list shared before; built ones read the scene as it is.
    if (!step.built) {
      EXPECT_EQ(&*now.rows, &*before);
    }
    const auto panel = window::left_panel_model_of(session.document(), session.open_scene(), session.selection()).rows;
    ASSERT_EQ(now.rows->size(), panel.size());
    for (std::size_t i = 0; i < panel.size(); ++i) EXPECT_EQ((*now.rows)[i].name, panel[i].name);
  }
}

TEST_F(LayerRowsAlone, KeepTheStampPairOnlyWhileTheShownRowsStayInPlace) {
  rows.post_view();
  const std::uint64_t shown = stamp.value;
  EXPECT_EQ(outbox.take().size(), 1U);
  // A paint: the same rows under a new stamp; the old one passes once.
  apply(cmd::SetOpacity{scene().id(), a, 0.5F});
  ++stamp.value;
  rows.post_view();
  EXPECT_EQ(rows.take_fingerprints(), (std::pair{shown, stamp.value}));
  EXPECT_EQ(rows.take_fingerprints(), std::nullopt);
  // The same view posted again goes out once while the outbox holds it.
  rows.post();
  rows.post();
  EXPECT_EQ(outbox.take().size(), 1U);
  // A reorder moves the rows: no old stamp passes.
  const std::vector<domain::NodeId> earlier = rows.row_nodes(stamp.value);
  apply(cmd::ReparentNode{scene().id(), f, scene().root(), 0});
  ++stamp.value;
  rows.post_view();
  EXPECT_NE(rows.row_nodes(stamp.value), earlier);
  EXPECT_EQ(rows.take_fingerprints(), std::nullopt);
}

}  // namespace
}  // namespace FLORN_UNIT
