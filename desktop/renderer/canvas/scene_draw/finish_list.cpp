/*
 * Replaces instances of 2D scenes in a draw list by the content of those scenes and keeps
 * instances of other kinds as ops. `finish_list` finishes the nested lists first, then passes the
 * ops to `expand_instances`, which collects each scene into the list itself or into a new layer
 * and recurses on what it collected. `ancestors` is the stack of scenes being expanded; it limits
 * depth and stops cycles. The salt is replaced by a new key inside each instance, and layer and
 * shadow ids are derived from it. Last, the instances that no op draws are dropped and the rest
 * renumbered.
 */
#include "renderer/canvas/scene_draw/finish_list.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "base/hash/siphash.hpp"
#include "domain/scene/scene_kind.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/screen_walk.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::scene_draw {

namespace finish_list_detail {

// The sum is formed in 64 bits and then clamped, so 4294967295 + 1 stays 4294967295. Wrapped to 0,
// it would pass the depth limit in `expand_instances`.
std::uint32_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t sum = a + b;
  return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                          : static_cast<std::uint32_t>(sum);
}

// The instance's clip: `reach`, a rect in the instance's own units that
// holds its box and whatever the scene's effects draw beyond it.
QuadDraw instance_clip(const InstanceDraw& instance, const Rect& reach) {
  // The corner is `reach`'s minimum taken through the transform, while width and height stay in
  // the instance's units because the axes scale them. With identity axes, translation (10, 20) and
  // reach -4, -4, 104, 54, the place is 6, 16, 108, 58.
  const WorldAffine& t = instance.transform;
  const base::Vec2 corner = t.translation() + t.transform_vector({reach.min_x, reach.min_y});
  QuadDraw quad;
  quad.axes = {t.a, t.b, t.c, t.d};
  quad.place = {corner.x, corner.y, reach.max_x - reach.min_x, reach.max_y - reach.min_y};
  quad.color = {1, 1, 1, 1};
  return quad;
}

void finish_nested(std::uint32_t depth, const domain::Document& document, base::Shared<DrawList>& nested,
                   std::vector<domain::SceneId>& ancestors, std::uint64_t salt, bool rekey) {
  DrawList& list = make_mut_display_list(nested);
  // Rekeying comes before finishing, because finishing adds layers from inner instances that
  // already carry keys of their own.
  if (rekey) rekey_layers(list, salt);
  finish_list(depth, document, list, ancestors, salt);
}

}  // namespace finish_list_detail

// The outer salt goes in first, so the same instance reached through two different outer instances
// gets different keys.
std::uint64_t instance_key(std::uint64_t salt, const InstanceDraw& instance) {
  base::SipHasher13 hasher(0, 0);
  hasher.write_u64(salt);
  const WorldAffine& t = instance.transform;
  for (const float value : {t.a, t.b, t.c, t.d, t.e, t.f}) hasher.write_f32(value);
  hasher.write_u64(instance.overrides_digest);
  hasher.write(instance.scene.bytes());
  return hasher.finish();
}

void rekey_layers(DrawList& list, std::uint64_t salt) {
  for (LayerDraw& layer : list.layers) {
    layer.id = scene_texture_key(layer.id, salt);
    rekey_layers(make_mut_display_list(layer.content), salt);
    if (layer.backdrop_mask) rekey_layers(make_mut_display_list(*layer.backdrop_mask), salt);
  }
  // Shadow contents are not entered, as they hold no layers and no shadows to rekey.
  for (ShadowDraw& shadow : list.shadows) shadow.id = scene_texture_key(shadow.id, salt);
}

void finish_list(std::uint32_t depth, const domain::Document& document, DrawList& list,
                 std::vector<domain::SceneId>& ancestors, std::uint64_t salt) {
  // From here on `record_span` adds nothing to this list, also while instance content is collected
  // into it.
  list.record_spans = false;
  list.draw_invisible = false;
  // Runs before the instances are expanded: `expand_instances` finishes the layers and shadows it
  // adds itself, with the ancestors and key that belong to them.
  for (LayerDraw& layer : list.layers) {
    finish_list_detail::finish_nested(depth, document, layer.content, ancestors, salt, false);
    if (layer.backdrop_mask) finish_list_detail::finish_nested(depth, document, *layer.backdrop_mask, ancestors, salt, false);
  }
  for (ShadowDraw& shadow : list.shadows) {
    finish_list_detail::finish_nested(depth, document, shadow.content, ancestors, salt, false);
    // Stripped after finishing, since expanding a translucent instance in the content can add a
    // layer to it.
    make_mut_display_list(shadow.content).strip_layers();
  }
  // The ops are taken out because `expand_instances` needs `list.ops` empty: it collects each
  // scene's ops there before passing them on.
  const std::vector<DrawOp> ops = std::exchange(list.ops, {});
  list.ops = expand_instances(depth, document, list, ops, ancestors, salt);

  // Compact the instances the ops still draw, in op order.
  const std::map<std::uint64_t, std::uint32_t> depths = std::exchange(list.instance_depth, {});
  std::vector<InstanceDraw> compacted;
  for (DrawOp& op : list.ops) {
    if (op.kind != DrawOp::Instances) continue;
    const std::uint64_t start = compacted.size();
    for (std::uint64_t i = op.a; i < op.b; ++i) {
      // Depths are keyed by the old index, so they move to the new one, which is the size before
      // the push. If instance 0 was expanded and 1 and 2 are still drawn, their ops become 0..1
      // and 1..2 and a depth stored under 2 moves to 1.
      if (const auto found = depths.find(i); found != depths.end()) {
        list.instance_depth.emplace(compacted.size(), found->second);
      }
      compacted.push_back(std::move(list.instances[i]));
    }
    op.a = start;
    op.b = compacted.size();
  }
  list.instances = std::move(compacted);
}

void finish_list(const domain::Document& document, DrawList& list) {
  std::vector<domain::SceneId> ancestors;
  finish_list(0, document, list, ancestors, 0);
}

// Returns the new order, with each expanded instance's ops standing where the instance was; the
// items themselves go into the arrays of `list`.
std::vector<DrawOp> expand_instances(std::uint32_t depth, const domain::Document& document, DrawList& list,
                                     const std::vector<DrawOp>& ops, std::vector<domain::SceneId>& ancestors,
                                     std::uint64_t salt) {
  namespace d = finish_list_detail;
  std::vector<DrawOp> out;
  for (const DrawOp& op : ops) {
    if (op.kind != DrawOp::Instances) {
      out.push_back(op);
      continue;
    }
    for (std::uint64_t i = op.a; i < op.b; ++i) {
      // A copy and not a reference, because collecting a scene into `list` below may grow
      // `instances` and move its elements.
      const InstanceDraw instance = list.instances[i];
      const domain::Scene* scene = document.scene(instance.scene);
      if (scene == nullptr) continue;
      const auto recorded = list.instance_depth.contains(i) ? list.instance_depth.at(i) : 0U;
      const std::uint32_t spent = d::saturating_add(ancestors.size(), recorded);
      // At depth 0 an instance in the list itself spends 0 and one inside its scene spends 1, and
      // both are drawn; one more level spends 2 and is dropped.
      if (d::saturating_add(depth, spent) > 1) continue;
      // A scene placed directly inside itself spends only 1 and would pass the depth limit, so the
      // cycle is caught here.
      if (std::ranges::find(ancestors, instance.scene) != ancestors.end()) continue;
      if (scene->kind() != domain::SceneKind::TwoD) {
        // The ancestors are gone once this returns, so their count is stored with the instance.
        // Zero is not stored, as a missing entry reads as 0 above.
        if (spent > 0) list.instance_depth.insert_or_assign(i, spent);
        out.push_back({DrawOp::Instances, i, i + 1});
        continue;
      }
      const domain::MaybeOwnedScene drawn = document.drawn(*scene, *instance.overrides);
      base::SipHasher13 hasher(0, 0);
      // Chains the old hash with the stamp of the drawn scene, so that a change inside it shows in
      // `display_list_eq`. This comes before the checks that may still skip the instance.
      hasher.write_u64(list.content_hash);
      hasher.write_u64(drawn->stamp());
      list.content_hash = hasher.finish();
      const std::shared_ptr<const domain::layout::Resolved> drawn_layout = layout::of(*drawn);
      const auto root = node_frame(*drawn, *drawn_layout, drawn->root());
      if (!root || !root->visible) continue;
      // The scene's geometry fits the box; its shadows and blurs then reach
      // beyond it as they do where the scene itself is drawn.
      std::optional<Rect> content;
      subtree_bounds(*drawn, *drawn_layout, drawn->root(), root->affine, content, false, false);
      if (!content) continue;
      std::optional<Rect> painted;
      subtree_drawn_bounds(*drawn, *drawn_layout, drawn->root(), root->affine, 0.0F, painted);
      const base::Vec2 size{content->max_x - content->min_x, content->max_y - content->min_y};
      // Keeps zero out of the divisions below; the negated form also skips a NaN size.
      if (!(size.x > 0.0F) || !(size.y > 0.0F)) continue;
      const std::uint64_t key = instance_key(salt, instance);
      // One scale for both axes fits the content whole, and the offset centres it. Content of 200
      // by 100 in a box of 100 by 100 gives s = 0.5 and an offset of (0, 25).
      const float s = std::min(instance.size.x / size.x, instance.size.y / size.y);
      const base::Vec2 offset{(instance.size.x - s * size.x) / 2.0F, (instance.size.y - s * size.y) / 2.0F};
      const WorldAffine& t = instance.transform;
      // Subtracting the scaled minimum puts the content's top left corner at the offset, wherever
      // the scene has it.
      const base::Vec2 moved = t.translation() + t.transform_vector({offset.x - s * content->min_x,
                                                                      offset.y - s * content->min_y});
      const WorldAffine placed = WorldAffine::from_axes(t.x_axis() * s, t.y_axis() * s, moved);
      // Starts from the box, so the clip is never smaller than it. With s = 0.5 and no x offset, a
      // shadow reaching 8 units left of the content moves the left edge to -4.
      Rect reach{0, 0, instance.size.x, instance.size.y};
      if (painted) {
        const auto local = [&](float at, float min, float shift) { return shift + s * (at - min); };
        reach = unite(reach, Rect{local(painted->min_x, content->min_x, offset.x),
                                  local(painted->min_y, content->min_y, offset.y),
                                  local(painted->max_x, content->min_x, offset.x),
                                  local(painted->max_y, content->min_y, offset.y)});
      }
      // Every skip above comes before this push, and both branches below run on to the matching
      // pop.
      ancestors.push_back(instance.scene);
      // A translucent instance is drawn whole into a list of its own and faded as one layer, so
      // its overlapping items do not show through each other.
      if (instance.opacity < 1.0F) {
        DrawList nested;
        nested.zoom = list.zoom;
        const std::uint64_t clip = nested.push_clip(d::instance_clip(instance, reach));
        collect_screen(*drawn, *drawn_layout, drawn->root(), placed, {}, nested, 1.0F, 1.0F);
        nested.pop_clip(clip);
        rekey_layers(nested, key);
        finish_list(depth, document, nested, ancestors, key);
        LayerDraw layer;
        layer.transform = t;
        layer.id = scene_texture_key(drawn->root().bytes(), key);
        layer.rect = transformed_bounds(t, reach);
        layer.content = base::Shared<DrawList>(std::move(nested));
        layer.opacity = instance.opacity;
        // The layer's index is the size read before the push on the next line.
        out.push_back({DrawOp::Layer, list.layers.size(), 0});
        list.layers.push_back(std::move(layer));
      } else {
        // Layers and shadows from these positions on come from this instance; the earlier ones are
        // already finished and must not be keyed again.
        const std::size_t first_layer = list.layers.size();
        const std::size_t first_shadow = list.shadows.size();
        const std::uint64_t clip = list.push_clip(d::instance_clip(instance, reach));
        collect_screen(*drawn, *drawn_layout, drawn->root(), placed, {}, list, 1.0F, 1.0F);
        list.pop_clip(clip);
        for (std::size_t l = first_layer; l < list.layers.size(); ++l) {
          LayerDraw& layer = list.layers[l];
          layer.id = scene_texture_key(layer.id, key);
          d::finish_nested(depth, document, layer.content, ancestors, key, true);
          if (layer.backdrop_mask) d::finish_nested(depth, document, *layer.backdrop_mask, ancestors, key, true);
        }
        for (std::size_t k = first_shadow; k < list.shadows.size(); ++k) {
          ShadowDraw& shadow = list.shadows[k];
          shadow.id = scene_texture_key(shadow.id, key);
          // No rekeying here, since the layers and shadows inside are stripped right after.
          d::finish_nested(depth, document, shadow.content, ancestors, key, false);
          make_mut_display_list(shadow.content).strip_layers();
        }
        // Taken only after the two loops, so the layers that the recursion appends are not visited
        // by them. The ops are moved out so the recursion finds `list.ops` empty again.
        const std::vector<DrawOp> poured = std::exchange(list.ops, {});
        for (DrawOp& expanded : expand_instances(depth, document, list, poured, ancestors, key)) {
          out.push_back(expanded);
        }
      }
      ancestors.pop_back();
    }
  }
  return out;
}

}  // namespace florn::renderer::scene_draw
