/*
 * Draws note cards into a draw list and records in `list.notes` the index of each card's quads,
 * body text and icon, so that later passes can find them again. `theme_note_cards` follows those
 * indexes to recolour the items, which means they must keep their positions once recorded. The
 * button of a prompt note is not part of the card: `overlay_for` builds it as a list of its own
 * from the recorded transform and size, and `note_run_hit` tests the same rectangle. That geometry
 * is written out in both functions and has to be changed in both together. The passes over a list
 * also go down into the contents of its layers.
 */
#include "renderer/canvas/scene_draw/note_cards.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/text/unicode.hpp"
#include "renderer/canvas/icons/icon.hpp"
#include "renderer/canvas/scene_draw/node_bounds.hpp"
#include "renderer/canvas/scene_draw/node_constructors.hpp"
#include "renderer/canvas/scene_draw/node_painting.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"
#include "renderer/passes/text/measure.hpp"

namespace florn::renderer::scene_draw {

namespace note_cards_detail {

constexpr std::size_t max_body_bytes = 4096;

std::array<float, 4> palette_colour(const std::array<std::uint8_t, 3>& rgb, float alpha) {
  return item_color({rgb[0] / 255.0F, rgb[1] / 255.0F, rgb[2] / 255.0F, alpha});
}

// The corner is transformed but the size stays in local units, because the axes already carry
// scale and rotation. At scale 2 a card 300 wide still stores 300.
QuadDraw card_quad(const WorldAffine& affine, base::Vec2 place, base::Vec2 size, std::array<float, 4> color) {
  QuadDraw quad;
  quad.axes = {affine.a, affine.b, affine.c, affine.d};
  const base::Vec2 origin = affine.transform_point(place);
  quad.place = {origin.x, origin.y, size.x, size.y};
  quad.color = color;
  return quad;
}

// The offset is measured along the affine's own axes: 40 at scale 2 lands 80 away, and it turns
// with the card.
WorldAffine moved(const WorldAffine& affine, float x, float y) {
  const base::Vec2 t = affine.transform_point({x, y});
  return WorldAffine::from_axes(affine.x_axis(), affine.y_axis(), t);
}

// The parents of `id`, nearest first; none when one is missing or the chain
// runs longer than the scene has nodes.
std::optional<std::vector<const domain::Node*>> ancestors(const domain::Scene& scene, const domain::Node& node) {
  std::vector<const domain::Node*> chain;
  std::optional<domain::NodeId> parent = node.parent;
  while (parent) {
    // A sound chain has fewer ancestors than the scene has nodes, so reaching that number means
    // the parents form a loop.
    if (chain.size() >= scene.nodes().size()) return std::nullopt;
    const domain::Node* up = scene.node(*parent);
    if (up == nullptr) return std::nullopt;
    chain.push_back(up);
    parent = up->parent;
  }
  return chain;
}

bool clipping_frame(const domain::Node& node) {
  const auto* frame = node.data.get_if<domain::Frame>();
  return frame != nullptr && frame->clips_content;
}

// Whether the frame-local point lies inside the rounded box.
bool inside_rounded(base::Vec2 q, const hit::LocalBounds& bounds, const domain::CornerRadius& radius) {
  const base::Vec2 half{bounds.width / 2.0F, bounds.height / 2.0F};
  const base::Vec2 d{q.x - (bounds.x + half.x), q.y - (bounds.y + half.y)};
  // Each quarter of the box has its own radius. Points on a centre line count as left or top,
  // which does not matter there unless a radius reaches that far.
  float corner = 0.0F;
  if (d.x <= 0 && d.y <= 0) corner = radius.top_left;
  else if (d.x > 0 && d.y <= 0) corner = radius.top_right;
  else if (d.x > 0) corner = radius.bottom_right;
  else corner = radius.bottom_left;
  // A radius larger than half a side is cut down, so the corner arcs never overlap.
  const float r = std::min({corner, half.x, half.y});
  // Distance from the inner box left after taking `r` off each side. In a 100 by 50 box with
  // radius 8, the corner gives e = (8, 8), length about 11.3 > 8, so it is outside; the middle of
  // the left edge gives (8, -17), length 8, and still counts as inside.
  const base::Vec2 e{std::abs(d.x) - half.x + r, std::abs(d.y) - half.y + r};
  const base::Vec2 outside{std::max(e.x, 0.0F), std::max(e.y, 0.0F)};
  return outside.length() + std::min(std::max(e.x, e.y), 0.0F) <= r;
}

void overlay_for(const domain::Scene& scene, const DrawList& list, const camera::Camera2d& camera,
                 const NotePalette& palette, selection::Overlay& overlay) {
  const auto scene_layout = layout::of(scene);
  for (const NoteDraw& card : list.notes) {
    if (card.run != 1) continue;
    // A button that cannot run is still drawn, at half strength. The opacities of the note and its
    // ancestors are multiplied in afterwards.
    float alpha = note_button_strong(scene, card.node) ? 1.0F : 0.5F;
    DrawList button;
    std::vector<std::uint64_t> clips;
    const domain::Node* note = scene.node(card.node);
    if (note != nullptr) {
      // A broken parent chain becomes an empty one: the button is then drawn without ancestor
      // clips or opacities, not dropped.
      const auto chain = ancestors(scene, *note).value_or(std::vector<const domain::Node*>{});
      // From the root inwards, so that an outer frame's clip is pushed before the clips nested in
      // it.
      for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const domain::Node& up = **it;
        alpha *= up.opacity;
        if (!clipping_frame(up)) continue;
        const auto entry = hit::hit_for(scene, up.id);
        if (!entry) continue;
        const auto frame = scene_layout->get(up.id);
        const base::Vec2 size = frame ? base::Vec2{frame->width, frame->height}
                                      : base::Vec2{entry->bounds.width, entry->bounds.height};
        QuadDraw clip = card_quad(entry->transform, {0, 0}, size, {1, 1, 1, 1});
        const auto& r = up.data.get_if<domain::Frame>()->corner_radius;
        clip.radius = {r.top_left, r.top_right, r.bottom_right, r.bottom_left};
        clips.push_back(button.push_clip(clip));
      }
      alpha *= note->opacity;
    }
    const WorldAffine& a = card.transform;
    // For a 300 by 120 card the corner is (232, 80). With a size of 56 by 28 the button ends at
    // (288, 108), which leaves 12 units free at the right and bottom.
    const base::Vec2 corner{card.size.x - 68.0F, card.size.y - 40.0F};
    button.push_quad(card_quad(a, corner, {56, 28}, palette_colour(palette.muted, alpha)));
    // Measured at the unscaled size of 13, since the centring below is done in card units before
    // the point is transformed.
    const auto [lw, lh] = text::measure::measured_size(domain::Text::styled(
        domain::TextSpan{"Run", domain::TextStyle{"Inter", 13, domain::FontWeight::Regular, domain::FontStyle::Normal,
                                                  {0, 0, 0, 1}, 0},
                         std::nullopt}));
    TextDraw label;
    // Unlike a quad, the label has no axes to scale it, so the scale goes into the font size: at
    // scale 2 it is shaped at 26.
    label.layout = std::make_shared<const text::ShapeRequest>(
        text::ShapeRequest::plain("Run", "Inter", 13.0F * a.y_axis().length()));
    label.span_colors = {palette_colour(palette.foreground, alpha)};
    label.position = a.transform_point({corner.x + (56.0F - lw) / 2.0F, corner.y + (28.0F - lh) / 2.0F});
    label.rotation = std::atan2(a.b, a.a);
    button.push_text(std::move(label));
    // Clips are closed in the reverse order of opening, innermost first, each by the value its
    // push returned.
    for (auto it = clips.rbegin(); it != clips.rend(); ++it) button.pop_clip(*it);
    overlay.recorded.push_back({base::Shared<DrawList>(std::move(button)), camera});
  }
  for (const LayerDraw& layer : list.layers) overlay_for(scene, *layer.content, camera, palette, overlay);
}

}  // namespace note_cards_detail

void paint_note_card(const domain::NodeId& id, const domain::Note& note, const WorldAffine& affine, base::Vec2 size,
                     DrawList& list, float opacity) {
  namespace d = note_cards_detail;
  // Returns before anything is pushed, so a comment leaves neither items nor a record behind.
  if (note.kind == domain::NoteKind::Comment) return;
  // Taken before the push, so it is the background's own index. The border is recorded as
  // `background + 1`, which holds only while no other quad is pushed between the two.
  const std::uint64_t background = list.quads.size();
  list.push_quad(d::card_quad(affine, {0, 0}, size, {1, 1, 1, opacity}));
  QuadDraw border = d::card_quad(affine, {0, 0}, size, {0, 0, 0, opacity});
  border.stroke_width = 1.0F;
  list.push_quad(border);

  const domain::Text body = note.body();
  const auto [mw, mh] = text::measure::measured_size(body);
  const std::uint64_t body_index = list.texts.size();
  // The record needs a text at `body_index`, and theming reads it there without a check. Bars
  // would add quads instead and leave that index wrong, so the zoom is taken away for this one
  // call and put back right after.
  const std::optional<float> zoom = std::exchange(list.zoom, std::nullopt);  // never bars
  const domain::Node text_node = new_node_owned_name("Note body", domain::NodeData{body});
  paint_node(text_node.id, text_node, d::moved(affine, 40, 12), {0, 0, mw, mh}, list, opacity);
  list.zoom = zoom;

  const auto markup = icons::markup("message-square");
  // Without a usable icon the card stays as painted so far but is not recorded, so theming, the
  // button overlay and the hit test pass it by.
  if (!markup) return;
  const icons::Icon icon{icons::subpaths_from_svg(*markup)};
  if (icon.subpaths.empty()) return;
  const std::uint64_t icon_index = list.paths.size();
  const domain::Node icon_node = new_node_owned_name("Note icon", domain::NodeData{icon.path(16, {0, 0, 0, 1})});
  paint_node(icon_node.id, icon_node, d::moved(affine, 12, 12), {0, 0, 16, 16}, list, opacity);
  // Recorded last, once the items behind all four indexes are in the list.
  list.notes.push_back({id, affine, background, background + 1, body_index, icon_index, size,
                        static_cast<std::uint8_t>(note.kind == domain::NoteKind::Prompt ? 1 : 0)});
}

std::array<std::uint8_t, 3> note_border_mix(const NotePalette& palette) {
  const unsigned p = palette.border[3];
  std::array<std::uint8_t, 3> mixed{};
  for (int i = 0; i < 3; ++i) {
    // The 50 rounds to the nearest whole value. Black at 10 % over a card of 255 gives (0 × 10 +
    // 255 × 90 + 50) / 100 = 230. The percentage must not exceed 100, as `100 - p` is unsigned and
    // would wrap.
    mixed[i] = static_cast<std::uint8_t>((palette.border[i] * p + palette.card[i] * (100 - p) + 50) / 100);
  }
  return mixed;
}

void theme_note_cards(DrawList& list, const NotePalette& palette) {
  namespace d = note_cards_detail;
  for (const NoteDraw& card : list.notes) {
    // The opacity the card was painted with survives only in the alpha. It is read here and
    // written back unchanged, which is why a second run gives the same colours.
    const float a = list.quads[card.background_quad].color[3];
    list.quads[card.background_quad].color = d::palette_colour(palette.card, a);
    list.quads[card.border_quad].color = d::palette_colour(note_border_mix(palette), a);
    for (auto& color : list.texts[card.body_text].span_colors) color = d::palette_colour(palette.foreground, a);
    domain::Path& icon = list.paths[card.icon_path].path;
    if (!icon.strokes.empty()) {
      const auto& f = palette.foreground;
      icon.strokes.front().paints = domain::Paint::one({f[0] / 255.0F, f[1] / 255.0F, f[2] / 255.0F, 1});
    }
  }
  // A card's indexes refer to the list it was painted into, so each layer's content is themed as a
  // list of its own.
  for (LayerDraw& layer : list.layers) theme_note_cards(make_mut_display_list(layer.content), palette);
}

selection::Overlay note_run_overlay(const domain::Scene& scene, const DrawList& list, const camera::Camera2d& camera,
                                    const NotePalette& palette) {
  selection::Overlay overlay;
  note_cards_detail::overlay_for(scene, list, camera, palette, overlay);
  return overlay;
}

bool note_button_strong(const domain::Scene& scene, const domain::NodeId& id) {
  if (!note_target(scene, id)) return false;
  const domain::Node* node = scene.node(id);
  const auto* note = node != nullptr ? node->data.get_if<domain::Note>() : nullptr;
  if (note == nullptr) return false;
  const std::string_view body = base::trim_white_space(note->text);
  // Trimming only decides whether any text is left; the limit counts the bytes of the text as
  // stored, white space included.
  if (body.empty() || note->text.size() > note_cards_detail::max_body_bytes) return false;
  std::size_t steps = 0;
  const domain::Node* at = node;
  while (true) {
    if (!at->visible || at->locked) return false;
    // Stops at the topmost node below the root, having checked each node on the way. The root is
    // looked up and checked after the loop, and only if that node has a parent at all.
    if (!at->parent || *at->parent == scene.root()) break;
    if (++steps > scene.nodes().size()) return false;
    at = scene.node(*at->parent);
    if (at == nullptr) return false;
  }
  const domain::Node* root = scene.node(scene.root());
  return at->parent ? root != nullptr && root->visible && !root->locked : true;
}

std::optional<domain::NodeId> note_run_hit(const domain::Scene& scene, const DrawList& list, base::Vec2 point) {
  namespace d = note_cards_detail;
  // Layers are searched before the list's own cards, and both from last to first, so that what is
  // drawn later wins.
  for (auto layer = list.layers.rbegin(); layer != list.layers.rend(); ++layer) {
    if (auto found = note_run_hit(scene, *layer->content, point)) return found;
  }
  for (auto card = list.notes.rbegin(); card != list.notes.rend(); ++card) {
    if (card->run != 1) continue;
    const base::Vec2 q = card->transform.inverse().transform_point(point);
    // The point is in card units here, so a rotated or scaled card needs no special case. On a 300
    // by 120 card the button spans x 232 to 288 and y 80 to 108, edges included.
    if (q.x < card->size.x - 68 || q.x > card->size.x - 12 || q.y < card->size.y - 40 || q.y > card->size.y - 12) {
      continue;
    }
    bool reachable = true;
    const domain::Node* at = scene.node(card->node);
    for (std::size_t steps = 0; reachable; ++steps) {
      // Locks and the button's strength play no part here, so a dimmed button is still hit;
      // callers that need it to run must ask `note_button_strong`. Writing the opacity test as a
      // negated `>` also turns away NaN.
      if (at == nullptr || !at->visible || at->mask || !(at->opacity > 0.0F)) {
        reachable = false;
        break;
      }
      // The button can be cut off by a clipping frame at any level, so the point is tested in each
      // such frame's own space.
      if (d::clipping_frame(*at)) {
        if (const auto entry = hit::hit_for(scene, at->id)) {
          const base::Vec2 local = entry->transform.inverse().transform_point(point);
          if (!d::inside_rounded(local, entry->bounds, at->data.get_if<domain::Frame>()->corner_radius)) {
            reachable = false;
            break;
          }
        }
      }
      if (!at->parent || steps >= scene.nodes().size()) break;
      at = scene.node(*at->parent);
    }
    // A card that is hidden or clipped at this point does not end the search; the cards beneath it
    // get their turn.
    if (reachable) return card->node;
  }
  return std::nullopt;
}

std::optional<domain::NodeId> note_target(const domain::Scene& scene, const domain::NodeId& id) {
  const domain::Node* node = scene.node(id);
  if (node == nullptr || node->data.get_if<domain::Note>() == nullptr) return std::nullopt;
  if (node->parent) {
    std::optional<domain::NodeId> parent = node->parent;
    for (std::size_t steps = 0; parent && steps < scene.nodes().size(); ++steps) {
      const domain::Node* up = scene.node(*parent);
      if (up == nullptr) return std::nullopt;
      // An enclosing frame wins whatever its visibility; only the search among top-level frames
      // below skips hidden ones.
      if (up->data.get_if<domain::Frame>() != nullptr) return up->id;
      parent = up->parent;
    }
  }
  const auto own = hit::hit_for(scene, id);
  if (!own) return std::nullopt;
  const Rect box = transformed_bounds(own->transform, {own->bounds.x, own->bounds.y, own->bounds.x + own->bounds.width,
                                                       own->bounds.y + own->bounds.height});
  const domain::Node* root = scene.node(scene.root());
  if (root == nullptr || !root->visible) return std::nullopt;
  std::optional<domain::NodeId> best;
  float best_gap = 0.0F;
  for (const domain::NodeId& child : root->children) {
    const domain::Node* candidate = scene.node(child);
    if (candidate == nullptr) return std::nullopt;
    if (candidate->data.get_if<domain::Frame>() == nullptr || !candidate->visible) continue;
    const auto entry = hit::hit_for(scene, child);
    // A visible frame without a hit entry ends the whole search, so no farther frame is given as
    // the answer in its place.
    if (!entry) return std::nullopt;
    const Rect other = transformed_bounds(
        entry->transform, {entry->bounds.x, entry->bounds.y, entry->bounds.x + entry->bounds.width,
                           entry->bounds.y + entry->bounds.height});
    // The gap on an axis is zero where the boxes overlap on it. A frame ending at x = 600 and a
    // note starting at 650 are 50 apart; at the same height that gives 50² = 2500. The square root
    // is left out because gaps are only compared.
    const float gx = std::max({other.min_x - box.max_x, box.min_x - other.max_x, 0.0F});
    const float gy = std::max({other.min_y - box.max_y, box.min_y - other.max_y, 0.0F});
    const float gap = gx * gx + gy * gy;
    // The strict comparison keeps the earlier child on a tie, for example when two frames both
    // overlap the note.
    if (!best || gap < best_gap) {
      best = child;
      best_gap = gap;
    }
  }
  return best;
}

}  // namespace florn::renderer::scene_draw
