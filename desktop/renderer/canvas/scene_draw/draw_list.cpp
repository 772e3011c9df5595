/*
 * Builds, compares, copies and shifts draw lists. A push stores its item in the array of its kind
 * and then records the item's index in `ops`, so `ops` alone carries the drawing order while the
 * arrays carry the data. Layers and shadows hold whole lists of their own, so comparing and moving
 * recurse through them. Moving a list onto another snaps nearly equal positions to the other's,
 * after which the exact comparison can tell whether one is the other shifted. Indexes in `ops`
 * must keep matching the arrays, so code that empties an array has to drop its ops too.
 */
#include "renderer/canvas/scene_draw/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/hash/siphash.hpp"

namespace florn::renderer::scene_draw {

namespace {

// Nested lists compare by content, to any depth; the callers that may take
// one shared list for an unchanged one test `same_object` themselves.
bool same_list(const base::Shared<DrawList>& a, const base::Shared<DrawList>& b) { return display_list_eq(*a, *b); }

}  // namespace

std::optional<double> opaque_inset(const QuadDraw& q, double zoom) {
  // The comparisons are negated so that a NaN alpha or axis also ends here. Mirrored quads, with a
  // negative axis, get no inset either.
  if (q.paint[0] != 0 || !(q.color[3] >= 1.0F) || q.stroke_width != 0.0F || q.axes[1] != 0.0F ||
      q.axes[2] != 0.0F || !(q.axes[0] > 0.0F) || !(q.axes[3] > 0.0F)) {
    return std::nullopt;
  }
  // The edge is drawn `softness` wide (at least a pixel wide across the x
  // axis), centred half the softness inside it: a pixel's shade, taken at
  // its centre, is whole that far in, and further where the corners are
  // rounded. The inset keeps whole pixels that lie in by it, half a pixel
  // short of their centres.
  const double radius = std::max({q.radius[0], q.radius[1], q.radius[2], q.radius[3], 0.0F});
  const double scale = std::max(q.axes[0], q.axes[3]);
  const double stretch = scale / std::min(q.axes[0], q.axes[3]);
  const double soft = double(q.softness) * zoom * scale;
  // At zoom 1 with unit axes, a radius of 8 and a softness of 4 give 8 + (4 + 4 - 1) / 2 = 11.5
  // pixels. A hard square quad gives (0 + 1 - 1) / 2 = 0, but with axes of 1 and 2 `stretch` is 2
  // and the result is 0.5.
  return radius * zoom * scale + (soft + std::max(soft, 1.0) * stretch - 1.0) / 2.0;
}

bool operator==(const TextDraw& a, const TextDraw& b) {
  return a.layout == b.layout && a.span_colors == b.span_colors && a.max_height == b.max_height &&
         a.position == b.position && a.rotation == b.rotation && a.vertical_align == b.vertical_align;
}

bool operator==(const LayerDraw& a, const LayerDraw& b) {
  // Both sides must agree on having a mask before the next line dereferences b's mask on the
  // strength of a's.
  if (a.backdrop_mask.has_value() != b.backdrop_mask.has_value()) return false;
  if (a.backdrop_mask && !same_list(*a.backdrop_mask, *b.backdrop_mask)) return false;
  return a.transform == b.transform && a.id == b.id && a.rect == b.rect && same_list(a.content, b.content) &&
         a.effects == b.effects && a.opacity == b.opacity && a.blend_mode == b.blend_mode && a.reason == b.reason;
}

bool operator==(const ShadowDraw& a, const ShadowDraw& b) {
  return a.transform == b.transform && a.id == b.id && a.rect == b.rect && same_list(a.content, b.content) &&
         a.shadows == b.shadows;
}

bool operator==(const DrawList& a, const DrawList& b) { return display_list_eq(a, b); }

PathDraw PathDraw::chrome(const WorldAffine& transform, domain::Path path) {
  Rect box;
  bool first = true;
  const auto include = [&](base::Vec2 p) {
    // The first point seeds the box; joined to a zero box instead, the origin would count as a
    // point of the path. Points (5, 5) and (9, 7) give 5, 5, 9, 7 and not 0, 0, 9, 7.
    if (first) {
      box = {p.x, p.y, p.x, p.y};
      first = false;
      return;
    }
    box = {std::min(box.min_x, p.x), std::min(box.min_y, p.y), std::max(box.max_x, p.x), std::max(box.max_y, p.y)};
  };
  for (const domain::Subpath& subpath : path.subpaths) {
    include(subpath.start);
    for (const domain::Segment& segment : subpath.segments) {
      // Control points may lie off the curve, so the box can be larger than the drawn shape.
      for (const base::Vec2 p : segment.hull_points()) include(p);
    }
  }
  return PathDraw{transform, box, std::move(path), 1.0F};
}

// Runs are half-open, so one that ends at `index` grows by one: quads 0 and 1 become a single op
// with a 0 and b 2. Only the last op is tried, because joining an earlier one would draw the new
// item before whatever was pushed in between.
void DrawList::record_item(DrawOp::Kind kind, std::uint64_t index) {
  if (!ops.empty() && ops.back().kind == kind && ops.back().b == index) {
    ops.back().b = index + 1;
    return;
  }
  ops.push_back({kind, index, index + 1});
}

void DrawList::push_quad(const QuadDraw& quad) {
  quads.push_back(quad);
  // The item is stored first, since its index is the size after the push less one; the other item
  // pushes keep the same order.
  record_item(DrawOp::Quads, quads.size() - 1);
}

void DrawList::push_text(TextDraw text) {
  texts.push_back(std::move(text));
  record_item(DrawOp::Texts, texts.size() - 1);
}

void DrawList::push_path(PathDraw path) {
  paths.push_back(std::move(path));
  record_item(DrawOp::Paths, paths.size() - 1);
}

void DrawList::push_image(const ImageDraw& image) {
  images.push_back(image);
  record_item(DrawOp::Images, images.size() - 1);
}

void DrawList::push_instance(InstanceDraw instance) {
  instances.push_back(std::move(instance));
  record_item(DrawOp::Instances, instances.size() - 1);
}

std::uint64_t DrawList::push_clip(const QuadDraw& shape) {
  clips.push_back(shape);
  const std::uint64_t index = clips.size() - 1;
  ops.push_back({DrawOp::PushClip, index, 0});
  return index;
}

// The index is recorded as given, so matching each pop to its push is up to the caller.
void DrawList::pop_clip(std::uint64_t clip) { ops.push_back({DrawOp::PopClip, clip, 0}); }

void DrawList::push_layer(LayerDraw layer) {
  layers.push_back(std::move(layer));
  ops.push_back({DrawOp::Layer, layers.size() - 1, 0});
}

void DrawList::push_shadow(ShadowDraw shadow) {
  shadows.push_back(std::move(shadow));
  ops.push_back({DrawOp::Shadowed, shadows.size() - 1, 0});
}

Lengths DrawList::lengths() const {
  return {quads.size(), texts.size(),  paths.size(),  images.size(),
          instances.size(), clips.size(), layers.size(), shadows.size()};
}

// `before` has to be taken with `lengths()` ahead of the node's pushes. The vector is created by
// the first span, and `make_mut` keeps other holders of it from seeing the addition.
void DrawList::record_span(domain::NodeId node, const Lengths& before) {
  if (!record_spans) return;
  if (!node_spans) node_spans.emplace();
  node_spans->make_mut().push_back({node, before, lengths(), 0});
}

void DrawList::strip_layers() {
  layers.clear();
  shadows.clear();
  // Relies on the order of `DrawOp::Kind`: a kind added after `Layer` would be dropped here as
  // well. Left in place, these ops would index the two arrays just emptied.
  std::erase_if(ops, [](const DrawOp& op) { return op.kind >= DrawOp::Layer; });
}

LayerId scene_texture_key(const std::array<std::uint8_t, 16>& id, std::uint64_t salt) {
  base::SipHasher13 hasher(0, 0);
  // The whole old id is hashed, so an id keyed twice still depends on the first salt, although its
  // leading eight bytes show only the last one.
  hasher.write(id);
  hasher.write_u64(salt);
  const std::uint64_t digest = hasher.finish();
  LayerId key{};
  for (int i = 0; i < 8; ++i) {
    // Shifts from 56 down to 0 write the highest byte first.
    key[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(salt >> (56 - 8 * i));
    key[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(digest >> (56 - 8 * i));
  }
  return key;
}

DrawList clone_display_list(const DrawList& list) { return list; }

namespace {

// Moves positions by `by`; a moved position that lands on its counterpart
// in the list moved onto takes that one.
struct Mover {
  base::Vec2 by;

  static float landed(float moved, const float* onto) {
    return onto != nullptr && lands_on(moved, *onto) ? *onto : moved;
  }
  void point(float& x, float& y, const float* ox, const float* oy) const {
    x = landed(x + by.x, ox);
    y = landed(y + by.y, oy);
  }
  void affine(WorldAffine& t, const WorldAffine* o) const {
    point(t.e, t.f, o ? &o->e : nullptr, o ? &o->f : nullptr);
  }
  // Only the translation moves; `place[2]` and `place[3]` are the size.
  void quad(QuadDraw& q, const QuadDraw* o) const {
    point(q.place[0], q.place[1], o ? &o->place[0] : nullptr, o ? &o->place[1] : nullptr);
  }
  void rect(Rect& r, const Rect* o) const {
    point(r.min_x, r.min_y, o ? &o->min_x : nullptr, o ? &o->min_y : nullptr);
    point(r.max_x, r.max_y, o ? &o->max_x : nullptr, o ? &o->max_y : nullptr);
  }
  // Puts a newly built list behind this handle, so other holders of the old one keep it unmoved.
  void shared(base::Shared<DrawList>& list, const base::Shared<DrawList>* o) const {
    list = base::Shared<DrawList>(moved_display_list(*list, by, o ? &**o : nullptr));
  }
};

// Each item of `items` moved by `move`, against the same item of `onto`
// while both have as many.
template <typename T, typename Move>
void move_all(std::vector<T>& items, const std::vector<T>* onto, Move move) {
  // With different counts an index no longer tells which items belong together, so nothing is
  // paired and the plain sums stand.
  const bool paired = onto != nullptr && onto->size() == items.size();
  for (std::size_t i = 0; i < items.size(); ++i) move(items[i], paired ? &(*onto)[i] : nullptr);
}

}  // namespace

bool lands_on(float moved, float onto) {
  const float ulps = 4.0F * std::numeric_limits<float>::epsilon();
  // The tolerance grows with the larger magnitude but not below that for 1: about 0.0000005 near
  // zero, about 0.0005 at 1000. A NaN on either side does not land.
  return std::abs(moved - onto) <= ulps * std::max({1.0F, std::abs(moved), std::abs(onto)});
}

DrawList moved_display_list(const DrawList& list, base::Vec2 by, const DrawList* onto) {
  const Mover m{by};
  DrawList out = clone_display_list(list);
  const auto on = [&](auto member) { return onto ? &(onto->*member) : nullptr; };
  move_all(out.notes, on(&DrawList::notes), [&](NoteDraw& n, const NoteDraw* o) { m.affine(n.transform, o ? &o->transform : nullptr); });
  move_all(out.quads, on(&DrawList::quads), [&](QuadDraw& q, const QuadDraw* o) { m.quad(q, o); });
  move_all(out.texts, on(&DrawList::texts), [&](TextDraw& t, const TextDraw* o) {
    m.point(t.position.x, t.position.y, o ? &o->position.x : nullptr, o ? &o->position.y : nullptr);
  });
  // The path's points and local box are relative to its transform, so the translation is all that
  // changes.
  move_all(out.paths, on(&DrawList::paths), [&](PathDraw& p, const PathDraw* o) { m.affine(p.transform, o ? &o->transform : nullptr); });
  move_all(out.images, on(&DrawList::images),
           [&](ImageDraw& i, const ImageDraw* o) { m.affine(i.transform, o ? &o->transform : nullptr); });
  move_all(out.instances, on(&DrawList::instances),
           [&](InstanceDraw& i, const InstanceDraw* o) { m.affine(i.transform, o ? &o->transform : nullptr); });
  move_all(out.clips, on(&DrawList::clips), [&](QuadDraw& q, const QuadDraw* o) { m.quad(q, o); });
  // Masks are matched by clip index, not by position in the map, since either list may have masks
  // for clips where the other has none.
  for (auto& [index, mask] : out.clip_masks) {
    const ClipMask* o = nullptr;
    if (onto != nullptr) {
      if (const auto found = onto->clip_masks.find(index); found != onto->clip_masks.end()) o = &found->second;
    }
    move_all(mask.shapes, o ? &o->shapes : nullptr, [&](QuadDraw& q, const QuadDraw* oq) { m.quad(q, oq); });
    move_all(mask.paths, o ? &o->paths : nullptr,
             [&](PathDraw& p, const PathDraw* op) { m.affine(p.transform, op ? &op->transform : nullptr); });
  }
  move_all(out.layers, on(&DrawList::layers), [&](LayerDraw& l, const LayerDraw* o) {
    m.affine(l.transform, o ? &o->transform : nullptr);
    // The rect is in scene units, not relative to the transform, so it needs a move of its own.
    m.rect(l.rect, o ? &o->rect : nullptr);
    m.shared(l.content, o ? &o->content : nullptr);
    if (l.backdrop_mask) m.shared(*l.backdrop_mask, o && o->backdrop_mask ? &*o->backdrop_mask : nullptr);
  });
  move_all(out.shadows, on(&DrawList::shadows), [&](ShadowDraw& s, const ShadowDraw* o) {
    m.affine(s.transform, o ? &o->transform : nullptr);
    m.rect(s.rect, o ? &o->rect : nullptr);
    m.shared(s.content, o ? &o->content : nullptr);
  });
  return out;
}

DrawList& make_mut_display_list(base::Shared<DrawList>& list) { return list.make_mut(); }

// Equal hashes settle nothing by themselves, as the arrays are compared all the same; a differing
// hash ends the test before any array is read. Comparing `layers` and `shadows` comes back here
// for the lists they hold.
bool display_list_eq(const DrawList& a, const DrawList& b) {
  return a.content_hash == b.content_hash && a.instance_depth == b.instance_depth && a.notes == b.notes &&
         a.quads == b.quads && a.texts == b.texts && a.paths == b.paths && a.images == b.images &&
         a.instances == b.instances && a.clips == b.clips && a.clip_masks == b.clip_masks &&
         a.paint_params == b.paint_params && a.ops == b.ops && a.layers == b.layers && a.shadows == b.shadows &&
         a.diagnostics == b.diagnostics && a.visited == b.visited && a.culled == b.culled &&
         a.simplified == b.simplified;
}

}  // namespace florn::renderer::scene_draw
