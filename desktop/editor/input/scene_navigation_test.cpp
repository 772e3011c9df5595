// Entering scene instances and going back, on the scene navigation without
// a window: a real session, selection operations and command runner
// (input/testing/command_rig.hpp), the runner opening the scenes the
// navigation asks for as the window wires them; what may be entered, what an
// entry remembers, a back step past a scene deleted meanwhile, and Escape
// with nothing selected going back.

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "domain/scene/frame.hpp"
#include "domain/scene/scene_instance.hpp"
#include "editor/input/scene_navigation.hpp"
#include "editor/input/testing/command_rig.hpp"
#include "editor/testing/session_testing.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

constexpr std::uint64_t kEnd = std::numeric_limits<std::uint64_t>::max();

domain::Scene flat_scene(const char* name) {
  return domain::Scene::new_with_root(name, domain::SceneCamera{domain::SceneCamera::Orthographic{}});
}

domain::NodeId add(domain::Scene& scene, const char* name, domain::NodeData data, float x = 0) {
  domain::Node node = scene_draw::new_node_owned_name(name, std::move(data));
  node.transform.translation = {x, 0, 0};
  const domain::NodeId id = node.id;
  EXPECT_TRUE(scene.insert(scene.root(), std::move(node), kEnd).has_value());
  return id;
}

domain::NodeData instance_of(const domain::SceneId& scene) {
  domain::SceneInstance instance;
  instance.scene = scene;
  instance.size = {100, 100};
  return domain::NodeData{instance};
}

// Three scenes: "Home" holds a frame, an instance of "Card" and one of
// itself; "Card" holds an instance of "Badge"; "Badge" a frame.
struct Nested {
  domain::Document document = domain::Document::untitled();
  domain::SceneId home, card, badge;
  domain::NodeId frame, card_instance, self_instance, badge_instance;

  Nested() {
    domain::Scene home_scene = flat_scene("Home");
    domain::Scene card_scene = flat_scene("Card");
    domain::Scene badge_scene = flat_scene("Badge");
    home = home_scene.id();
    card = card_scene.id();
    badge = badge_scene.id();
    frame = add(home_scene, "Frame", domain::NodeData{domain::Frame::with_size(100, 100)});
    card_instance = add(home_scene, "Card instance", instance_of(card), 200);
    self_instance = add(home_scene, "Home instance", instance_of(home), 400);
    badge_instance = add(card_scene, "Badge instance", instance_of(badge));
    (void)add(badge_scene, "Dot", domain::NodeData{domain::Frame::with_size(10, 10)});
    document.add_scene(std::move(home_scene));
    document.add_scene(std::move(card_scene));
    document.add_scene(std::move(badge_scene));
  }
};

// The navigation over a command runner without a window, the runner's
// selection going back through it.
struct Navigating {
  explicit Navigating(domain::Document document) : rig(std::move(document)) { rig.selection.navigation = &navigation; }
  [[nodiscard]] std::optional<domain::SceneId> open_scene() const { return rig.parts.session.open_scene(); }
  [[nodiscard]] const std::vector<domain::NodeId>& selection() const { return rig.selected(); }

  CommandRig rig;
  SceneNavigation navigation{rig.parts.context, rig.desk, rig.runner};
};

}  // namespace FLORN_UNIT

namespace {

using namespace FLORN_UNIT;

TEST(SceneNavigation, OnlyAnInstanceOfAnotherSceneIsEntered) {
  const Nested nested;
  Navigating nav(nested.document);
  ASSERT_EQ(nav.open_scene(), std::optional(nested.home));
  struct Case {
    const char* name;
    domain::NodeId node;
  };
  for (const Case& c : {Case{"a frame", nested.frame}, Case{"an instance of the open scene", nested.self_instance},
                        Case{"a node of another scene", nested.badge_instance}}) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(nav.navigation.enter_scene_instance(c.node));
    EXPECT_EQ(nav.open_scene(), std::optional(nested.home));
    EXPECT_EQ(nav.navigation.depth(), 0U);
  }
}

TEST(SceneNavigation, BackRestoresTheCameraAndSelectionItLeft) {
  const Nested nested;
  Navigating nav(nested.document);
  camera::Camera2d& camera = nav.rig.parts.camera;
  camera.viewport = {800, 600};
  camera.center = {123, 45};
  camera.zoom = 3;

  ASSERT_TRUE(nav.navigation.enter_scene_instance(nested.card_instance));
  EXPECT_EQ(nav.open_scene(), std::optional(nested.card));
  EXPECT_EQ(nav.navigation.depth(), 1U);
  EXPECT_TRUE(nav.selection().empty()) << "the new scene opens with nothing selected";

  nav.navigation.scene_back();
  EXPECT_EQ(nav.open_scene(), std::optional(nested.home));
  EXPECT_EQ(nav.navigation.depth(), 0U);
  EXPECT_EQ(nav.selection(), std::vector{nested.card_instance}) << "the instance entered is selected again";
  EXPECT_EQ(nav.rig.parts.camera.center, (base::Vec2{123, 45}));
  EXPECT_EQ(nav.rig.parts.camera.zoom, 3.0F);

  // An empty stack: nothing happens.
  nav.navigation.scene_back();
  EXPECT_EQ(nav.open_scene(), std::optional(nested.home));
}

TEST(SceneNavigation, BackSkipsASceneDeletedMeanwhile) {
  const Nested nested;
  Navigating nav(nested.document);
  ASSERT_TRUE(nav.navigation.enter_scene_instance(nested.card_instance));
  ASSERT_TRUE(nav.navigation.enter_scene_instance(nested.badge_instance));
  ASSERT_EQ(nav.open_scene(), std::optional(nested.badge));
  ASSERT_EQ(nav.navigation.depth(), 2U);

  // "Card" goes (with the instance that showed it) while "Badge" is open.
  domain::Document& document = staged_document(nav.rig.parts.session);
  ASSERT_TRUE(document.scene_mut(nested.home)->remove(nested.card_instance));
  ASSERT_TRUE(document.remove_scene_with_index(nested.card));
  ASSERT_EQ(nav.rig.parts.session.document().scene(nested.card), nullptr);

  nav.navigation.scene_back();
  EXPECT_EQ(nav.open_scene(), std::optional(nested.home));
  EXPECT_EQ(nav.navigation.depth(), 0U);
}

TEST(SceneNavigation, EscapeWithNothingSelectedGoesBack) {
  const Nested nested;
  Navigating nav(nested.document);
  ASSERT_TRUE(nav.navigation.enter_scene_instance(nested.card_instance));
  ASSERT_TRUE(nav.selection().empty());
  (void)nav.rig.runner.handle_key(shell::events::KeyboardInput{shell::NamedKey::escape, std::nullopt, true, false, 0});
  EXPECT_EQ(nav.open_scene(), std::optional(nested.home));
}

}  // namespace
}  // namespace florn::renderer::window
