// Which nodes a PDF export rasterises and the document copies they are drawn
// from: effect and linear-blend nodes alone with their ancestors' opacity
// lifted, a backdrop with everything above it hidden, hidden, transparent
// and mask subtrees skipped, the depth limit, and the open document never
// touched.

#include "editor/exports/pdf_effect_snapshots.hpp"

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "domain/scene/scene.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using namespace domain::layout::testing;

// Only `enabled` matters to the walk; the offset, blur and colour just make a complete shadow.
domain::Effect shadow(bool enabled = true) {
  domain::Effect::DropShadow drop;
  drop.offset = {2, 2};
  drop.blur = 4;
  drop.color = domain::Rgba{0, 0, 0, 0.5F};
  drop.enabled = enabled;
  return domain::Effect{drop};
}

domain::Effect background_blur(float radius) { return domain::Effect{domain::Effect::BackgroundBlur{radius, true}}; }

// With the defaults and no effects the node is fully opaque, blends normally and is not
// rasterised, so each test names just what it varies.
domain::Node with(domain::Node node, std::vector<domain::Effect> effects,
                  domain::BlendMode blend = domain::BlendMode::Normal, float opacity = 1.0F) {
  node.effects = std::move(effects);
  node.blend_mode = blend;
  node.opacity = opacity;
  return node;
}

// Reads from the snapshot's own document, not the open one. The id must exist there, as nothing
// checks the lookups.
const domain::Node& node_in(const PdfEffectSnapshot& snapshot, const domain::NodeId& id) {
  return *snapshot.document->scene(snapshot.scene)->node(id);
}

struct Built {
  domain::Document document = domain::Document::untitled();
  domain::SceneId scene;
};

// The target `page` is not rasterised itself, so the walk goes through its children in order:
// `shadowed` gives the first snapshot, `plain` is passed through to `inner`, which gives the
// second, and the last three children give none.
TEST(PdfEffectSnapshots, EffectNodesAreDrawnAloneWithTheirAncestorsOpaque) {
  Built b;
  domain::Scene scene = empty_scene();
  const domain::NodeId page = add(scene, scene.root(), with(frame_node(200, 200), {}, domain::BlendMode::Normal, 0.5F));
  const domain::NodeId shadowed = add(scene, page, with(frame_node(20, 20), {shadow()}, domain::BlendMode::Multiply));
  // Disabled effect, multiply: not rasterised itself, its children are.
  const domain::NodeId plain = add(scene, page, with(frame_node(50, 50), {shadow(false)}, domain::BlendMode::Multiply));
  const domain::NodeId inner = add(scene, plain, with(frame_node(10, 10), {shadow()}));
  // Never snapshotted, nor anything below them.
  domain::Node hidden = frame_node(10, 10);
  hidden.visible = false;
  const domain::NodeId hidden_id = add(scene, page, std::move(hidden));
  add(scene, hidden_id, with(frame_node(5, 5), {shadow()}));
  // An opacity of 0 ends the walk here, so the enabled shadow below is not reached.
  const domain::NodeId clear = add(scene, page, with(frame_node(10, 10), {}, domain::BlendMode::Normal, 0.0F));
  add(scene, clear, with(frame_node(5, 5), {shadow()}));
  // The mask carries an enabled shadow, so only the mask rule can keep it out of the result.
  domain::Node mask = with(frame_node(10, 10), {shadow()});
  mask.mask = true;
  add(scene, page, std::move(mask));
  b.scene = b.document.add_scene(std::move(scene));
  // Taken before the call, to compare the whole document with afterwards.
  const domain::Document before = b.document;

  auto snapshots = pdf_effect_snapshots(b.document, {b.scene, page});
  ASSERT_TRUE(snapshots.has_value()) << snapshots.error();
  ASSERT_EQ(snapshots->size(), 2U);
  EXPECT_EQ((*snapshots)[0].node, shadowed);
  EXPECT_EQ((*snapshots)[1].node, inner);
  const PdfEffectSnapshot& first = (*snapshots)[0];
  EXPECT_EQ(first.scene, b.scene);
  // Lifted from 0.5 in the copy, while the snapshotted node's own multiply becomes normal.
  EXPECT_EQ(node_in(first, page).opacity, 1.0F);
  EXPECT_EQ(node_in(first, shadowed).blend_mode, domain::BlendMode::Normal);
  // `plain` is an ancestor of `inner` here: ancestors have only their opacity changed, and keep
  // their blend.
  EXPECT_EQ(node_in((*snapshots)[1], plain).blend_mode, domain::BlendMode::Multiply);
  EXPECT_TRUE(b.document == before);
}

// The root paints `below`, `holder`, `above_holder` in that order, and `holder` paints `under`,
// `target`, `over`. Hiding therefore has to work on two levels: `over` beside the target, then
// `above_holder` beside its parent.
TEST(PdfEffectSnapshots, ABackdropIsOneSnapshotOfTheTargetWithWhatLiesAboveHidden) {
  Built b;
  domain::Scene scene = empty_scene();
  const domain::NodeId below = add(scene, scene.root(), frame_node(300, 300));
  const domain::NodeId holder = add(scene, scene.root(), frame_node(300, 300));
  const domain::NodeId above_holder = add(scene, scene.root(), frame_node(300, 300));
  const domain::NodeId under = add(scene, holder, frame_node(10, 10));
  const domain::NodeId target = add(scene, holder, with(frame_node(100, 100), {}, domain::BlendMode::Multiply, 0.8F));
  const domain::NodeId over = add(scene, holder, frame_node(10, 10));
  // The background blur lies below the target, yet the backdrop is taken for the target as a
  // whole.
  add(scene, target, with(frame_node(40, 40), {background_blur(6), shadow()}));
  b.scene = b.document.add_scene(std::move(scene));

  auto snapshots = pdf_effect_snapshots(b.document, {b.scene, target});
  ASSERT_TRUE(snapshots.has_value()) << snapshots.error();
  ASSERT_EQ(snapshots->size(), 1U);
  const PdfEffectSnapshot& only = snapshots->front();
  // Tells the backdrop from the ordinary walk, which would also give one snapshot, but of the
  // child with the effects, since multiply alone does not rasterise the target.
  EXPECT_EQ(only.node, target);
  EXPECT_EQ(node_in(only, over).opacity, 0.0F);
  EXPECT_EQ(node_in(only, above_holder).opacity, 0.0F);
  // What is painted before the target, or before its parent, is the backdrop and has to stay
  // visible.
  EXPECT_EQ(node_in(only, under).opacity, 1.0F);
  EXPECT_EQ(node_in(only, below).opacity, 1.0F);
  // The target keeps its own opacity and blend.
  EXPECT_EQ(node_in(only, target).opacity, 0.8F);
  // A node drawn alone would have been set to normal here.
  EXPECT_EQ(node_in(only, target).blend_mode, domain::BlendMode::Multiply);
}

TEST(PdfEffectSnapshots, ALinearDodgeNodeIsSnapshottedWithoutEffects) {
  Built b;
  domain::Scene scene = empty_scene();
  // With no effects and full opacity, the blend is the only reason left to rasterise the node. It
  // is also the target, so the walk ends at depth 0.
  const domain::NodeId dodge =
      add(scene, scene.root(), with(frame_node(10, 10), {}, domain::BlendMode::LinearDodge));
  b.scene = b.document.add_scene(std::move(scene));
  auto snapshots = pdf_effect_snapshots(b.document, {b.scene, dodge});
  ASSERT_TRUE(snapshots.has_value()) << snapshots.error();
  ASSERT_EQ(snapshots->size(), 1U);
  EXPECT_EQ(snapshots->front().node, dodge);
}

TEST(PdfEffectSnapshots, TheWalkStopsSixtyFourLevelsBelowTheTarget) {
  // `top` is at depth 0 and each added frame one deeper, so the last one lies at depth 64, still
  // allowed, or 65, which is refused.
  for (const int levels : {64, 65}) {
    SCOPED_TRACE(levels);
    Built b;
    domain::Scene scene = empty_scene();
    const domain::NodeId top = add(scene, scene.root(), frame_node(10, 10));
    domain::NodeId parent = top;
    for (int i = 0; i < levels; ++i) parent = add(scene, parent, frame_node(10, 10));
    b.scene = b.document.add_scene(std::move(scene));
    auto snapshots = pdf_effect_snapshots(b.document, {b.scene, top});
    if (levels == 64) {
      ASSERT_TRUE(snapshots.has_value()) << snapshots.error();
      // The plain frames have nothing to rasterise, so success is an empty list, not an error.
      EXPECT_TRUE(snapshots->empty());
    } else {
      ASSERT_FALSE(snapshots.has_value());
      EXPECT_EQ(snapshots.error(), "PDF instance depth exceeds 64");
    }
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
