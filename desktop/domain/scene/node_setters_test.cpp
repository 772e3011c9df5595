#include "domain/scene/node_setters.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/comment_edits.hpp"
#include "domain/scene/geometry_setters.hpp"
#include "domain/scene/instance_edits.hpp"
#include "domain/scene/interaction_edits.hpp"
#include "domain/scene/internal/setter_test_scene.hpp"
#include "domain/scene/layout_setters.hpp"
#include "domain/scene/text_setters.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

using internal::testing::expect_refused;
using internal::testing::SetterScene;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Effect blur(float radius) { return Effect{Effect::LayerBlur{radius}}; }

TEST(NodeSetters, AnswerThePreviousValue) {
  SetterScene s;
  EXPECT_EQ(set_locked(s.scene, s.frame, true), false);
  EXPECT_EQ(set_locked(s.scene, s.frame, false), true);
  EXPECT_EQ(set_visible(s.scene, s.frame, false), true);
  EXPECT_EQ(set_name(s.scene, s.frame, ""), "frame");
  EXPECT_EQ(set_name(s.scene, s.frame, "Card"), "");
  EXPECT_EQ(set_opacity(s.scene, s.frame, 0.25F), 1.0F);
  EXPECT_EQ(set_blend_mode(s.scene, s.frame, BlendMode::Multiply), BlendMode::Normal);
  EXPECT_EQ(set_effects(s.scene, s.frame, {blur(4)}), std::vector<Effect>{});
  EXPECT_EQ(set_effects(s.scene, s.frame, {}), std::vector<Effect>{blur(4)});
  EXPECT_EQ(set_mask(s.scene, s.group, true), false);
  const std::vector<ExportSetting> exports{{ExportFormat::Png, 2.0F, "@2x"}};
  EXPECT_EQ(set_node_exports(s.scene, s.frame, exports), std::vector<ExportSetting>{});

  const Node& frame = *s.scene.node(s.frame);
  EXPECT_FALSE(frame.locked);
  EXPECT_FALSE(frame.visible);
  EXPECT_EQ(frame.name, "Card");
  EXPECT_EQ(frame.opacity, 0.25F);
  EXPECT_EQ(frame.blend_mode, BlendMode::Multiply);
  EXPECT_TRUE(frame.effects.empty());
  EXPECT_EQ(frame.exports, exports);
  EXPECT_TRUE(s.scene.node(s.group)->mask);
}

TEST(NodeSetters, OpacityIsFiniteWithinZeroAndOne) {
  SetterScene s;
  for (const float accepted : {0.0F, -0.0F, 1.0F, 0.5F}) {
    SCOPED_TRACE(accepted);
    EXPECT_TRUE(set_opacity(s.scene, s.frame, accepted).has_value());
  }
  const NodeId missing = NodeId::fresh();
  for (const float refused : {-0.1F, 1.0000001F, kNaN, kInf, -kInf}) {
    SCOPED_TRACE(refused);
    const Scene before = s.scene;
    // The value is judged before the node is looked for.
    expect_refused(before, s.scene, set_opacity(s.scene, missing, refused),
                   "an opacity is not a number a document may hold");
  }
}

// Text that is not UTF-8 could be saved but never read back, so every setter
// of text refuses it and leaves the scene as it was.
TEST(NodeSetters, TextThatIsNotUtf8IsRefused) {
  SetterScene s;
  const std::string bad = "bad \xff name";
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_name(s.scene, s.frame, bad), "name: text is not valid UTF-8");
  expect_refused(before, s.scene, set_text(s.scene, s.text, bad), "text: text is not valid UTF-8");
  expect_refused(before, s.scene, set_note_text(s.scene, s.note, "\xc3"), "text: text is not valid UTF-8");
  // Surrogates and overlong forms are not UTF-8 either.
  expect_refused(before, s.scene, set_name(s.scene, s.frame, "\xed\xa0\x80"), "name: text is not valid UTF-8");
  expect_refused(before, s.scene, set_name(s.scene, s.frame, "\xc0\xaf"), "name: text is not valid UTF-8");
  EXPECT_EQ(set_name(s.scene, s.frame, "caf\u00e9"), "frame");
}

TEST(NodeSetters, EffectsAreLimitedAndNotStoredIn3d) {
  SetterScene s;
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_effects(s.scene, s.frame, std::vector<Effect>(17, blur(1))),
                 "an effect stack that deep is not a number a document may hold");
  expect_refused(before, s.scene, set_effects(s.scene, s.frame, {blur(1), blur(257)}),
                 "an effect value is not a number a document may hold");
  EXPECT_TRUE(set_effects(s.scene, s.frame, std::vector<Effect>(16, blur(256))).has_value());

  Scene space = internal::testing::three_d_scene();
  const NodeId group = internal::testing::add(space, internal::testing::node_with(NodeData{Group{}}));
  const NodeId missing = NodeId::fresh();
  const Scene space_before = space;
  expect_refused(space_before, space, set_effects(space, missing, {blur(1), blur(2)}),
                 fmt::format("node {} is in a 3D scene, which draws no an effect, so 2 effect(s) would be "
                             "stored and never drawn",
                             missing));
  EXPECT_EQ(set_effects(space, group, {}), std::vector<Effect>{});
}

TEST(NodeSetters, MaskOnlyOnGroupsFramesAndPaths) {
  SetterScene s;
  for (const NodeId& id : {s.group, s.frame, s.path}) EXPECT_TRUE(set_mask(s.scene, id, true).has_value());
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_mask(s.scene, s.image, true), "a image node does not store a mask");
  expect_refused(before, s.scene, set_mask(s.scene, s.instance, false),
                 "a scene instance node does not store a mask");
}

TEST(NodeSetters, ExportsFollowTheExportRules) {
  SetterScene s;
  const ExportSetting plain{ExportFormat::Png, 16.0F, ""};
  EXPECT_TRUE(set_node_exports(s.scene, s.frame, std::vector<ExportSetting>(8, plain)).has_value());
  const std::string message =
      "an export setting is not one a document may hold: at most 8 settings, each with a scale above zero and "
      "at most 16, and a suffix of at most 32 portable file-name characters";
  const std::vector<std::vector<ExportSetting>> refused{
      std::vector<ExportSetting>(9, plain),
      {{ExportFormat::Png, 0.0F, ""}},
      {{ExportFormat::Jpeg, 16.5F, ""}},
      {{ExportFormat::Png, 1.0F, "a/b"}},
  };
  for (std::size_t i = 0; i < refused.size(); ++i) {
    SCOPED_TRACE(i);
    const Scene before = s.scene;
    expect_refused(before, s.scene, set_node_exports(s.scene, NodeId::fresh(), refused[i]), message);
  }
}

TEST(NodeSetters, StyleSlotsFollowTheNodeKind) {
  SetterScene s;
  const StyleId style = StyleId::fresh();
  struct Case {
    StyleKind kind;
    NodeId node;
    std::string refusal;  // empty: accepted
  };
  const std::vector<Case> cases{
      {StyleKind::Color, s.frame, ""},
      {StyleKind::Color, s.path, ""},
      {StyleKind::Color, s.text, "a text node does not store a color style"},
      {StyleKind::Text, s.text, ""},
      {StyleKind::Text, s.frame, "a frame node does not store a text style"},
      {StyleKind::TextColor, s.text, ""},
      {StyleKind::TextColor, s.frame, "a frame node does not store a color style"},
      {StyleKind::StrokeColor, s.image, ""},
      {StyleKind::StrokeColor, s.instance, ""},
      {StyleKind::StrokeColor, s.group, "a group node does not store a color style"},
      {StyleKind::Effect, s.group, ""},
      {StyleKind::Effect, s.note, ""},
      {StyleKind::Effect, s.image, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} on {}", style_kind_name(c.kind), s.scene.node(c.node)->name));
    const Scene before = s.scene;
    const auto result = set_style(s.scene, c.node, c.kind, style);
    if (!c.refusal.empty()) {
      expect_refused(before, s.scene, result, c.refusal);
      continue;
    }
    EXPECT_EQ(result, std::nullopt);
    EXPECT_EQ(s.scene.node(c.node)->styles.get(c.kind), style);
    EXPECT_TRUE(s.scene.nodes().styled().contains(c.node));
  }
}

TEST(NodeSetters, StylesAreNotStoredIn3d) {
  Scene space = internal::testing::three_d_scene();
  const StyleId style = StyleId::fresh();
  const NodeId missing = NodeId::fresh();
  const Scene before = space;
  expect_refused(before, space, set_style(space, missing, StyleKind::Effect, style),
                 fmt::format("node {} is in a 3D scene, which draws no an effect style, so style {} would be "
                             "stored and never drawn",
                             missing, style));
}

TEST(NodeSetters, ClearStyleAnswersWhatTheSlotNamed) {
  SetterScene s;
  const StyleId style = StyleId::fresh();
  ASSERT_TRUE(set_style(s.scene, s.frame, StyleKind::Color, style).has_value());
  EXPECT_EQ(clear_style(s.scene, s.frame, StyleKind::Color), style);
  EXPECT_FALSE(s.scene.nodes().styled().contains(s.frame));
  // An empty slot answers none and is still an edit.
  const std::uint64_t stamp = s.scene.stamp();
  EXPECT_EQ(clear_style(s.scene, s.frame, StyleKind::Color), std::nullopt);
  EXPECT_NE(s.scene.stamp(), stamp);
}

TEST(NodeSetters, SourceReplacesTheWholeMap) {
  SetterScene s;
  ASSERT_TRUE(set_source(s.scene, s.group, {{"ref", "a"}, {"main", "b"}}).has_value());
  ASSERT_TRUE(set_source(s.scene, s.group, {{"other", "c"}}).has_value());
  EXPECT_EQ(s.scene.node(s.group)->source, (std::map<std::string, std::string>{{"other", "c"}}));
}

TEST(NodeSetters, MissingNodeIsNotFound) {
  SetterScene s;
  const NodeId missing = NodeId::fresh();
  const Scene before = s.scene;
  expect_refused(before, s.scene, set_locked(s.scene, missing, true),
                 fmt::format("node {} is not in this scene", missing.debug()));
  expect_refused(before, s.scene, clear_style(s.scene, missing, StyleKind::Text),
                 fmt::format("node {} is not in this scene", missing.debug()));
}

// ---------------------------------------------------------------------------
// The shared edit, across every setter

// One edit of the fixture scene; answers whether it succeeded.
struct Edit {
  std::string name;
  std::function<bool(SetterScene&)> apply;
};

template <typename T>
bool ok(const base::Result<T, SceneError>& result) {
  return result.has_value();
}

std::vector<Edit> accepted_edits() {
  return {
      {"locked", [](SetterScene& s) { return ok(set_locked(s.scene, s.frame, false)); }},
      {"visible", [](SetterScene& s) { return ok(set_visible(s.scene, s.frame, true)); }},
      {"name", [](SetterScene& s) { return ok(set_name(s.scene, s.frame, "frame")); }},
      {"opacity", [](SetterScene& s) { return ok(set_opacity(s.scene, s.frame, 1.0F)); }},
      {"blend", [](SetterScene& s) { return ok(set_blend_mode(s.scene, s.frame, BlendMode::Normal)); }},
      {"fill", [](SetterScene& s) { return ok(set_fill(s.scene, s.path, {})); }},
      {"strokes", [](SetterScene& s) { return ok(set_strokes(s.scene, s.frame, {})); }},
      {"effects", [](SetterScene& s) { return ok(set_effects(s.scene, s.frame, {})); }},
      {"mask", [](SetterScene& s) { return ok(set_mask(s.scene, s.group, false)); }},
      {"clips", [](SetterScene& s) { return ok(set_clips_content(s.scene, s.frame, true)); }},
      {"corners", [](SetterScene& s) { return ok(set_corner_radius(s.scene, s.image, {})); }},
      {"exports", [](SetterScene& s) { return ok(set_node_exports(s.scene, s.frame, {})); }},
      {"style", [](SetterScene& s) { return ok(clear_style(s.scene, s.frame, StyleKind::Color)); }},
      {"source", [](SetterScene& s) { return ok(set_source(s.scene, s.frame, {})); }},
      {"transform", [](SetterScene& s) { return ok(set_transform(s.scene, s.frame, Transform3::identity())); }},
      {"size", [](SetterScene& s) { return ok(set_size(s.scene, s.frame, {100, 50})); }},
      {"shape", [](SetterScene& s) { return ok(set_shape(s.scene, s.path, std::nullopt)); }},
      {"geometry",
       [](SetterScene& s) { return ok(set_path_geometry(s.scene, s.path, s.payload<Path>(s.path).subpaths)); }},
      {"text", [](SetterScene& s) { return ok(set_text(s.scene, s.text, "Hello")); }},
      {"spans",
       [](SetterScene& s) { return ok(set_text_spans(s.scene, s.text, s.payload<Text>(s.text).spans)); }},
      {"paragraph", [](SetterScene& s) { return ok(set_text_style(s.scene, s.text, TextBlock{})); }},
      {"auto layout", [](SetterScene& s) { return ok(set_auto_layout(s.scene, s.frame, std::nullopt)); }},
      {"sizing", [](SetterScene& s) { return ok(set_sizing(s.scene, s.frame, {})); }},
      {"position", [](SetterScene& s) { return ok(set_layout_position(s.scene, s.frame, LayoutPosition::Auto)); }},
      {"override",
       [](SetterScene& s) {
         return ok(set_override(s.scene, s.instance, {s.frame}, OverrideValue{OverrideValue::Visible{}}));
       }},
      {"clear override",
       [](SetterScene& s) { return ok(clear_override(s.scene, s.instance, {}, OverrideKey::Text)); }},
      {"swap", [](SetterScene& s) { return ok(swap_instance(s.scene, s.instance, SceneId{})); }},
      {"interaction", [](SetterScene& s) { return ok(add_interaction(s.scene, s.frame, 0, Interaction{})); }},
      {"scroll axis", [](SetterScene& s) { return ok(set_frame_scroll(s.scene, s.frame, std::nullopt)); }},
      {"scroll behaviour",
       [](SetterScene& s) { return ok(set_frame_scroll_behaviour(s.scene, s.frame, FrameScrollBehaviour{})); }},
      {"scroll position", [](SetterScene& s) { return ok(set_scroll_position(s.scene, s.frame, {})); }},
      {"comment state",
       [](SetterScene& s) { return ok(set_comment_state(s.scene, s.note, CommentState::Open)); }},
      {"comment thread", [](SetterScene& s) { return ok(set_comment_thread(s.scene, s.note, {})); }},
      {"note text", [](SetterScene& s) { return ok(set_note_text(s.scene, s.note, "")); }},
  };
}

TEST(SceneSetters, EverySuccessfulEditTakesANewStampEvenForTheSameValue) {
  for (const Edit& edit : accepted_edits()) {
    SCOPED_TRACE(edit.name);
    SetterScene s;
    // Most of these write the value the node already holds.
    const std::uint64_t before = s.scene.stamp();
    ASSERT_TRUE(edit.apply(s));
    const std::uint64_t first = s.scene.stamp();
    EXPECT_GT(first, before);
    ASSERT_TRUE(edit.apply(s));
    EXPECT_GT(s.scene.stamp(), first);
    EXPECT_TRUE(s.scene.nodes().indexes_agree());
  }
}

TEST(SceneSetters, AMissingNodeIsRefusedByEveryNodeEdit) {
  for (const Edit& edit : accepted_edits()) {
    SCOPED_TRACE(edit.name);
    SetterScene s;
    // Point every id of the fixture at one node that is not in the scene.
    const NodeId missing = NodeId::fresh();
    SetterScene lost = s;
    lost.group = lost.frame = lost.text = lost.note = lost.path = lost.image = lost.instance = missing;
    if (edit.name == "geometry" || edit.name == "spans") continue;  // they read the fixture's payloads
    const Scene before = lost.scene;
    EXPECT_FALSE(edit.apply(lost));
    EXPECT_EQ(lost.scene.stamp(), before.stamp());
    EXPECT_TRUE(lost.scene.nodes() == before.nodes());
  }
}

TEST(SceneSetters, EditingACopyLeavesTheOriginalAsItWas) {
  SetterScene s;
  const Scene original = s.scene;
  const Node frame_before = *original.node(s.frame);
  ASSERT_TRUE(set_opacity(s.scene, s.frame, 0.5F).has_value());
  ASSERT_TRUE(swap_instance(s.scene, s.instance, SceneId::fresh()).has_value());

  EXPECT_EQ(*original.node(s.frame), frame_before);
  EXPECT_EQ(original.nodes().instances().size(), 1U);
  EXPECT_NE(s.scene.stamp(), original.stamp());
  EXPECT_EQ(s.scene.node(s.frame)->opacity, 0.5F);
  // Nodes the edits did not touch are still the very same records.
  EXPECT_EQ(s.scene.node(s.group), original.node(s.group));
  EXPECT_NE(s.scene.node(s.frame), original.node(s.frame));
}

TEST(SceneSetters, ANodeNoCopyHoldsIsEditedInPlace) {
  SetterScene s;
  const Node* frame = s.scene.node(s.frame);
  ASSERT_TRUE(set_name(s.scene, s.frame, "Card").has_value());
  EXPECT_EQ(s.scene.node(s.frame), frame);
  EXPECT_EQ(frame->name, "Card");
  // The scene's other parts survive the edit.
  EXPECT_EQ(s.scene.name(), "Page");
}

// What a setter on a copy copies: the one chunk, shard and record holding
// the node; everything else stays shared with the original.
TEST(SceneSetters, OneEditOnACopyCopiesOneChunkOneShardAndOneNode) {
  SetterScene s;
  for (int i = 0; i < 2000; ++i) internal::testing::add(s.scene, internal::testing::node_with(NodeData{Group{}}));
  const Scene original = s.scene;
  Scene copy = original;
  ASSERT_TRUE(set_opacity(copy, s.frame, 0.5F).has_value());

  const OrderedNodes& mine = copy.nodes();
  const OrderedNodes& theirs = original.nodes();
  ASSERT_EQ(mine.order().chunk_count(), theirs.order().chunk_count());
  ASSERT_GT(mine.order().chunk_count(), 2U);
  std::size_t chunks_copied = 0;
  for (std::size_t c = 0; c < mine.order().chunk_count(); ++c) {
    chunks_copied += same_object(mine.order().shared_chunk(c), theirs.order().shared_chunk(c)) ? 0 : 1;
  }
  std::size_t shards_copied = 0;
  for (std::size_t k = 0; k < 256; ++k) {
    shards_copied += same_object(mine.shards().shared_shard(k), theirs.shards().shared_shard(k)) ? 0 : 1;
  }
  std::size_t nodes_copied = 0;
  for (const auto& entry : theirs) nodes_copied += copy.node(entry.id) == &*entry.node ? 0 : 1;
  EXPECT_EQ(chunks_copied, 1U);
  EXPECT_EQ(shards_copied, 1U);
  EXPECT_EQ(nodes_copied, 1U);
  // An edit that changes no index leaves the indexes shared.
  EXPECT_TRUE(same_object(mine.shared_instances(), theirs.shared_instances()));
  EXPECT_EQ(original.node(s.frame)->opacity, 1.0F);
}

// ---------------------------------------------------------------------------
// A long random run of structural and setter edits beside a plain map

// The reference side of the run: the scene's nodes held by value in a plain
// ordered map, changed by hand the way each edit is meant to change them.
class ReferenceScene {
 public:
  explicit ReferenceScene(const Scene& scene) { nodes_.emplace(scene.root(), *scene.node(scene.root())); }

  [[nodiscard]] const std::map<NodeId, Node>& nodes() const { return nodes_; }
  [[nodiscard]] Node& at(const NodeId& id) { return nodes_.at(id); }
  [[nodiscard]] bool contains(const NodeId& id) const { return nodes_.contains(id); }

  // `id` and everything below it, depth first, children in their order.
  [[nodiscard]] std::vector<NodeId> subtree(const NodeId& id) const {
    std::vector<NodeId> listed;
    std::vector<NodeId> pending{id};
    while (!pending.empty()) {
      const NodeId next = pending.back();
      pending.pop_back();
      listed.push_back(next);
      const auto& children = nodes_.at(next).children;
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return listed;
  }

  void insert(const NodeId& parent, Node node, std::size_t index) {
    node.parent = parent;
    auto& children = nodes_.at(parent).children;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(index, children.size())), node.id);
    const NodeId id = node.id;
    nodes_.emplace(id, std::move(node));
  }

  // Answers the removed ids in the order a removal lists them.
  std::vector<NodeId> remove(const NodeId& id) {
    const std::vector<NodeId> removed = subtree(id);
    std::erase(nodes_.at(*nodes_.at(id).parent).children, id);
    for (const NodeId& each : removed) nodes_.erase(each);
    return removed;
  }

  void reparent(const NodeId& id, const NodeId& new_parent, std::size_t index) {
    Node& node = nodes_.at(id);
    std::erase(nodes_.at(*node.parent).children, id);
    node.parent = new_parent;
    auto& children = nodes_.at(new_parent).children;
    children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(index, children.size())), id);
  }

  [[nodiscard]] std::set<NodeId> styled() const {
    std::set<NodeId> styled;
    for (const auto& [id, node] : nodes_) {
      if (NodeFacts::references_style(node)) styled.insert(id);
    }
    return styled;
  }
  [[nodiscard]] std::map<SceneId, std::uint64_t> instances() const {
    std::map<SceneId, std::uint64_t> counts;
    for (const auto& [id, node] : nodes_) {
      if (const auto scene = NodeFacts::instanced_scene(node)) ++counts[*scene];
    }
    return counts;
  }

 private:
  std::map<NodeId, Node> nodes_;
};

void expect_matches(const Scene& scene, const ReferenceScene& reference) {
  ASSERT_TRUE(scene.nodes().indexes_agree());
  ASSERT_EQ(scene.nodes().size(), reference.nodes().size());
  auto expected = reference.nodes().begin();
  for (const auto& entry : scene.nodes()) {
    ASSERT_EQ(entry.id, expected->first);
    EXPECT_EQ(*entry.node, expected->second);
    ++expected;
  }
  EXPECT_EQ(scene.nodes().styled(), reference.styled());
  EXPECT_EQ(scene.nodes().instances(), reference.instances());
}

TEST(SceneSetters, RandomRunMatchesAReferenceMapAndSparesEarlierCopies) {
  std::mt19937_64 random(61);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const SceneId shown[] = {SceneId::fresh(), SceneId::fresh(), SceneId::fresh()};
  const StyleId style = StyleId::fresh();

  Scene scene = Scene::new_with_root("Page", internal::testing::flat_camera());
  ReferenceScene reference(scene);
  std::vector<NodeId> present{scene.root()};
  const auto any_node = [&] { return present[below(present.size())]; };
  const auto any_but_root = [&] {
    // The root is present[0] and never removed.
    return present[1 + below(present.size() - 1)];
  };
  // Random ids, so that nodes land all over the order, not only at its end.
  const auto random_node = [&] {
    NodeId::Bytes bytes{};
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    Node node;
    node.id = NodeId::from_bytes(bytes);
    node.name = fmt::format("n{}", below(100));
    switch (below(4)) {
      case 0:
        node.data = NodeData{Group{}};
        break;
      case 1:
        node.data = NodeData{Frame::with_size(10, 10)};
        break;
      case 2: {
        SceneInstance instance;
        instance.scene = shown[below(3)];
        node.data = NodeData{instance};
        break;
      }
      default:
        node.data = NodeData{Text::styled(internal::testing::span_of("t", 12))};
        break;
    }
    return node;
  };

  // Earlier states of the scene; the run goes on as an edited copy of each.
  struct Snapshot {
    Scene scene;
    std::map<NodeId, Node> nodes;
    std::set<NodeId> styled;
    std::map<SceneId, std::uint64_t> instances;
    std::uint64_t stamp;
    std::set<NodeId> touched_since;
  };
  std::vector<Snapshot> snapshots;
  const auto touch = [&](const NodeId& id) {
    for (Snapshot& snapshot : snapshots) snapshot.touched_since.insert(id);
  };

  for (int step = 0; step < 10000; ++step) {
    if (step % 1000 == 0) {
      snapshots.push_back(Snapshot{scene, reference.nodes(), scene.nodes().styled(), scene.nodes().instances(),
                                   scene.stamp(), {}});
    }
    const Scene before = scene;
    bool succeeded = true;
    // Grow to a few chunks' worth of nodes, then hold the size about there.
    const std::size_t roll = below(100);
    const std::size_t grow_below = present.size() < 20 ? 100 : present.size() < 700 ? 60 : 30;
    if (roll < grow_below) {
      Node node = random_node();
      const NodeId parent = any_node();
      const std::size_t index = below(6);
      touch(node.id);
      touch(parent);
      ASSERT_TRUE(scene.insert(parent, node, index).has_value());
      present.push_back(node.id);
      reference.insert(parent, std::move(node), index);
    } else if (roll < grow_below + 5) {
      // Subtrees of up to 64 nodes, so that one removal does not empty the
      // scene: from a random node, down through random children.
      NodeId id = any_but_root();
      while (reference.subtree(id).size() > 64) {
        const std::vector<NodeId>& children = reference.at(id).children;
        id = children[below(children.size())];
      }
      const auto removal = scene.remove(id);
      ASSERT_TRUE(removal.has_value()) << removal.error().message();
      touch(*reference.at(id).parent);
      const std::vector<NodeId> removed = reference.remove(id);
      std::vector<NodeId> listed;
      for (const Node& node : removal->nodes) listed.push_back(node.id);
      ASSERT_EQ(listed, removed);
      for (const NodeId& each : removed) touch(each);
      std::erase_if(present, [&](const NodeId& each) { return !reference.contains(each); });
    } else if (roll < grow_below + 15) {
      const NodeId id = any_but_root();
      const NodeId new_parent = any_node();
      const std::size_t index = below(6);
      const std::vector<NodeId> below_id = reference.subtree(id);
      const bool cycle = std::ranges::find(below_id, new_parent) != below_id.end();
      const auto moved = scene.reparent(id, new_parent, index);
      ASSERT_EQ(moved.has_value(), !cycle);
      succeeded = !cycle;
      if (succeeded) {
        touch(id);
        touch(*reference.at(id).parent);
        touch(new_parent);
        reference.reparent(id, new_parent, index);
      }
    } else {
      const NodeId id = any_node();
      Node& node = reference.at(id);
      touch(id);
      switch (below(6)) {
        case 0: {
          std::string name = fmt::format("renamed {}", below(100));
          ASSERT_EQ(set_name(scene, id, name), node.name);
          node.name = std::move(name);
          break;
        }
        case 1:
          ASSERT_EQ(set_style(scene, id, StyleKind::Effect, style).value(), node.styles.get(StyleKind::Effect));
          node.styles.set(StyleKind::Effect, style);
          break;
        case 2:
          ASSERT_EQ(clear_style(scene, id, StyleKind::Effect).value(), node.styles.get(StyleKind::Effect));
          node.styles.clear(StyleKind::Effect);
          break;
        case 3: {
          // One in five asks for an opacity no document may hold.
          const float opacity = below(5) == 0 ? 2.0F : static_cast<float>(below(11)) / 10.0F;
          const auto answer = set_opacity(scene, id, opacity);
          succeeded = opacity <= 1.0F;
          ASSERT_EQ(answer.has_value(), succeeded);
          if (succeeded) {
            EXPECT_EQ(*answer, node.opacity);
            node.opacity = opacity;
          }
          break;
        }
        case 4: {
          const SceneId next = shown[below(3)];
          const auto answer = swap_instance(scene, id, next);
          auto* instance = node.data.get_if<SceneInstance>();
          succeeded = instance != nullptr;
          ASSERT_EQ(answer.has_value(), succeeded);
          if (succeeded) {
            EXPECT_EQ(*answer, instance->scene);
            instance->scene = next;
          }
          break;
        }
        default: {
          // A colour style on a span makes a text node styled; without one
          // it may leave the styled set.
          TextSpan span = internal::testing::span_of("s", 14);
          if (below(2) == 0) span.color_style = style;
          const auto answer = set_text_spans(scene, id, {span});
          auto* text = node.data.get_if<Text>();
          succeeded = text != nullptr;
          ASSERT_EQ(answer.has_value(), succeeded);
          if (succeeded) {
            EXPECT_EQ(*answer, text->spans);
            text->spans = {span};
          }
          break;
        }
      }
    }

    ASSERT_TRUE(scene.nodes().indexes_agree()) << "step " << step;
    if (succeeded) {
      ASSERT_GT(scene.stamp(), before.stamp()) << "step " << step;
    } else {
      ASSERT_EQ(scene.stamp(), before.stamp()) << "step " << step;
      ASSERT_TRUE(scene.nodes() == before.nodes()) << "step " << step;
    }
    if (step % 500 == 0) {
      SCOPED_TRACE(::testing::Message() << "step " << step);
      expect_matches(scene, reference);
    }
  }

  expect_matches(scene, reference);
  EXPECT_GT(scene.nodes().order().chunk_count(), 1U);
  // Every value the setters took is one a saved document may hold.
  EXPECT_EQ(scene.validation_problems(), std::vector<ValidationProblem>{});

  for (std::size_t s = 0; s < snapshots.size(); ++s) {
    SCOPED_TRACE(::testing::Message() << "snapshot " << s);
    const Snapshot& snapshot = snapshots[s];
    EXPECT_EQ(snapshot.scene.stamp(), snapshot.stamp);
    EXPECT_EQ(snapshot.scene.nodes().styled(), snapshot.styled);
    EXPECT_EQ(snapshot.scene.nodes().instances(), snapshot.instances);
    ASSERT_TRUE(snapshot.scene.nodes().indexes_agree());
    ASSERT_EQ(snapshot.scene.nodes().size(), snapshot.nodes.size());
    for (const auto& [id, node] : snapshot.nodes) {
      const Node* held = snapshot.scene.node(id);
      ASSERT_NE(held, nullptr);
      EXPECT_EQ(*held, node);
      // Records no edit touched since are the very same objects today.
      if (!snapshot.touched_since.contains(id)) {
        EXPECT_EQ(scene.node(id), held);
      }
    }
  }
}

}  // namespace
}  // namespace florn::domain
