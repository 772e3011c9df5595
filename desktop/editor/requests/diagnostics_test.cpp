// The diagnostics report over the dispatcher's document: one row for a node
// whose image failed and none for one still loading, a report built once
// while nothing it depends on changes, the row cap with its mark, and an
// import's notes carried ahead of the rows.

#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "editor/requests/testing/request_dispatcher_fixture.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using protocol::Reply;

// Given as the insert position, it lies past any child count, so nodes stand in the order they
// were inserted.
constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

// A 10 by 10 image node; the positions 0 and 20 used below keep two of them from overlapping.
domain::Node picture(const domain::AssetId& asset, float x) {
  domain::Node node = scene_draw::new_node_owned_name(
      "Picture", domain::NodeData{domain::Image{asset, {10.0F, 10.0F}, std::nullopt, {}, {}}});
  node.transform.translation = {x, 0, 0};
  return node;
}

// The result points into `reply`, which has to outlive it. A reply wrapped in import notes gives
// the empty report, so a caller after its rows passes the nested reply.
const Reply::Diagnostics& rows_of(const Reply& reply) {
  static const Reply::Diagnostics none;
  const auto* rows = std::get_if<Reply::Diagnostics>(&reply.value);
  return rows != nullptr ? *rows : none;
}

TEST(Diagnostics, AFailedImageGivesOneRowALoadingOneNoneAndASecondAskReusesTheReport) {
  // The ids come from the bytes, so different contents are enough to give two distinct assets; no
  // real image data is needed.
  const domain::AssetId failed = domain::AssetId::from_content(std::vector<std::uint8_t>{1, 2, 3});
  const domain::AssetId loading = domain::AssetId::from_content(std::vector<std::uint8_t>{4, 5, 6});
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Pictures", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node broken = picture(failed, 0);
  // Read before the node is moved into the scene, as the expected row names it.
  const domain::NodeId broken_id = broken.id;
  ASSERT_TRUE(scene.insert(scene.root(), std::move(broken), kEnd).has_value());
  ASSERT_TRUE(scene.insert(scene.root(), picture(loading, 20), kEnd).has_value());
  const domain::SceneId scene_id = document.add_scene(std::move(scene));
  RequestDispatcherFixture f(std::move(document));

  // The image store's assets as the dispatcher reads them.
  infrastructure::storage::testing::ScratchFolder folder;
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder.path());
  ASSERT_TRUE(workspace.has_value()) << workspace.error().message();
  auto& assets = f.readings.assets.emplace(image_assets::ImageAssets::new_at(1, *workspace, nullptr));
  // Both states are set by hand, so the test neither loads a file nor waits for one.
  assets.mark_error(failed, application::images::ImageAssetError{application::images::ImageAssetError::Read{"gone"}});
  assets.mark_loading(loading);

  // The counter is compared with this starting value, so builds made while the fixture was set up
  // would not matter.
  const std::uint64_t builds = f.desk.diagnostics_builds();
  const Reply first = f.road.diagnostics_report();
  const Reply::Diagnostics& report = rows_of(first);
  ASSERT_EQ(report.rows.size(), 1U);
  EXPECT_EQ(report.rows[0], (protocol::SceneDiagnostic{scene_id, broken_id, protocol::DiagnosticReason::AssetUnavailable}));
  EXPECT_FALSE(report.truncated);
  EXPECT_EQ(f.road.diagnostics_report(), first);
  // Equal replies would also come from building the report twice; the counter shows that the
  // second ask built nothing.
  EXPECT_EQ(f.desk.diagnostics_builds(), builds + 1);
  // The loading image failing too is a change the report sees.
  assets.mark_error(loading, application::images::ImageAssetError{application::images::ImageAssetError::Read{"gone"}});
  // The document is untouched here: only the second image's state changed, and that alone has to
  // cause a rebuild and a second row.
  EXPECT_EQ(rows_of(f.road.diagnostics_report()).rows.size(), 2U);
  EXPECT_EQ(f.desk.diagnostics_builds(), builds + 2);
}

TEST(Diagnostics, ThreeHundredProblemsGiveTheFirst256RowsMarkedTruncated) {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Many", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  // Each node brings one problem, so 300 rows are offered, 256 are kept and 44 only set the mark.
  for (int i = 0; i < 300; ++i) {
    domain::Node node =
        scene_draw::new_node_owned_name(fmt::format("n{}", i), domain::NodeData{domain::Frame::with_size(4, 4)});
    // A style the document does not hold.
    node.styles.set(domain::StyleKind::Color, domain::StyleId::fresh());
    ASSERT_TRUE(scene.insert(scene.root(), std::move(node), kEnd).has_value());
  }
  document.add_scene(std::move(scene));
  RequestDispatcherFixture f(std::move(document));
  const Reply reply = f.road.diagnostics_report();
  const Reply::Diagnostics& report = rows_of(reply);
  EXPECT_EQ(report.rows.size(), 256U);
  EXPECT_TRUE(report.truncated);
  // A row from the drawing pass would come ahead of the style rows of the same scene, so this also
  // shows that the frames themselves draw without complaint.
  for (const auto& row : report.rows) EXPECT_EQ(row.reason, protocol::DiagnosticReason::DanglingStyle);
}

TEST(Diagnostics, AnImportsNotesComeBeforeTheRowsInDocumentOrder) {
  domain::Document document = domain::Document::untitled();
  domain::Scene scene = domain::Scene::new_with_root("Imported", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  domain::Node first = scene_draw::new_node_owned_name("First", domain::NodeData{domain::Frame::with_size(4, 4)});
  // Only the first of the four strings yields notes, two of them: one written as an object and one
  // as a pair. The lower-case prefix, the text that is not JSON and the unrelated warning are
  // passed over.
  first.import_warnings = {R"(Tovrek document notes: [{"path":"a","message":"one"},["b","two"]])",
                           R"(tovrek document notes: [{"path":"case","message":"skipped"}])",
                           "Tovrek document notes: not json", "another warning"};
  domain::Node second = scene_draw::new_node_owned_name("Second", domain::NodeData{domain::Frame::with_size(4, 4)});
  // This node is inserted second, so its note has to come third, after both of the first node's.
  second.import_warnings = {R"(Tovrek document notes: [{"path":"c","message":"three"}])"};
  ASSERT_TRUE(scene.insert(scene.root(), std::move(first), kEnd).has_value());
  ASSERT_TRUE(scene.insert(scene.root(), std::move(second), kEnd).has_value());
  document.add_scene(std::move(scene));
  RequestDispatcherFixture f(std::move(document));
  const Reply reply = f.road.diagnostics_report();
  const auto* notes = std::get_if<Reply::ZqvReport>(&reply.value);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->report, (std::vector<protocol::Diagnostic>{{"a", "one"}, {"b", "two"}, {"c", "three"}}));
  // The rows still travel inside the notes. They are empty because none of these warnings, put
  // after "unsupported SVG", names a known reason, and the plain frames have no other problem.
  EXPECT_TRUE(rows_of(*notes->nested).rows.empty());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
