// `Document::drawn`: a scene as renderers and exporters draw it — styles
// resolved with the active theme laid over them, then an instance's
// overrides — remembered in the document's bounded memo. A scene edited in
// a few nodes since its last drawing is brought up to date node by node.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/hash/siphash.hpp"
#include "domain/document/document.hpp"
#include "domain/scene/appearance_setters.hpp"
#include "domain/scene/instance_edits.hpp"
#include "domain/scene/node_setters.hpp"
#include "domain/scene/style_application.hpp"
#include "domain/scene/text_setters.hpp"

namespace florn::domain {

namespace {

using Entry = DrawnSceneMemo::Entry;

// What every lookup in the memo compares besides the stamp.
struct DrawKey {
  const Scene& scene;
  std::uint64_t styles_digest;
  const Theme* theme;
  const Overrides& overrides;
};

bool same_theme(const std::optional<Theme>& remembered, const Theme* theme) {
  if (!remembered) return theme == nullptr;
  return theme != nullptr && *remembered == *theme;
}

bool made_alike(const Entry& entry, const DrawKey& key) {
  return entry.scene == key.scene.id() && entry.styles_digest == key.styles_digest &&
         same_theme(entry.theme, key.theme) && entry.overrides == key.overrides;
}

// `scene` with its node container stamped `stamp`.
Scene with_stamp(const Scene& scene, std::uint64_t stamp) {
  Scene stamped = scene;
  stamped.set_stamp(stamp);
  return stamped;
}

// `drawn` under the name, camera and device of `scene`: changing these takes
// no new stamp, so a remembered result takes them fresh.
Scene renamed_like(const Scene& drawn, const Scene& scene) {
  return Scene(drawn.id(), scene.name(), drawn.kind(), scene.camera(), scene.prototype_device(), drawn.root(),
               drawn.nodes());
}

// --------------------------------------------------------------------------
// Overrides

// Sets one override directly on the node it names. A refusal leaves the
// node as it was: an instance draws whatever of its overrides still fits.
void set_property(Scene& scene, const NodeId& node, const OverrideValue& value) {
  std::visit(
      [&](const auto& held) {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, OverrideValue::Text>) {
          (void)set_text(scene, node, held.text);
        } else if constexpr (std::is_same_v<Held, OverrideValue::Fill>) {
          (void)set_fill(scene, node, held.paints);
        } else if constexpr (std::is_same_v<Held, OverrideValue::Visible>) {
          (void)set_visible(scene, node, held.visible);
        } else if constexpr (std::is_same_v<Held, OverrideValue::Opacity>) {
          (void)set_opacity(scene, node, held.opacity);
        } else {
          static_assert(std::is_same_v<Held, OverrideValue::CornerRadius>);
          (void)set_corner_radius(scene, node, held.radius);
        }
      },
      value.kind);
}

// Applies every entry in key order: a one-node path on that node, a longer
// one handed to the instance node it starts with (for drawing one level
// down). The stamp ends as the scene's XOR the rotated overrides digest.
Scene with_overrides(Scene scene, const Overrides& overrides) {
  const std::uint64_t stamp = scene.stamp();
  for (const auto& [entry, value] : overrides) {
    if (entry.path.empty()) continue;
    const NodeId& first = entry.path.front();
    if (entry.path.size() == 1) {
      set_property(scene, first, value);
      continue;
    }
    (void)set_override(scene, first, OverridePath(entry.path.begin() + 1, entry.path.end()), value);
  }
  return with_stamp(scene, stamp ^ std::rotl(overrides.digest(), 32));
}

// --------------------------------------------------------------------------
// Making a result

// The derived scene, or none when the scene itself is the result.
std::optional<Scene> made_in_full(const DrawKey& key, const Styles& styles) {
  MaybeOwnedScene styled = styles::applied(key.scene, styles, key.theme);
  if (key.overrides.empty()) {
    if (styled.is_borrowed()) return std::nullopt;
    return std::move(styled).into_owned();
  }
  return with_overrides(std::move(styled).into_owned(), key.overrides);
}

bool same_span_styles(const Node& a, const Node& b) {
  const auto* text_a = a.data.get_if<Text>();
  const auto* text_b = b.data.get_if<Text>();
  const std::size_t spans_a = text_a == nullptr ? 0 : text_a->spans.size();
  const std::size_t spans_b = text_b == nullptr ? 0 : text_b->spans.size();
  if (spans_a != spans_b) return false;
  for (std::size_t i = 0; i < spans_a; ++i) {
    if (text_a->spans[i].color_style != text_b->spans[i].color_style) return false;
  }
  return true;
}

// The earlier drawing of the same scene, styles and theme brought up to date
// with the nodes edited since; none when that cannot be done safely (the
// node order changed, or a node's style references did), so the caller
// makes the result in full.
std::optional<Scene> updated_node_by_node(const DrawnSceneMemo& memo, const DrawKey& key, const Styles& styles) {
  if (!key.overrides.empty() || key.scene.nodes().styled().empty()) return std::nullopt;
  const Entry* earlier = nullptr;
  for (const Entry& entry : memo.entries) {
    if (!made_alike(entry, key)) continue;
    earlier = &entry;
    break;
  }
  if (earlier == nullptr || !earlier->source || !earlier->drawn) return std::nullopt;
  const Scene& source = *earlier->source;
  const Scene& drawn = *earlier->drawn;
  const std::size_t count = key.scene.nodes().size();
  if (source.root() != key.scene.root() || source.nodes().size() != count || drawn.nodes().size() != count) {
    return std::nullopt;
  }

  // Each edited node with its current record (kept alive by the scene).
  std::vector<std::pair<NodeId, const Node*>> changed;
  for (const auto& pair : key.scene.nodes_beside(source)) {
    if (same_object(pair.other.node, pair.node.node)) continue;
    if (pair.other.id != pair.node.id) return std::nullopt;
    const Node& before = *pair.other.node;
    const Node& now = *pair.node.node;
    if (before.styles != now.styles || !same_span_styles(before, now)) return std::nullopt;
    changed.emplace_back(pair.node.id, &now);
  }

  Scene result(key.scene.id(), key.scene.name(), key.scene.kind(), key.scene.camera(), key.scene.prototype_device(),
               key.scene.root(), drawn.nodes());
  // What was applied is told by the stamp below; this stream goes unused.
  base::SipHasher13 theme_stream(0, 0);
  for (const auto& [id, now] : changed) {
    (void)result.edit_node(id, [&](Node& node) { node = *now; });
    styles::apply_node_styles(result, id, styles, key.theme, theme_stream);
    if (now->data.get_if<Text>() != nullptr && key.scene.nodes().styled().contains(id)) {
      styles::apply_span_color_styles(result, id, styles, key.theme, theme_stream);
    }
  }
  return with_stamp(result, drawn.stamp() ^ source.stamp() ^ key.scene.stamp());
}

void remember(DrawnSceneMemo& memo, const DrawKey& key, const std::optional<Scene>& derived) {
  std::erase_if(memo.entries,
                [&](const Entry& entry) { return entry.scene == key.scene.id() && entry.overrides == key.overrides; });
  if (memo.entries.size() >= DrawnSceneMemo::max_entries) memo.entries.pop_front();
  memo.entries.push_back(Entry{
      .theme = key.theme == nullptr ? std::nullopt : std::optional<Theme>(*key.theme),
      .drawn = derived,
      .source = derived ? std::optional<Scene>(key.scene) : std::nullopt,
      .scene = key.scene.id(),
      .stamp = key.scene.stamp(),
      .styles_digest = key.styles_digest,
      .overrides = key.overrides,
  });
}

}  // namespace

MaybeOwnedScene Document::drawn(const Scene& scene, const Overrides& overrides) const {
  const DrawKey key{scene, styles_.digest(), active_theme(), overrides};
  return drawn_scene_cache_.with([&](DrawnSceneMemo& memo) {
    for (const Entry& entry : memo.entries) {
      if (entry.stamp != scene.stamp() || !made_alike(entry, key)) continue;
      if (!entry.drawn) return MaybeOwnedScene::borrowed(scene);
      return MaybeOwnedScene::owned(renamed_like(*entry.drawn, scene));
    }
    ++memo.misses;
    std::optional<Scene> derived = updated_node_by_node(memo, key, styles_);
    if (!derived) derived = made_in_full(key, styles_);
    remember(memo, key, derived);
    if (!derived) return MaybeOwnedScene::borrowed(scene);
    return MaybeOwnedScene::owned(*std::move(derived));
  });
}

}  // namespace florn::domain
