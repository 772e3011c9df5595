/*
 * Tests how a Document answers for the links between its scenes: instances, textures, interaction
 * targets and override paths. Two fixtures build small documents by writing nodes straight into
 * scenes, past the cycle check, so a test can also store a cycle on purpose. Most tests then walk
 * a table of labelled rows through one Document call and compare the result, or the exact error
 * message, with the row. Where a call can change the document, a copy taken beforehand shows that
 * a refused call left it as it was.
 */
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/document/document.hpp"
#include "domain/document/internal/test_scenes.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::add_node;
using internal::frame_node;
using internal::instance_node;
using internal::make_node;
using internal::three_d_scene;
using internal::two_d_scene;

// Scenes A, B and C where A instances B and B instances C.
struct Chain {
  // Has to stay the first member: members are initialised in order of declaration, and the three
  // ids below come from calls on it.
  Document document = Document::untitled();
  SceneId a = document.add_scene(two_d_scene("A"));
  SceneId b = document.add_scene(two_d_scene("B"));
  SceneId c = document.add_scene(two_d_scene("C"));

  // Leaves the chain A → B → C. Each test makes its own Chain, so links added in one do not reach
  // another.
  Chain() {
    instance(a, b);
    instance(b, c);
  }
  // Adds an instance of `main` under the root of `host` and returns the new node's id. No cycle
  // test is made here, and `host` must be a scene of this document, as the pointer is used
  // unchecked.
  NodeId instance(const SceneId& host, const SceneId& main) {
    Scene* scene = document.scene_mut(host);
    return add_node(*scene, scene->root(), instance_node("Instance", main));
  }
};

// The first id of a row is the host, the second the scene to be drawn in it. The first row thus
// asks to put A into C: A draws B and B draws C, so the host is reached and the answer is true. A
// scene inside itself counts as a cycle even when the document does not hold it, while an unknown
// scene inside A leads nowhere.
TEST(DocumentReferences, CycleTestFollowsInstancedScenes) {
  Chain chain;
  const SceneId stranger = SceneId::fresh();
  const struct {
    std::string label;
    SceneId host;
    SceneId instanced;
    bool cycle;
  } cases[] = {
      {"C inside A", chain.c, chain.a, true},
      {"A inside C", chain.a, chain.c, false},
      {"B inside A", chain.b, chain.a, true},
      {"A inside B", chain.a, chain.b, false},
      {"unknown inside itself", stranger, stranger, true},
      {"unknown instanced", chain.a, stranger, false},
  };
  for (const auto& c : cases) {
    // Puts the row's label in the message of a failure inside the loop, which would otherwise show
    // just the shared line.
    SCOPED_TRACE(c.label);
    EXPECT_EQ(chain.document.would_create_cycle(c.host, c.instanced), c.cycle);
  }
}

TEST(DocumentReferences, CycleWalkEndsOnAStoredCycle) {
  Chain chain;
  chain.instance(chain.c, chain.b);  // B and C now draw each other
  const SceneId other = chain.document.add_scene(two_d_scene("Other"));
  // Starting from B the links run B → C → B and do not meet the host, so the call returns only if
  // the walk stops at scenes it has already seen.
  EXPECT_FALSE(chain.document.would_create_cycle(other, chain.b));
  // The loop must not hide a real answer either: A reaches C through B.
  EXPECT_TRUE(chain.document.would_create_cycle(chain.c, chain.a));
}

// Pins the order of the checks: host first, then the instanced scene, then the cycle.
TEST(DocumentReferences, CheckInstantiableOrder) {
  Chain chain;
  const SceneId unknown_host = SceneId::fresh();
  const SceneId unknown_instanced = SceneId::fresh();
  // Both ids are unknown and differ, so the one in the error tells which was looked up first.
  EXPECT_EQ(chain.document.check_instantiable(unknown_host, unknown_instanced).error(),
            DocumentError::UnknownScene{unknown_host});
  EXPECT_EQ(chain.document.check_instantiable(chain.a, unknown_instanced).error(),
            DocumentError::UnknownScene{unknown_instanced});
  const auto cycle = chain.document.check_instantiable(chain.c, chain.a);
  // An ASSERT, because the next line reads the error, which is there only when the check failed.
  ASSERT_FALSE(cycle.has_value());
  EXPECT_EQ(cycle.error().message(),
            fmt::format("instancing scene SceneId({}) inside SceneId({}) would create a cycle", chain.a, chain.c));
  // A already draws C by way of B. A second, direct path to the same scene is no cycle.
  EXPECT_TRUE(chain.document.check_instantiable(chain.a, chain.c).has_value());
}

TEST(DocumentReferences, ReferencesToListsInstancesAndTexturesInOrder) {
  Document document = Document::untitled();
  const SceneId component = document.add_scene(two_d_scene("Component"));
  const SceneId x = document.add_scene(two_d_scene("X"));
  const SceneId y = document.add_scene(three_d_scene("Y"));

  // The scenes are all added before the first pointer is taken, so no pointer is held across a
  // change to the list of scenes.
  Scene* x_scene = document.scene_mut(x);
  const NodeId x1 = add_node(*x_scene, x_scene->root(), instance_node("One", component));
  // Stands between the two instances to show that nodes without a reference are skipped and the
  // order of the others is kept.
  add_node(*x_scene, x_scene->root(), frame_node("Unrelated", 1, 1));
  const NodeId x2 = add_node(*x_scene, x_scene->root(), instance_node("Two", component));
  Scene* y_scene = document.scene_mut(y);
  Mesh mesh;
  // A mesh refers to a scene through its material's texture, with no instance node involved, and
  // has to be listed all the same.
  mesh.material.base_color_texture = TextureSource{TextureSource::Scene{component, std::nullopt}};
  const NodeId y1 = add_node(*y_scene, y_scene->root(), make_node("Textured", NodeData{mesh}));

  EXPECT_EQ(document.references_to(component),
            (std::vector<SceneReference>{{x, x1}, {x, x2}, {y, y1}}));
  // An unknown scene gives an empty list, not an error.
  EXPECT_TRUE(document.references_to(SceneId::fresh()).empty());
}

// A document with a 2D page holding a top-level frame, a frame nested in
// it and a top-level group, a second 2D page and a 3D scene.
struct Targets {
  Document document = Document::untitled();
  SceneId page = document.add_scene(two_d_scene("Page"));
  SceneId other_page = document.add_scene(two_d_scene("Other"));
  SceneId object = document.add_scene(three_d_scene("Object"));
  // Set in the constructor's body, since a node can be added only once its scene exists.
  NodeId screen;
  NodeId nested;
  NodeId group;
  NodeId elsewhere;

  Targets() {
    Scene* scene = document.scene_mut(page);
    screen = add_node(*scene, scene->root(), frame_node("Screen", 390, 844));
    nested = add_node(*scene, screen, frame_node("Card", 100, 100));
    group = add_node(*scene, scene->root(), make_node("Group", NodeData{Group{}}));
    Scene* other = document.scene_mut(other_page);
    elsewhere = add_node(*other, other->root(), frame_node("Far", 10, 10));
  }
};

// Wraps a target in the layers an Action needs, so that a table row names just the target.
Action navigate(InteractionTarget::Kind target) { return Action{Action::Navigate{InteractionTarget{target}}}; }

TEST(DocumentReferences, CheckActionTable) {
  Targets t;
  // Serves every row, even those whose scene does not hold it: closing an overlay in the 3D scene
  // succeeds with this node of the page.
  const NodeId carrier = t.screen;
  const SceneId missing = SceneId::fresh();
  // Joins the common frame of the messages, for instance "an interaction on node N cannot target
  // Artboard { node: NodeId(M) }: only a frame is a screen". The doubled braces in the rows'
  // formats print as single ones.
  const auto on = [&](const std::string& target, const std::string& rest) {
    return fmt::format("an interaction on node {} {} {}", carrier, target, rest);
  };
  // An artboard or overlay target must be a top-level frame of the action's own scene, and a
  // refused overlay is worded as an artboard. Scrolling is looser: the nested frame will do, as
  // long as the node is in that scene.
  const struct {
    std::string label;
    SceneId scene;
    Action action;
    // Empty where the action is to be accepted.
    std::optional<std::string> error;
  } cases[] = {
      {"back", t.page, navigate(InteractionTarget::Back{}), std::nullopt},
      {"another page", t.page, navigate(InteractionTarget::Scene{t.other_page}), std::nullopt},
      {"missing page", t.page, navigate(InteractionTarget::Scene{missing}),
       on(fmt::format("targets Scene {{ scene: SceneId({}) }},", missing), "which is not in this document")},
      {"3D scene", t.page, navigate(InteractionTarget::Scene{t.object}),
       on(fmt::format("cannot target Scene {{ scene: SceneId({}) }}:", t.object),
          "a 3D scene is object design, not a page")},
      {"top-level frame", t.page, navigate(InteractionTarget::Artboard{t.screen}), std::nullopt},
      {"nested frame", t.page, navigate(InteractionTarget::Artboard{t.nested}),
       on(fmt::format("cannot target Artboard {{ node: NodeId({}) }}:", t.nested),
          "only a top-level frame is a screen")},
      {"top-level group", t.page, navigate(InteractionTarget::Artboard{t.group}),
       on(fmt::format("cannot target Artboard {{ node: NodeId({}) }}:", t.group), "only a frame is a screen")},
      {"frame of another page", t.page, navigate(InteractionTarget::Artboard{t.elsewhere}),
       on(fmt::format("targets Artboard {{ node: NodeId({}) }},", t.elsewhere), "which is not in this document")},
      {"artboard in unknown scene", missing, navigate(InteractionTarget::Artboard{t.screen}),
       fmt::format("scene SceneId({}) is not in this document", missing)},
      {"overlay nested", t.page, Action{Action::OpenOverlay{t.nested}},
       on(fmt::format("cannot target Artboard {{ node: NodeId({}) }}:", t.nested),
          "only a top-level frame is a screen")},
      {"overlay top-level", t.page, Action{Action::OpenOverlay{t.screen}}, std::nullopt},
      {"close overlay in 3D", t.object, Action{Action::CloseOverlay{}}, std::nullopt},
      {"scroll inside", t.page, Action{Action::ScrollTo{t.nested}}, std::nullopt},
      {"scroll to another scene", t.page, Action{Action::ScrollTo{t.elsewhere}},
       fmt::format("an interaction on node {} scrolls to {}, which is not in scene {}", carrier, t.elsewhere,
                   t.page)},
      {"scroll in unknown scene", missing, Action{Action::ScrollTo{t.nested}},
       fmt::format("scene SceneId({}) is not in this document", missing)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto result = t.document.check_action(c.scene, carrier, c.action);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), *c.error);
    } else {
      // The streamed message is evaluated only when the expectation fails, so the error is not
      // read from a successful result.
      EXPECT_TRUE(result.has_value()) << result.error().message();
    }
  }
}

// The id comes back only when the root's source has both keys and `main` is in the plain form that
// `to_string` writes; the braced and URN spellings are refused.
TEST(DocumentReferences, SceneMainRefReadsTheRootSource) {
  // Added to no document below, so the first row also shows that the id is returned without
  // looking the scene up.
  const SceneId main = SceneId::fresh();
  const std::string plain = main.to_string();
  const struct {
    std::string label;
    std::map<std::string, std::string> source;
    std::optional<SceneId> expected;
  } cases[] = {
      {"ref and main", {{"ref", "lib"}, {"main", plain}}, main},
      {"empty ref", {{"ref", ""}, {"main", plain}}, std::nullopt},
      {"no ref", {{"main", plain}}, std::nullopt},
      {"no main", {{"ref", "lib"}}, std::nullopt},
      {"braced main", {{"ref", "lib"}, {"main", "{" + plain + "}"}}, std::nullopt},
      {"urn main", {{"ref", "lib"}, {"main", "urn:uuid:" + plain}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Scene made = two_d_scene();
    OrderedNodes nodes = made.nodes();
    Node root = *nodes.get(made.root());
    root.source = c.source;
    // Goes in under the root's existing id and must replace the stored node, or the scene would
    // keep its old source.
    nodes.insert(root.id, root);
    Document document = Document::untitled();
    // The scene is rebuilt around the changed nodes with its id kept, so the lookup by `made.id()`
    // below finds it.
    document.add_scene(Scene(made.id(), made.name(), made.kind(), made.camera(), made.prototype_device(),
                             made.root(), nodes));
    EXPECT_EQ(document.scene_main_ref(made.id()), c.expected);
  }
  EXPECT_EQ(Document::untitled().scene_main_ref(main), std::nullopt);
}

TEST(DocumentReferences, SwapInstanceChecks) {
  Chain chain;
  Scene* a_scene = chain.document.scene_mut(chain.a);
  const NodeId frame = add_node(*a_scene, a_scene->root(), frame_node("Frame", 1, 1));
  // The node the rows try to swap. It draws C, beside the instance of B that the fixture put in A.
  const NodeId instance = chain.instance(chain.a, chain.c);
  const SceneId missing = SceneId::fresh();
  // Building the table changes the document: the second row adds an instance of B to C, so B and C
  // draw each other from here on. This happens before the first copy is taken in the loop.
  const struct {
    std::string label;
    SceneId scene;
    NodeId node;
    SceneId main;
    std::string error;
  } cases[] = {
      {"own scene", chain.a, instance, chain.a,
       fmt::format("instancing scene SceneId({0}) inside SceneId({0}) would create a cycle", chain.a)},
      {"a scene that draws the host", chain.c, chain.instance(chain.c, chain.b), chain.a,
       fmt::format("instancing scene SceneId({}) inside SceneId({}) would create a cycle", chain.a, chain.c)},
      {"a frame", chain.a, frame, chain.b, "a frame node does not store an instanced scene"},
      {"unknown scene names the node", missing, instance, chain.b,
       fmt::format("node NodeId({}) is not in this scene", instance)},
      {"unknown main", chain.a, instance, missing, fmt::format("scene SceneId({}) is not in this document", missing)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Document at_start = chain.document;
    const auto result = chain.document.swap_instance(c.scene, c.node, c.main);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message(), c.error);
    // Compares whole documents, so a refused swap may not leave a change anywhere.
    EXPECT_EQ(chain.document, at_start);
  }
  // Allowed despite the loop between B and C, since neither leads back to A. The result is the
  // scene drawn before, C.
  const auto swapped = chain.document.swap_instance(chain.a, instance, chain.b);
  ASSERT_TRUE(swapped.has_value());
  EXPECT_EQ(*swapped, chain.c);
  EXPECT_EQ(chain.document.scene(chain.a)->node(instance)->data.get_if<SceneInstance>()->scene, chain.b);
}

TEST(DocumentReferences, OverridePathsResolveThroughInstancedScenes) {
  // Page holds an instance of Card; Card holds an instance of Icon and a
  // frame; Icon holds a frame.
  Document document = Document::untitled();
  const SceneId page = document.add_scene(two_d_scene("Page"));
  const SceneId card = document.add_scene(two_d_scene("Card"));
  const SceneId icon = document.add_scene(two_d_scene("Icon"));
  Scene* icon_scene = document.scene_mut(icon);
  const NodeId glyph = add_node(*icon_scene, icon_scene->root(), frame_node("Glyph", 1, 1));
  Scene* card_scene = document.scene_mut(card);
  const NodeId inner = add_node(*card_scene, card_scene->root(), instance_node("Icon", icon));
  const NodeId backdrop = add_node(*card_scene, card_scene->root(), frame_node("Backdrop", 1, 1));
  Scene* page_scene = document.scene_mut(page);
  const NodeId outer = add_node(*page_scene, page_scene->root(), instance_node("Card", card));
  const OverrideValue hidden{OverrideValue::Visible{false}};
  const NodeId stray = NodeId::fresh();
  const auto not_found = [](const NodeId& id) { return fmt::format("node NodeId({}) is not in this scene", id); };

  // A path starts in the scene that `outer` draws, and each element before the last must be an
  // instance leading into the next scene. When the walk breaks off, the error names the last
  // element, even where the first was at fault: `stray` followed by `glyph` reports `glyph`. With
  // an empty path or an unknown scene it names `outer`.
  const struct {
    std::string label;
    SceneId scene;
    std::vector<NodeId> path;
    std::optional<std::string> error;
  } cases[] = {
      {"one element", page, {backdrop}, std::nullopt},
      {"through an inner instance", page, {inner, glyph}, std::nullopt},
      {"inner element is a frame", page, {backdrop, glyph}, not_found(glyph)},
      {"first element missing", page, {stray, glyph}, not_found(glyph)},
      {"empty path", page, {}, not_found(outer)},
      {"unknown scene", SceneId::fresh(), {backdrop}, not_found(outer)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Document at_start = document;
    const auto result = document.set_override(c.scene, outer, c.path, hidden);
    if (c.error) {
      ASSERT_FALSE(result.has_value());
      EXPECT_EQ(result.error().message(), *c.error);
      EXPECT_EQ(document, at_start);
      continue;
    }
    ASSERT_TRUE(result.has_value()) << result.error().message();
    // The result is the value replaced; each accepted row has a path of its own, so there was
    // none.
    EXPECT_EQ(*result, std::nullopt);
    const Overrides& table = document.scene(page)->node(outer)->data.get_if<SceneInstance>()->overrides;
    EXPECT_NE(table.get(c.path, OverrideKey::Visible), nullptr);
  }

  // Relies on the override the first row left behind, as the loop works on one document
  // throughout. Clearing hands back the removed value.
  const auto cleared = document.clear_override(page, outer, {backdrop}, OverrideKey::Visible);
  ASSERT_TRUE(cleared.has_value());
  EXPECT_EQ(*cleared, hidden);
  const SceneId missing = SceneId::fresh();
  // Here an unknown scene is reported as such, unlike `set_override`, which names the node.
  EXPECT_EQ(document.clear_override(missing, outer, {backdrop}, OverrideKey::Visible).error(),
            DocumentError::UnknownScene{missing});
}

}  // namespace
}  // namespace florn::domain
