// The images a clean export waits for and what the walk refuses: hidden
// and transparent subtrees, disabled image paints, 3D scenes, instances
// nested past the limit and targets the scene does not hold.

#include "editor/exports/export_dependencies.hpp"

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using namespace domain::layout::testing;

// Made from a single byte, so a test can name the same asset again by passing the same `n`.
domain::AssetId asset(std::uint8_t n) { return domain::AssetId::from_content(std::vector<std::uint8_t>{n}); }

domain::Node image_node(std::uint8_t n) {
  domain::Image image;
  image.asset = asset(n);
  image.size = {4, 4};
  return make_node(domain::NodeData{image});
}

domain::Node image_filled_frame(std::uint8_t n, bool enabled) {
  domain::Node frame = frame_node(10, 10);
  domain::Paint::Image paint;
  paint.asset = asset(n);
  paint.enabled = enabled;
  std::get<domain::Frame>(frame.data.kind).fill = {domain::Paint{paint}};
  return frame;
}

protocol::PngExportTarget scene_target(const domain::SceneId& scene) {
  return protocol::PngExportTarget{protocol::PngExportTarget::Scene{scene}};
}

// Assets 1 and 2 are drawn. Asset 3 sits in a disabled paint, 4 under a hidden frame and 5 on a
// fully transparent node, so none of those three may be reported.
TEST(CleanExportDependencies, CollectsWhatIsDrawnAndSkipsHiddenSubtrees) {
  domain::Scene scene = empty_scene();
  add(scene, scene.root(), image_node(1));
  add(scene, scene.root(), image_filled_frame(2, true));
  add(scene, scene.root(), image_filled_frame(3, false));
  domain::Node hidden = frame_node(5, 5);
  hidden.visible = false;
  const domain::NodeId hidden_id = add(scene, scene.root(), hidden);
  // This image is itself visible, so it stays out of the result only if the walk drops the whole
  // subtree of its hidden parent.
  add(scene, hidden_id, image_node(4));
  domain::Node clear = image_node(5);
  clear.opacity = 0.0F;
  add(scene, scene.root(), clear);

  domain::Document document = domain::Document::untitled();
  const domain::SceneId id = document.add_scene(std::move(scene));
  const auto found = clean_export_dependencies(document, scene_target(id));
  ASSERT_TRUE(found.has_value()) << found.error();
  EXPECT_EQ(*found, (std::set<domain::AssetId>{asset(1), asset(2)}));
}

TEST(CleanExportDependencies, RefusesWhatTheCleanRendererCannotDraw) {
  domain::Document document = domain::Document::untitled();
  // Instances three deep below the exported scene.
  domain::SceneId inner = document.add_scene(empty_scene());
  // `chain[n]` has n levels of instances below it: `chain[0]` is the empty inner scene and each
  // later entry shows the one before it.
  std::vector<domain::SceneId> chain{inner};
  for (int level = 0; level < 3; ++level) {
    domain::Scene outer = empty_scene();
    domain::SceneInstance instance;
    instance.scene = chain.back();
    instance.size = {10, 10};
    add(outer, outer.root(), make_node(domain::NodeData{instance}));
    chain.push_back(document.add_scene(std::move(outer)));
  }
  const domain::Scene flat = empty_scene();
  // Rebuilds the flat scene with only its kind changed, so the refusal can come from nothing but
  // the scene being 3D.
  const domain::SceneId space = document.add_scene(domain::Scene(
      flat.id(), flat.name(), domain::SceneKind::ThreeD, flat.camera(), flat.prototype_device(), flat.root(),
      flat.nodes()));
  // The exported scene itself is flat; the 3D scene is reached through the instance, so the
  // refusal has to come back out of the nested walk.
  domain::Scene showing_space = empty_scene();
  domain::SceneInstance window_on_space;
  window_on_space.scene = space;
  window_on_space.size = {10, 10};
  add(showing_space, showing_space.root(), make_node(domain::NodeData{window_on_space}));
  const domain::SceneId mesh_scene = document.add_scene(std::move(showing_space));
  // A fresh id that is never added to a scene. The start node is checked before the walk, so this
  // case reports the missing target and never reaches the 3D instance in the same scene.
  const domain::NodeId stranger = domain::NodeId::fresh();

  struct Case {
    const char* name;
    protocol::PngExportTarget target;
    std::string refusal;
  };
  // In the first case `chain[3]` is walked at depth 0, `chain[2]` at 1 and `chain[1]` at 2. The
  // instance of `chain[0]` found there is one too many, so the message names `chain[0]`.
  const std::vector<Case> cases{
      {"three levels of instancing", scene_target(chain[3]),
       fmt::format("clean PNG export dependency depth exceeds 2 at scene {}", chain[0].to_string())},
      {"an instance of a 3D scene", scene_target(mesh_scene),
       fmt::format("clean PNG export does not yet support reachable 3D scene {}", space.to_string())},
      {"a node the scene does not hold",
       protocol::PngExportTarget{protocol::PngExportTarget::Node{mesh_scene, stranger}},
       fmt::format("export target node {} is not in scene {}", stranger.to_string(), mesh_scene.to_string())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = clean_export_dependencies(document, c.target);
    ASSERT_FALSE(found.has_value());
    // Compares the full text, so a change to the wording of a refusal has to be made here as well.
    EXPECT_EQ(found.error(), c.refusal);
  }
  // Two levels are accepted.
  EXPECT_TRUE(clean_export_dependencies(document, scene_target(chain[2])).has_value());
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
