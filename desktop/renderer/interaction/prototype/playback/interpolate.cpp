/*
 * Computes one frame of a screen transition by rewriting the items of a draw list in place.
 * draw_transition_frame turns the transition kind and the progress e into an offset and an opacity
 * factor for each record; interpolate_node walks the items of that record and hands each to the
 * rewriter for its kind. Values are read from an unchanged source list and written to the same
 * index in the animated list, so the two must have matching layouts. Nested plans repeat this
 * inside layer contents.
 */
#include "renderer/interaction/prototype/playback/interpolate.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "renderer/interaction/prototype/playback/retransform.hpp"

namespace florn::renderer::prototype::playback {
namespace interpolate_detail {

using scene_draw::DrawList;
using scene_draw::Lengths;
using scene_draw::NodeSpan;
using scene_draw::QuadDraw;

// Gives from at e = 0 and to at e = 1. e is not clamped, so values outside 0..1 extrapolate. The
// overloads below apply this to each component.
float mix(float from, float to, float e) { return from + (to - from) * e; }

base::Vec2 mix(base::Vec2 from, base::Vec2 to, float e) { return {mix(from.x, to.x, e), mix(from.y, to.y, e)}; }

template <std::size_t N>
std::array<float, N> mix(const std::array<float, N>& from, const std::array<float, N>& to, float e) {
  std::array<float, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = mix(from[i], to[i], e);
  return out;
}

// Blends the six coefficients one by one; no angle or scale is extracted.
base::Affine2 mix(const base::Affine2& from, const base::Affine2& to, float e) {
  return {mix(from.a, to.a, e), mix(from.b, to.b, e), mix(from.c, to.c, e),
          mix(from.d, to.d, e), mix(from.e, to.e, e), mix(from.f, to.f, e)};
}

scene_draw::Rect mix(const scene_draw::Rect& from, const scene_draw::Rect& to, float e) {
  return {mix(from.min_x, to.min_x, e), mix(from.min_y, to.min_y, e), mix(from.max_x, to.max_x, e),
          mix(from.max_y, to.max_y, e)};
}

domain::Rgba mix(const domain::Rgba& from, const domain::Rgba& to, float e) {
  return {mix(from.red, to.red, e), mix(from.green, to.green, e), mix(from.blue, to.blue, e),
          mix(from.alpha, to.alpha, e)};
}

// Changes only the translation, so the offset counts in the outer space, after rotation and scale.
// The fields e and f here are coefficients, not progress.
base::Affine2 moved(base::Affine2 affine, base::Vec2 offset) {
  affine.e += offset.x;
  affine.f += offset.y;
  return affine;
}

scene_draw::Rect moved(scene_draw::Rect rect, base::Vec2 offset) {
  return {rect.min_x + offset.x, rect.min_y + offset.y, rect.max_x + offset.x, rect.max_y + offset.y};
}

// The half-open range `k` of a record, in the order quads, texts, paths,
// images, instances, clips, layers, shadows.
std::pair<std::uint64_t, std::uint64_t> range_of(const NodeSpan& span, int k) {
  // Keep this numbering in step with the switch in interpolate_node, where the default is likewise
  // shadows. List lengths 3 before and 5 after a record give items 3 and 4.
  const auto pick = [k](const Lengths& l) {
    switch (k) {
      case 0: return l.quads;
      case 1: return l.texts;
      case 2: return l.paths;
      case 3: return l.images;
      case 4: return l.instances;
      case 5: return l.clips;
      case 6: return l.layers;
      default: return l.shadows;
    }
  };
  return {pick(span.before), pick(span.after)};
}

// Blends the first sixteen floats of every quad of `quads` with the
// counterpart's quad at the same position, as many as all three hold, and
// moves them by `offset`.
void blend_quads(std::vector<QuadDraw>& quads, const std::vector<QuadDraw>& target,
                 const std::vector<QuadDraw>& counterpart, float e, base::Vec2 offset) {
  // The shortest list sets the count, so no index runs past an end; quads beyond it keep what they
  // already hold.
  const std::size_t count = std::min({quads.size(), target.size(), counterpart.size()});
  for (std::size_t i = 0; i < count; ++i) {
    QuadDraw& quad = quads[i];
    quad.axes = mix(counterpart[i].axes, target[i].axes, e);
    quad.place = mix(counterpart[i].place, target[i].place, e);
    quad.color = mix(counterpart[i].color, target[i].color, e);
    quad.radius = mix(counterpart[i].radius, target[i].radius, e);
    // Added to the freshly blended place, not to the previous one, so repeated frames do not
    // accumulate the offset.
    quad.place[0] += offset.x;
    quad.place[1] += offset.y;
  }
}

// Solid paint colours blended where all three lists hold a solid paint.
void blend_paints(std::vector<domain::Paint>& paints, const std::vector<domain::Paint>& target,
                  const std::vector<domain::Paint>& counterpart, float e) {
  const std::size_t count = std::min({paints.size(), target.size(), counterpart.size()});
  for (std::size_t i = 0; i < count; ++i) {
    auto* solid = std::get_if<domain::Paint::Solid>(&paints[i].kind);
    const auto* to = std::get_if<domain::Paint::Solid>(&target[i].kind);
    const auto* from = std::get_if<domain::Paint::Solid>(&counterpart[i].kind);
    // Only the colour is written. A solid paired with another kind of paint keeps the colour it
    // has.
    if (solid != nullptr && to != nullptr && from != nullptr) solid->color = mix(from->color, to->color, e);
  }
}

// An inverted box counts as empty, which keeps negative sizes out of the scale factors in
// rewrite_path.
float box_extent(float min, float max) { return std::max(max - min, 0.0F); }

// Values shared by all items of one interpolate_node call: the list to read from, the progress,
// the shift and the opacity factor. It holds the source by reference and must not outlive it.
struct ItemContext {
  const DrawList& source;
  float e;
  base::Vec2 offset;
  float d;
};

void rewrite_text(scene_draw::TextDraw& text, const scene_draw::TextDraw& to, const scene_draw::TextDraw* from,
                  const ItemContext& c, float f) {
  // With no counterpart the target is blended with itself, which leaves its values as they are, so
  // one formula serves both cases. The other rewriters do the same.
  const scene_draw::TextDraw& other = from != nullptr ? *from : to;
  text.position = mix(other.position, to.position, c.e);
  text.position.x += c.offset.x;
  text.position.y += c.offset.y;
  text.rotation = mix(other.rotation, to.rotation, c.e);
  // The target's limit stands unless both texts have one; a missing limit cannot be blended.
  text.max_height = to.max_height;
  if (to.max_height && other.max_height) text.max_height = mix(*other.max_height, *to.max_height, c.e);
  const std::size_t spans = std::min(text.span_colors.size(), to.span_colors.size());
  for (std::size_t s = 0; s < spans; ++s) {
    const auto& own = to.span_colors[s];
    // A span the counterpart lacks starts from its own colour, so it changes in alpha only.
    const auto& them = s < other.span_colors.size() ? other.span_colors[s] : own;
    text.span_colors[s] = mix(them, own, c.e);
    // Alpha takes both the record's factor and the surplus fade: 0.8 with d = 1 and f = 0.25
    // becomes 0.2.
    text.span_colors[s][3] *= c.d * f;
  }
}

void rewrite_path(scene_draw::PathDraw& path, const scene_draw::PathDraw& to, const scene_draw::PathDraw* from,
                  const ItemContext& c, float f) {
  const scene_draw::PathDraw& other = from != nullptr ? *from : to;
  base::Affine2 affine = mix(other.transform, to.transform, c.e);
  // The box morphs too: scale the blended axes by the blended box over the target's.
  const float target_w = box_extent(to.local_box.min_x, to.local_box.max_x);
  const float target_h = box_extent(to.local_box.min_y, to.local_box.max_y);
  const float blended_w = mix(box_extent(other.local_box.min_x, other.local_box.max_x), target_w, c.e);
  const float blended_h = mix(box_extent(other.local_box.min_y, other.local_box.max_y), target_h, c.e);
  // The outline stays the target's, so its size is morphed through the transform. From width 50 to
  // width 100 at e = 0.5 the blend is 75 and sx 0.75; at e = 1 it is 1. The lower bound avoids
  // dividing by zero for a path without width or height.
  const float sx = blended_w / std::max(target_w, 0.0001F);
  const float sy = blended_h / std::max(target_h, 0.0001F);
  // a and b carry the local x axis, c and d the y axis. The translation is left unscaled.
  affine.a *= sx;
  affine.b *= sx;
  affine.c *= sy;
  affine.d *= sy;
  path.transform = moved(affine, c.offset);
  path.opacity = mix(other.opacity, to.opacity, c.e) * c.d * f;
  // Without a counterpart there are no colours to blend from, so the paints stay as they are.
  if (from == nullptr) return;
  blend_paints(path.path.fill, to.path.fill, from->path.fill, c.e);
  // Strokes are paired by position; those without a partner in all three lists are left alone.
  const std::size_t strokes = std::min({path.path.strokes.size(), to.path.strokes.size(), from->path.strokes.size()});
  for (std::size_t s = 0; s < strokes; ++s) {
    blend_paints(path.path.strokes[s].paints, to.path.strokes[s].paints, from->path.strokes[s].paints, c.e);
  }
}

void rewrite_image(scene_draw::ImageDraw& image, const scene_draw::ImageDraw& to, const scene_draw::ImageDraw* from,
                   const ItemContext& c, float f) {
  const scene_draw::ImageDraw& other = from != nullptr ? *from : to;
  // Must come first: it resets every field to the target's, and the lines below then replace the
  // blended ones. The picture itself is therefore the target's throughout.
  image = to;
  image.transform = moved(mix(other.transform, to.transform, c.e), c.offset);
  image.radius = mix(other.radius, to.radius, c.e);
  image.size = mix(other.size, to.size, c.e);
  image.opacity = mix(other.opacity, to.opacity, c.e) * c.d * f;
}

// Unlike rewrite_image, fields other than these three are not reset from the target.
void rewrite_instance(scene_draw::InstanceDraw& instance, const scene_draw::InstanceDraw& to,
                      const scene_draw::InstanceDraw* from, const ItemContext& c, float f) {
  const scene_draw::InstanceDraw& other = from != nullptr ? *from : to;
  instance.transform = moved(mix(other.transform, to.transform, c.e), c.offset);
  instance.size = mix(other.size, to.size, c.e);
  instance.opacity = mix(other.opacity, to.opacity, c.e) * c.d * f;
}

// The clip shape and the content clipped by it.
void rewrite_clip(DrawList& animated, std::uint64_t index, const QuadDraw* counterpart_shape,
                  std::optional<std::uint64_t> counterpart_index, const ItemContext& c) {
  // A clip is a shape rather than visible paint, so its alpha is not scaled; the false switches
  // that off here and for the mask shapes below.
  interpolate_quad(animated.clips.at(index), c.source.clips.at(index), counterpart_shape, c.e, c.offset, false, 1.0F);
  // Masks are looked up by clip index, and a clip may have none. Both the animated and the source
  // mask are needed to go on, while a missing counterpart mask just means no blending.
  const auto mask = animated.clip_masks.find(index);
  const auto to = c.source.clip_masks.find(index);
  if (mask == animated.clip_masks.end() || to == c.source.clip_masks.end()) return;
  const scene_draw::ClipMask* from = nullptr;
  if (counterpart_index) {
    const auto found = c.source.clip_masks.find(*counterpart_index);
    if (found != c.source.clip_masks.end()) from = &found->second;
  }
  const std::size_t shapes = std::min(mask->second.shapes.size(), to->second.shapes.size());
  for (std::size_t s = 0; s < shapes; ++s) {
    const QuadDraw* other = from != nullptr && s < from->shapes.size() ? &from->shapes[s] : nullptr;
    interpolate_quad(mask->second.shapes[s], to->second.shapes[s], other, c.e, c.offset, false, 1.0F);
  }
  const std::size_t paths = std::min(mask->second.paths.size(), to->second.paths.size());
  for (std::size_t s = 0; s < paths; ++s) {
    const scene_draw::PathDraw* other = from != nullptr && s < from->paths.size() ? &from->paths[s] : nullptr;
    const base::Affine2& target = to->second.paths[s].transform;
    // Mask paths get a blended transform only; the box scaling of rewrite_path is not applied.
    mask->second.paths[s].transform = moved(mix(other != nullptr ? other->transform : target, target, c.e), c.offset);
  }
}

void rewrite_layer(scene_draw::LayerDraw& layer, const scene_draw::LayerDraw& to, const scene_draw::LayerDraw* from,
                   const ItemContext& c) {
  const scene_draw::LayerDraw& other = from != nullptr ? *from : to;
  layer.transform = moved(mix(other.transform, to.transform, c.e), c.offset);
  layer.rect = moved(mix(other.rect, to.rect, c.e), c.offset);
  layer.opacity = mix(other.opacity, to.opacity, c.e) * c.d;
  // Nested content follows the layer: re-placed from the target's by the
  // change of the layer's own placement.
  const base::Affine2 change = layer.transform * to.transform.inverse();
  // Reads the target's content, not the layer's current content, so changes from earlier frames do
  // not pile up.
  transform_display_list(layer.content.make_mut(), *to.content, change);
  if (!layer.backdrop_mask || !to.backdrop_mask) return;
  DrawList& mask = layer.backdrop_mask->make_mut();
  transform_display_list(mask, **to.backdrop_mask, change);
  if (from != nullptr && from->backdrop_mask) {
    // Overwrites the placement just given to the mask quads with a blend of both masks.
    // blend_quads starts from the source positions, so the offset is not applied twice.
    blend_quads(mask.quads, (*to.backdrop_mask)->quads, (*from->backdrop_mask)->quads, c.e, c.offset);
  }
}

void rewrite_shadow(scene_draw::ShadowDraw& shadow, const scene_draw::ShadowDraw& to,
                    const scene_draw::ShadowDraw* from, const ItemContext& c) {
  const scene_draw::ShadowDraw& other = from != nullptr ? *from : to;
  shadow.transform = moved(mix(other.transform, to.transform, c.e), c.offset);
  shadow.rect = moved(mix(other.rect, to.rect, c.e), c.offset);
  DrawList& content = shadow.content.make_mut();
  transform_display_list(content, *to.content, shadow.transform * to.transform.inverse());
  // Runs after the re-placement and replaces the blended quad fields. Without a counterpart these
  // become the target's values plus the offset.
  blend_quads(content.quads, to.content->quads, other.content->quads, c.e, c.offset);
  const std::size_t effects = std::min(shadow.shadows.size(), to.shadows.size());
  for (std::size_t s = 0; s < effects; ++s) {
    // Other effect kinds keep their colour; only drop shadows take the opacity factor.
    if (shadow.shadows[s].kind != scene_draw::EffectRecord::DropShadow) continue;
    // Taken from the source alpha, since multiplying the animated value would darken or fade it
    // further with each frame.
    shadow.shadows[s].color[3] = to.shadows[s].color[3] * c.d;
  }
}

}  // namespace interpolate_detail

void interpolate_quad(scene_draw::QuadDraw& quad, const scene_draw::QuadDraw& source,
                      const scene_draw::QuadDraw* counterpart, float e, base::Vec2 offset, bool opacity, float d) {
  using interpolate_detail::mix;
  // Copying everything first discards the previous frame and gives the target's value to fields
  // that are not blended.
  quad = source;
  if (counterpart != nullptr) {
    quad.axes = mix(counterpart->axes, source.axes, e);
    quad.place = mix(counterpart->place, source.place, e);
    quad.color = mix(counterpart->color, source.color, e);
    quad.radius = mix(counterpart->radius, source.radius, e);
  }
  quad.place[0] += offset.x;
  quad.place[1] += offset.y;
  // Scales alpha after the colour blend, so the factor acts on the mixed alpha.
  if (opacity) quad.color[3] *= d;
}

// target and counterpart are record indexes into source.node_spans, which must be set. An index
// past the end throws from at(), as does an item missing from either list.
void interpolate_node(scene_draw::DrawList& animated, const scene_draw::DrawList& source, std::uint64_t target,
                      std::optional<std::uint64_t> counterpart, float e, base::Vec2 offset, float d) {
  using namespace interpolate_detail;
  const std::vector<NodeSpan>& spans = **source.node_spans;
  const NodeSpan& t = spans.at(target);
  const NodeSpan* f = counterpart ? &spans.at(*counterpart) : nullptr;
  const ItemContext c{source, e, offset, d};
  for (int k = 0; k < 8; ++k) {
    const auto [start, end] = range_of(t, k);
    const auto [f_start, f_end] = f != nullptr ? range_of(*f, k) : std::pair<std::uint64_t, std::uint64_t>{0, 0};
    for (std::uint64_t i = start; i < end; ++i) {
      std::optional<std::uint64_t> j;
      // Pairs items by their position within the record. With target quads 10 to 12 and
      // counterpart quads 4 and 5, item 10 takes 4 and 11 takes 5; item 12 has none and fades with
      // e. When the whole record has no counterpart, fade stays 1 and d alone sets the opacity.
      if (f != nullptr && f_start + (i - start) < f_end) j = f_start + (i - start);
      // Surplus items (no counterpart item) fade in.
      const float fade = f != nullptr && !j ? e : 1.0F;
      switch (k) {
        case 0:
          interpolate_quad(animated.quads.at(i), source.quads.at(i), j ? &source.quads.at(*j) : nullptr, e, offset,
                           true, d * fade);
          break;
        case 1:
          rewrite_text(animated.texts.at(i), source.texts.at(i), j ? &source.texts.at(*j) : nullptr, c, fade);
          break;
        case 2:
          rewrite_path(animated.paths.at(i), source.paths.at(i), j ? &source.paths.at(*j) : nullptr, c, fade);
          break;
        case 3:
          rewrite_image(animated.images.at(i), source.images.at(i), j ? &source.images.at(*j) : nullptr, c, fade);
          break;
        case 4:
          rewrite_instance(animated.instances.at(i), source.instances.at(i),
                           j ? &source.instances.at(*j) : nullptr, c, fade);
          break;
        case 5:
          // Clips, layers and shadows receive no fade argument; their rewriters work from the
          // shared context.
          rewrite_clip(animated, i, j ? &source.clips.at(*j) : nullptr, j, c);
          break;
        case 6:
          rewrite_layer(animated.layers.at(i), source.layers.at(i), j ? &source.layers.at(*j) : nullptr, c);
          break;
        default:
          rewrite_shadow(animated.shadows.at(i), source.shadows.at(i), j ? &source.shadows.at(*j) : nullptr, c);
          break;
      }
    }
  }
}

// Side 0 is the incoming screen. Pairs here only morph or cross-fade and never shift, as the
// offset is zero.
void apply_nested_plan(scene_draw::DrawList& list, const NestedPlan& plan, float e) {
  for (const TransitionPair& pair : plan.pairs) {
    const bool incoming = pair.side == 0;
    const bool morph = incoming && pair.has_counterpart;
    float d = 1.0F;
    if (pair.has_counterpart) {
      // The incoming item takes on the look of its counterpart and morphs from there, so the
      // outgoing one is hidden to avoid drawing it twice.
      d = incoming ? 1.0F : 0.0F;
    } else {
      d = incoming ? e : 1.0F - e;
    }
    interpolate_node(list, *plan.source, pair.record, morph ? std::optional(pair.counterpart) : std::nullopt, e,
                     {0, 0}, d);
  }
  // Recurses after the pairs because rewrite_layer also writes layer contents, which would
  // otherwise come on top of the nested result.
  for (const auto& [layer, nested] : plan.nested) {
    apply_nested_plan(list.layers.at(layer).content.make_mut(), nested, e);
  }
}

// e is used as given, so easing has to be applied before the call.
void draw_transition_frame(scene_draw::DrawList& animated, const ScreenTransition& transition, float e) {
  using domain::TransitionKind;
  if (transition.dissolve_layers) {
    // Expects one outer layer holding the two screens as layers 0 and 1. At e = 0.25 they get
    // opacity 0.75 and 0.25; the pairs are not used.
    scene_draw::DrawList& inner = animated.layers.at(0).content.make_mut();
    inner.layers.at(0).opacity = 1.0F - e;
    inner.layers.at(1).opacity = e;
    return;
  }
  const base::Vec2 v = direction_vector(transition.direction);
  // The full travel in the incoming screen's starting direction. Left with an extent 800 wide
  // gives (800, 0), so the incoming screen starts 800 to the right and reaches 0 at e = 1.
  const base::Vec2 h{v.x * transition.extent.x, v.y * transition.extent.y};
  const auto times = [](float k, base::Vec2 p) { return base::Vec2{k * p.x, k * p.y}; };
  const TransitionKind kind = transition.kind;
  const bool moves = kind == TransitionKind::MoveIn || kind == TransitionKind::Push || kind == TransitionKind::SlideIn;
  for (const TransitionPair& pair : transition.pairs) {
    const bool incoming = pair.side == 0;
    base::Vec2 offset{0, 0};
    float d = 1.0F;
    bool morph = false;
    // Tested before the transition kind: a held pair neither moves nor fades, and just its
    // incoming side shows.
    if (pair.hold) {
      d = incoming ? 1.0F : 0.0F;
    } else if (transition.reverse && moves && !incoming) {
      offset = times(-e, h);
    } else if (moves) {
      if (incoming) {
        offset = times(1.0F - e, h);
      } else if (kind == TransitionKind::Push) {
        offset = times(-e, h);
      } else if (kind == TransitionKind::SlideIn) {
        // The outgoing screen trails at a third of the travel and dims to half: with 900 of travel
        // it ends at -300 with d = 0.5. For MoveIn it matches no branch and stays put at full
        // opacity.
        offset = times(-e / 3.0F, h);
        d = 1.0F - 0.5F * e;
      }
    } else if (kind == TransitionKind::SmartAnimate && pair.has_counterpart) {
      morph = incoming;
      d = incoming ? 1.0F : 0.0F;
    } else {
      // Cross-fade for the remaining kinds, including SmartAnimate records that have no
      // counterpart.
      d = incoming ? e : 1.0F - e;
    }
    interpolate_node(animated, *transition.source, pair.record,
                     morph ? std::optional(pair.counterpart) : std::nullopt, e, offset, d);
  }
  for (const auto& [layer, plan] : transition.nested) {
    apply_nested_plan(animated.layers.at(layer).content.make_mut(), plan, e);
  }
}

float eased(domain::Easing easing, float t) {
  switch (easing) {
    case domain::Easing::Linear: return t;
    case domain::Easing::EaseIn: return t * t;
    // Equals 2t - t², rounded once; t = 0.5 gives 0.75.
    case domain::Easing::EaseOut: return std::fma(-t, t, 2.0F * t);
    case domain::Easing::EaseInOut: {
      if (t < 0.5F) return 2.0F * t * t;
      // Second half mirrors the first: t = 0.25 gives 0.125 and t = 0.75 gives 0.875. Both
      // formulas give 0.5 at t = 0.5, so there is no jump.
      const float u = 2.0F * t - 2.0F;
      return 1.0F - 0.5F * u * u;
    }
  }
  // Reaching this is undefined behaviour, so a new enumerator needs its own case above.
  std::unreachable();
}

// Points to the side the incoming screen starts from, opposite to its motion: Left gives +x
// because the offset shrinks from there to zero.
base::Vec2 direction_vector(domain::TransitionDirection direction) {
  switch (direction) {
    case domain::TransitionDirection::Left: return {1, 0};
    case domain::TransitionDirection::Right: return {-1, 0};
    case domain::TransitionDirection::Up: return {0, 1};
    case domain::TransitionDirection::Down: return {0, -1};
  }
  std::unreachable();
}

}  // namespace florn::renderer::prototype::playback
