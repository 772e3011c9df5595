/*
 * Orders, checks, converts and hashes the overrides of one instance. `set`, `get` and `clear` look
 * up a (path, key) pair in one ordered map whose comparisons all go through `comes_before`, and
 * `digest` walks that same map, so its result rests on that order. `set` takes the key from the
 * value and does not call `is_valid`, so applying the limits is up to the caller. The two `from`
 * functions convert fills and move other values across unchanged.
 */
#include "domain/scene/overrides.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <span>
#include <utility>
#include <variant>

#include "base/hash/siphash.hpp"
#include "base/variant/overloaded.hpp"
#include "domain/scene/internal/scalar_text.hpp"
#include "domain/scene/style.hpp"

namespace florn::domain {
namespace {

using base::Overloaded;

// The key only breaks ties between equal paths: {a} with CornerRadius comes before {a, b} with
// Text, because {a} runs out first and so counts as smaller.
bool comes_before(std::span<const NodeId> a_path, OverrideKey a_key, std::span<const NodeId> b_path,
                  OverrideKey b_key) {
  const auto by_path = std::lexicographical_compare_three_way(a_path.begin(), a_path.end(),
                                                              b_path.begin(), b_path.end());
  if (by_path != 0) return by_path < 0;
  return a_key < b_key;
}

// The finite test is what rejects positive infinity, which would pass the comparison with zero.
bool radius_is_valid(float radius) { return std::isfinite(radius) && radius >= 0.0F; }

}  // namespace

// ---------------------------------------------------------------------------
// OverrideValue

OverrideKey OverrideValue::key() const {
  // There is no generic fallback, so a new alternative in the variant stops this from compiling
  // until it is given a key.
  return std::visit(Overloaded{
                        [](const Text&) { return OverrideKey::Text; },
                        [](const Fill&) { return OverrideKey::Fill; },
                        [](const Visible&) { return OverrideKey::Visible; },
                        [](const Opacity&) { return OverrideKey::Opacity; },
                        [](const CornerRadius&) { return OverrideKey::CornerRadius; },
                    },
                    kind);
}

bool OverrideValue::is_valid() const {
  // Text is measured in characters, not bytes: 60000 two-byte characters pass although they take
  // 120000 bytes.
  return std::visit(
      Overloaded{
          [](const Text& text) { return internal::scalar_count(text.text) <= max_text_chars; },
          [](const Fill& fill) {
            return fill.paints.size() <= max_paints && paints_are_drawable(fill.paints);
          },
          [](const Visible&) { return true; },
          [](const Opacity& opacity) {
            return std::isfinite(opacity.opacity) && opacity.opacity >= 0.0F &&
                   opacity.opacity <= 1.0F;
          },
          [](const CornerRadius& corners) {
            const domain::CornerRadius& r = corners.radius;
            return radius_is_valid(r.top_left) && radius_is_valid(r.top_right) &&
                   radius_is_valid(r.bottom_right) && radius_is_valid(r.bottom_left);
          },
      },
      kind);
}

OverrideValue OverrideValue::from(OverrideValueWire wire) {
  return std::visit(Overloaded{
                        [](OverrideValueWire::Fill& fill) {
                          // Moving out of `fill` is fine because `wire` is a by-value parameter
                          // that this call owns.
                          if (fill.paints) return OverrideValue{Fill{std::move(*fill.paints)}};
                          if (fill.colors) return OverrideValue{Fill{solid_paints(*fill.colors)}};
                          return OverrideValue{Fill{}};
                        },
                        [](auto& same) { return OverrideValue{std::move(same)}; },
                    },
                    wire.kind);
}

OverrideValueWire OverrideValueWire::from(OverrideValue value) {
  return std::visit(Overloaded{
                        [](OverrideValue::Fill& fill) {
                          // A plain colour has no room for an enabled flag or a gradient, so a
                          // single disabled solid sends the whole list to `paints`.
                          auto colors = solid_paint_colors(fill.paints);
                          if (colors)
                            return OverrideValueWire{Fill{std::move(colors), std::nullopt}};
                          return OverrideValueWire{Fill{std::nullopt, std::move(fill.paints)}};
                        },
                        [](auto& same) { return OverrideValueWire{std::move(same)}; },
                    },
                    value.kind);
}

// ---------------------------------------------------------------------------
// Overrides

bool Overrides::Order::operator()(const Entry& a, const Entry& b) const {
  // The three overloads must share one order, or a lookup with a borrowed pair could miss an entry
  // the map holds.
  return comes_before(a.path, a.key, b.path, b.key);
}

bool Overrides::Order::operator()(const Entry& a,
                                  std::pair<std::span<const NodeId>, OverrideKey> b) const {
  return comes_before(a.path, a.key, b.first, b.second);
}

bool Overrides::Order::operator()(std::pair<std::span<const NodeId>, OverrideKey> a,
                                  const Entry& b) const {
  return comes_before(a.first, a.second, b.path, b.key);
}

const OverrideValue* Overrides::get(std::span<const NodeId> path, OverrideKey key) const {
  const auto found = entries_.find(std::pair{path, key});
  // The pointer leads into the map node: it survives changes to other entries, sees a later `set`
  // of the same pair, and dangles once the pair is cleared.
  return found == entries_.end() ? nullptr : &found->second;
}

std::uint64_t Overrides::digest() const {
  if (entries_.empty()) return 0;
  base::SipHasher13 hasher(0, 0);
  for (const auto& [entry, value] : entries_) {
    // The length goes first so that the hasher can tell where the ids end and the key begins.
    hasher.write_u64(entry.path.size());
    for (const NodeId& id : entry.path) hasher.write(id.bytes());
    hasher.write_u64(static_cast<std::uint64_t>(entry.key));
    hasher.write_u64(value.kind.index());
    std::visit(
        Overloaded{
            [&](const OverrideValue::Text& text) {
              hasher.write(std::span(reinterpret_cast<const std::uint8_t*>(text.text.data()),
                                     text.text.size()));
              // Ends the text, whose length is not written, with a byte that never occurs in
              // UTF-8.
              hasher.write_u8(0xFF);
            },
            [&](const OverrideValue::Fill& fill) { paints_digest(hasher, fill.paints); },
            [&](const OverrideValue::Visible& visible) {
              hasher.write_u8(visible.visible ? 1 : 0);
            },
            [&](const OverrideValue::Opacity& opacity) { hasher.write_f32(opacity.opacity); },
            [&](const OverrideValue::CornerRadius& corners) {
              const CornerRadius& r = corners.radius;
              hasher.write_f32(r.top_left).write_f32(r.top_right);
              hasher.write_f32(r.bottom_right).write_f32(r.bottom_left);
            },
        },
        value.kind);
  }
  // Setting the lowest bit keeps a non-empty table from ever answering 0, the value reserved for
  // the empty one.
  return hasher.finish() | 1U;
}

std::optional<OverrideValue> Overrides::set(OverridePath path, OverrideValue value) {
  // Read the key before `value` is moved from below.
  const OverrideKey key = value.key();
  // The explicit span makes the pair borrow `path`; deducing from the vector itself would copy it.
  const auto found = entries_.find(std::pair{std::span<const NodeId>(path), key});
  if (found != entries_.end()) return std::exchange(found->second, std::move(value));
  entries_.emplace(Entry{std::move(path), key}, std::move(value));
  return std::nullopt;
}

std::optional<OverrideValue> Overrides::clear(std::span<const NodeId> path, OverrideKey key) {
  const auto found = entries_.find(std::pair{path, key});
  if (found == entries_.end()) return std::nullopt;
  // Take the value out first, since erasing destroys the node that holds it.
  OverrideValue removed = std::move(found->second);
  entries_.erase(found);
  return removed;
}

}  // namespace florn::domain
