// Scene texture planning: request sizes, the nesting rules and how deep
// planning follows instanced scenes and layers.

#include "renderer/canvas/scene_textures/scene_texture_plan.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace florn::renderer {
namespace FLORN_UNIT {

using scene_draw::DrawList;
using scene_draw::InstanceDraw;

// The largest 64-bit digest, which the 3D key test passes through unchanged while an ordinary
// digest becomes 0.
constexpr std::uint64_t kAllOnes = std::numeric_limits<std::uint64_t>::max();

// The digest defaults to 5, so tests that don't care about overrides look their request up with
// `scene_key(id, 5)`. The transform keeps its default, and tests that need another one set it on
// the item afterwards.
InstanceDraw instance(const domain::SceneId& scene, float width, float height, std::uint64_t overrides = 5) {
  InstanceDraw item;
  item.scene = scene;
  item.size = {width, height};
  item.overrides_digest = overrides;
  return item;
}

camera::Camera2d at_zoom(float zoom) { return {{0, 0}, {800, 600}, zoom}; }

// Builds a throwaway scene for its camera, root and nodes, then wraps these in a scene of the
// wanted kind. The id is fresh on each call, so two scenes from here get different keys although
// their content is alike.
domain::Scene scene_of(domain::SceneKind kind) {
  domain::Scene base = domain::Scene::new_with_root("S", domain::SceneCamera{domain::SceneCamera::Orthographic{}});
  return domain::Scene(domain::SceneId::fresh(), "S", kind, base.camera(), base.prototype_device(), base.root(),
                       base.nodes());
}

domain::Document document_of(std::vector<domain::Scene> scenes) {
  return domain::Document(domain::DocumentId::fresh(), domain::Document::current_schema_version, "Doc",
                          std::move(scenes), {}, true, false, {}, std::nullopt, {});
}

// The key an instance with this scene and digest is filed under in a plan. 3D scenes are the
// exception: tests must pass 0 or all ones for them, not the digest set on the instance.
TargetKey scene_key(const domain::SceneId& id, std::uint64_t overrides) {
  return TargetKey::scene(id, TargetPurpose::Instance, overrides);
}

TEST(ScenePlanning, ZoomIsQuantisedToPowersOfRootTwo) {
  EXPECT_FLOAT_EQ(quantised_zoom(1.0f), 1.0f);
  // Steps are half powers of two and the zoom goes up to the next one: 1.3 becomes 1.41421. The
  // next case shows it is not rounding to the nearest, since 1.5 lies closer to 1.41421 but gives
  // 2.
  EXPECT_NEAR(quantised_zoom(1.3f), 1.41421f, 1e-5);
  EXPECT_FLOAT_EQ(quantised_zoom(1.5f), 2.0f);
}

TEST(ScenePlanning, RequestSizesFollowTheQuantisedZoom) {
  const domain::SceneId id = domain::SceneId::fresh();
  struct Case {
    float width;
    float zoom;
    std::optional<std::uint32_t> requested;
  };
  // Width 100 at zoom 1.2 is scaled by 1.41421, not 1.2, and 141.42 is rounded up to 142. A width
  // of 7.4 is too small to get a texture while 7.5 gets 8 pixels, 4000 is capped at 2048, and a
  // zero or NaN zoom yields no request at all.
  for (const Case c : {Case{100, 1.2f, 142}, Case{7.4f, 1.0f, std::nullopt}, Case{7.5f, 1.0f, 8},
                       Case{4000, 1.0f, 2048}, Case{100, 0.0f, std::nullopt},
                       Case{100, std::numeric_limits<float>::quiet_NaN(), std::nullopt}}) {
    SCOPED_TRACE(fmt::format("{} at {}", c.width, c.zoom));
    DrawList list;
    list.instances.push_back(instance(id, c.width, 50));
    // The scene list is empty here, so a request does not depend on its scene being found: the
    // instance's digest then goes into the key as it is.
    const RequestMap requests = instance_requests({}, list, c.zoom);
    if (!c.requested) {
      EXPECT_TRUE(requests.empty());
      continue;
    }
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.begin()->second.size.width, *c.requested);
    EXPECT_GE(requests.begin()->second.size.height, 8u);
  }
  // The linear part's column lengths scale the extent.
  DrawList turned;
  turned.instances.push_back(instance(id, 10, 10));
  // The columns (0, 3) and (-4, 0) have lengths 3 and 4, so 10 × 10 becomes 30 × 40. The
  // translation of 7 must not count, and reading the diagonal alone would give a size of zero.
  turned.instances[0].transform = base::Affine2{0, 3, -4, 0, 7, 7};
  const RequestMap requests = instance_requests({}, turned, 1.0f);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.begin()->second.size, (PixelSize{30, 40}));
}

TEST(ScenePlanning, OneKeyKeepsTheLargerSizeAndTheLeastNestedInstance) {
  const domain::SceneId id = domain::SceneId::fresh();
  DrawList list;
  list.instances.push_back(instance(id, 200, 20));
  list.instances.push_back(instance(id, 50, 90));
  // Depth is stored by instance index, and an index without an entry counts as 0. The first
  // instance is therefore nested once and the second not at all, which makes the second the one to
  // keep.
  list.instance_depth[0] = 1;
  const RequestMap requests = instance_requests({}, list, 1.0f);
  ASSERT_EQ(requests.size(), 1u);
  const SceneTextureRequest& request = requests.at(scene_key(id, 5));
  // Width and height are maximised separately, so 200 × 20 and 50 × 90 give 200 × 90, a size
  // neither instance asked for.
  EXPECT_EQ(request.size, (PixelSize{200, 90}));
  // The request points into `list.instances` and does not copy the item, so the list has to stay
  // alive and unmoved for as long as its requests are used.
  EXPECT_EQ(request.instance, &list.instances[1]);
  EXPECT_EQ(request.nesting, 0u);
  // On a tie the earlier instance stays.
  list.instance_depth.clear();
  EXPECT_EQ(instance_requests({}, list, 1.0f).at(scene_key(id, 5)).instance, &list.instances[0]);
}

TEST(ScenePlanning, ThreeDScenesKeyTheirOverridesAsZeroOrAllOnes) {
  const domain::Scene solid = scene_of(domain::SceneKind::ThreeD);
  DrawList list;
  list.instances.push_back(instance(solid.id(), 100, 100, 7));
  list.instances.push_back(instance(solid.id(), 100, 100, kAllOnes));
  // The scene has to be passed in here, since its kind decides how the digest is keyed. Digest 7
  // is filed under 0, while all ones keeps a key of its own, so the two instances do not share a
  // texture.
  const RequestMap requests = instance_requests({solid}, list, 1.0f);
  EXPECT_TRUE(requests.contains(scene_key(solid.id(), 0)));
  EXPECT_TRUE(requests.contains(scene_key(solid.id(), kAllOnes)));
}

TEST(ScenePlanning, FittedCamerasCentreTheBoundsAndClampTheZoom) {
  // The bounds would fit at 200 / 100 = 2 across and 200 / 50 = 4 down. The smaller ratio wins, so
  // that the whole of the bounds stays in view.
  const camera::Camera2d fitted = fitted_scene_camera({0, 0, 100, 50}, {200, 200});
  EXPECT_EQ(fitted.center, (base::Vec2{50, 25}));
  EXPECT_EQ(fitted.zoom, 2.0f);
  // Bounds without extent have no ratio to fit, so the zoom falls back to 1.
  EXPECT_EQ(fitted_scene_camera({5, 5, 5, 5}, {64, 64}).zoom, 1.0f);
  // The plain ratio would be about 20 million here and 0.000008 in the next case. The results show
  // the limits, 256 at the top and 0.02 at the bottom.
  EXPECT_EQ(fitted_scene_camera({0, 0, 1e-4f, 1e-4f}, {2048, 2048}).zoom, 256.0f);
  EXPECT_EQ(fitted_scene_camera({0, 0, 1e6f, 1e6f}, {8, 8}).zoom, 0.02f);
  // One side of zero is enough for the fallback: the height alone would give 64 / 10 = 6.4. In the
  // next case the ratios are 2 and 1, and the smaller one is used.
  EXPECT_EQ(layer_camera({{0, 0, 0, 10}, {64, 64}}).zoom, 1.0f);
  EXPECT_EQ(layer_camera({{0, 0, 32, 64}, {64, 64}}).zoom, 1.0f);
}

TEST(ScenePlanning, EffectOutsetAddsBlursAndTakesTheLargestShadow) {
  using E = scene_draw::EffectRecord;
  std::vector<E> effects{
      {E::DropShadow, 1, 4, -6, 2, -1, {}},    // 6 + 1 + 6 = 13
      {E::InnerShadow, 1, 1, 1, 1, 1, {}},     // 5
      {E::BackgroundBlur, 1, 5, 0, 0, 0, {}},  // 15
      {E::LayerBlur, 1, 2, 0, 0, 0, {}},       // sum 6
      {E::LayerBlur, 0, 100, 0, 0, 0, {}},     // disabled
  };
  // The two enabled blurs make 15 + 6 = 21. The larger shadow's 13 is not added on top, and the
  // disabled blur of 100 adds nothing.
  EXPECT_FLOAT_EQ(effect_outset(effects, base::Affine2{}), 21.0f);
  // The columns have lengths 2 and 0.5. The outset is one number for all sides, so it takes the
  // larger scale: 21 × 2 = 42.
  EXPECT_FLOAT_EQ(effect_outset(effects, base::Affine2{2, 0, 0, 0.5f, 0, 0}), 42.0f);
}

// Sources over a fixed table: scene id → the list that scene draws.
struct Nested {
  std::map<domain::SceneId, DrawList> lists;
  // Grows with each `scene_list` call in call order and is not cleared between plans, so a test
  // can check both which scenes were walked and at what level.
  std::vector<std::pair<domain::SceneId, std::uint32_t>> listed;  // scene, level

  // The list callback captures `this`, so the `Nested` object must outlive the sources it returns.
  PlanningSources sources() {
    PlanningSources s;
    s.scene_bounds = [](const domain::Document&, const domain::Scene&, const InstanceDraw&) {
      return std::optional<scene_draw::Rect>({0, 0, 400, 400});
    };
    s.scene_list = [this](const domain::Document&, const domain::Scene& scene, const InstanceDraw&,
                          std::uint32_t level) -> std::optional<DrawList> {
      // Recorded before the lookup, so a scene without an entry in `lists` is noted as well. Such
      // a scene is given an empty list, not a failure.
      listed.emplace_back(scene.id(), level);
      const auto found = lists.find(scene.id());
      return found == lists.end() ? DrawList{} : clone_display_list(found->second);
    };
    s.content_layer = [](const scene_draw::Rect& rect, const camera::Camera2d&, float) {
      return std::optional<LayerTarget>({rect, {64, 64}});
    };
    return s;
  }
};

TEST(ScenePlanning, PlanningFollowsTwoSceneLevelsOnly) {
  domain::Scene a = scene_of(domain::SceneKind::TwoD);
  domain::Scene b = scene_of(domain::SceneKind::TwoD);
  domain::Scene c = scene_of(domain::SceneKind::TwoD);
  const domain::Document document = document_of({a, b, c});
  Nested nested;
  // A chain: the top list shows A, A shows B and B shows C. Each step inwards costs one level, so
  // A's own list is at level 1 and B's at level 2.
  nested.lists[a.id()].instances.push_back(instance(b.id(), 100, 100));
  nested.lists[b.id()].instances.push_back(instance(c.id(), 100, 100));
  DrawList top;
  top.instances.push_back(instance(a.id(), 100, 100));

  TexturePlan plan;
  PlanVisited visited;
  plan_scene_textures(document, top, at_zoom(1), 0, 0, plan, visited, nested.sources());
  EXPECT_TRUE(plan.contains(scene_key(a.id(), 5)));
  EXPECT_TRUE(plan.contains(scene_key(b.id(), 5)));
  EXPECT_FALSE(plan.contains(scene_key(c.id(), 5))) << "C would be at level 2";
  // B's list is still walked at level 2, for its layers.
  EXPECT_EQ(nested.listed, (std::vector<std::pair<domain::SceneId, std::uint32_t>>{{a.id(), 1}, {b.id(), 2}}));

  // A request nested once in a list planned at level 1 is skipped entirely.
  DrawList deep;
  deep.instances.push_back(instance(c.id(), 100, 100));
  deep.instance_depth[0] = 1;
  TexturePlan none;
  // Level 1 plus nesting 1 reaches 2, the first level that is not planned. The separate plan keeps
  // the keys found above from hiding a wrong result.
  plan_scene_textures(document, deep, at_zoom(1), 1, 0, none, visited, nested.sources());
  EXPECT_TRUE(none.empty());
}

TEST(ScenePlanning, LayersArePlannedEightDeep) {
  const domain::Scene leaf = scene_of(domain::SceneKind::TwoD);
  const domain::Document document = document_of({leaf});
  // Nine nested layers; an instance of `leaf` inside the innermost two.
  const auto layered = [&](int depth) {
    DrawList inner;
    // The depth doubles as the overrides digest, so the check below looks for a key that belongs
    // to this depth.
    inner.instances.push_back(instance(leaf.id(), 100, 100, static_cast<std::uint64_t>(depth)));
    // Wraps from the inside out: each round makes the list so far the content of a new layer.
    // `inner` is moved from and then assigned the wrapping list, so it is valid again when the
    // next round reads it.
    for (int d = depth; d > 0; --d) {
      DrawList outer;
      scene_draw::LayerDraw layer;
      layer.rect = {0, 0, 100, 100};
      layer.content = base::Shared<DrawList>(std::move(inner));
      outer.layers.push_back(std::move(layer));
      inner = std::move(outer);
    }
    return inner;
  };
  Nested nested;
  // Eight layers around the instance still let it be planned, and a ninth cuts it off. All of them
  // are in one list at level 0, so this bound is separate from the one on scene levels.
  for (const auto& [depth, planned] : {std::pair{8, true}, std::pair{9, false}}) {
    SCOPED_TRACE(depth);
    TexturePlan plan;
    PlanVisited visited;
    plan_scene_textures(document, layered(depth), at_zoom(1), 0, 0, plan, visited, nested.sources());
    EXPECT_EQ(plan.contains(scene_key(leaf.id(), static_cast<std::uint64_t>(depth))), planned);
  }
}

TEST(ScenePlanning, ReservingReportsEachPlannedSizeInKeyOrder) {
  const domain::Scene a = scene_of(domain::SceneKind::TwoD);
  const domain::Scene b = scene_of(domain::SceneKind::ThreeD);
  const domain::Document document = document_of({a, b});
  Nested nested;
  DrawList top;
  // The two instances of A share digest 2 and merge into one 100 × 80 entry. B is 3D, so its
  // digest 1 is reported under 0.
  top.instances.push_back(instance(b.id(), 30, 30, 1));
  top.instances.push_back(instance(a.id(), 100, 20, 2));
  top.instances.push_back(instance(a.id(), 10, 80, 2));
  std::vector<std::pair<TargetKey, PixelSize>> reported;
  reserve_scene_textures(document, top, at_zoom(1), nested.sources(),
                         [&](const TargetKey& key, PixelSize size) { reported.emplace_back(key, size); });
  std::vector<std::pair<TargetKey, PixelSize>> want{{scene_key(a.id(), 2), {100, 80}}, {scene_key(b.id(), 0), {30, 30}}};
  // The ids are fresh, so which key comes first is not known beforehand. Sorting the expected
  // pairs with the cache key order makes the comparison check the reporting order too.
  std::sort(want.begin(), want.end(), [](const auto& l, const auto& r) { return TargetKeyOrder{}(l.first, r.first); });
  EXPECT_EQ(reported, want);
  // The 3D scene is not walked into.
  for (const auto& [id, level] : nested.listed) EXPECT_NE(id, b.id());
}

TEST(ScenePlanning, KeysOrderByVariantThenFields) {
  // Ids compare from the first byte on: {0, 1} is below {1, 0}, though reading the last byte first
  // would reverse them.
  const domain::SceneId low = domain::SceneId::from_bytes({0, 1});
  const domain::SceneId high = domain::SceneId::from_bytes({1, 0});
  using P = TargetPurpose;
  // Neighbours are chosen so that an earlier field outweighs a later one: purpose over an
  // overrides value of 9 against 0, scene over purpose, kind over node 5 against 1, and node over
  // slot 3 against 0.
  const std::vector<TargetKey> ordered{
      TargetKey::scene(low, P::Instance, 9),  TargetKey::scene(low, P::Material, 0),
      TargetKey::scene(high, P::Instance, 0), TargetKey::layer({0, 0, 5}),
      {TargetKey::EffectLayer{{0, 0, 1}, 3}}, {TargetKey::EffectLayer{{0, 0, 2}, 0}},
      {TargetKey::LayerScratch{{}}},          {TargetKey::ShadowMask{{}, 0}}};
  for (std::size_t i = 1; i < ordered.size(); ++i) {
    EXPECT_TRUE(TargetKeyOrder{}(ordered[i - 1], ordered[i])) << i;
    EXPECT_FALSE(TargetKeyOrder{}(ordered[i], ordered[i - 1])) << i;
  }
  // A key must not sort before itself, as `std::sort` and ordered containers require a strict
  // order.
  EXPECT_FALSE(TargetKeyOrder{}(ordered[0], ordered[0]));
  // Tags count from 0, so the last of the five kinds has 4.
  EXPECT_EQ((TargetKey{TargetKey::ShadowMask{{}, 2}}.tag()), 4);
  // Logged as the cache's victim: variants under their logged names, ids as
  // ids.
  EXPECT_EQ((TargetKey{TargetKey::EffectLayer{{}, 2}}.debug()),
            "LayerEffect { node: NodeId(00000000-0000-0000-0000-000000000000), slot: 2 }");
  EXPECT_EQ(TargetKey::scene(domain::SceneId::from_bytes({0x0c}), P::Material, 7).debug(),
            "Scene { scene: SceneId(0c000000-0000-0000-0000-000000000000), purpose: Material, overrides: 7 }");
}

// Each key names one cached target: kinds, slots and override digests all
// tell keys apart, and equal keys hash alike.
TEST(ScenePlanning, KeysTellTheirTargetsApart) {
  // One node is shared by all the layer kinds, so only the kind or the slot can tell those keys
  // apart.
  const scene_textures::LayerNode node{7, 7, 7};
  const domain::SceneId scene = domain::SceneId::from_bytes({3});
  using P = TargetPurpose;
  const std::vector<TargetKey> distinct{TargetKey::layer(node),
                                        {TargetKey::LayerScratch{node}},
                                        {TargetKey::EffectLayer{node, 0}},
                                        {TargetKey::EffectLayer{node, 1}},
                                        {TargetKey::ShadowMask{node, 0}},
                                        TargetKey::scene(scene, P::Instance, 1),
                                        TargetKey::scene(scene, P::Instance, 2),
                                        TargetKey::scene(scene, P::Material, 1)};
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    const scene_textures::TargetKeyHash hash;
    // The copy must hash like the original, or a hash map would miss a key it holds. Different
    // keys are not required to hash differently, so that is not checked.
    EXPECT_EQ(hash(distinct[i]), hash(TargetKey(distinct[i]))) << i;
    for (std::size_t j = 0; j < distinct.size(); ++j) EXPECT_EQ(distinct[i] == distinct[j], i == j) << i << " " << j;
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
