/*
 * Checks style values against their limits, converts them to and from the stored form, keeps them
 * in ordered maps and feeds them to a hash. A table digest runs from Styles::digest through
 * style_value_digest down to the small feed helpers, which all write to one hasher, so the order
 * of their calls is part of the result. The two conversions take their argument by value and move
 * its lists and strings into the result.
 */
#include "domain/scene/style.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "base/variant/overloaded.hpp"
#include "domain/scene/internal/scalar_text.hpp"

namespace florn::domain {
namespace {

using base::Overloaded;

// ---------------------------------------------------------------------------
// Validity

constexpr float max_text_size = 10000.0F;
constexpr float max_letter_spacing = 10000.0F;
// Compared with what internal::scalar_count returns for the family, not with its length in bytes.
constexpr std::size_t max_family_chars = 256;

// Both ends of each range pass: sizes 0 and 10000, spacings -10000 and 10000. NaN and infinities
// fail.
bool text_style_is_valid(const TextStyle& style) {
  return std::isfinite(style.size) && style.size >= 0.0F && style.size <= max_text_size &&
         std::isfinite(style.letter_spacing) &&
         std::fabs(style.letter_spacing) <= max_letter_spacing &&
         internal::scalar_count(style.family) <= max_family_chars &&
         style.color.channels_in_unit_range();
}

// ---------------------------------------------------------------------------
// Digest feeds. Integers are little-endian, indexes u64, floats their bit
// patterns, bools one byte; nothing separates fields.

void feed_index(base::SipHasher13& hasher, std::size_t index) {
  // Widened to 64 bits so that the bytes fed do not depend on the width of std::size_t.
  hasher.write_u64(static_cast<std::uint64_t>(index));
}

// Feeds the enumerator's number, so renumbering an enum changes the digests of values that use it.
template <typename Enum>
void feed_enum(base::SipHasher13& hasher, Enum value) {
  feed_index(hasher, static_cast<std::size_t>(value));
}

void feed_bool(base::SipHasher13& hasher, bool value) { hasher.write_u8(value ? 1 : 0); }

// The text's length is not fed; the closing 0xFF, a byte that UTF-8 never contains, marks its end.
// Thus "ab" then "c" feeds differently from "a" then "bc", and an empty text still feeds one byte.
void feed_text(base::SipHasher13& hasher, std::string_view text) {
  hasher.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  hasher.write_u8(0xFF);
}

void feed_rgba(base::SipHasher13& hasher, const Rgba& color) {
  hasher.write_f32(color.red).write_f32(color.green).write_f32(color.blue).write_f32(color.alpha);
}

// The alternative's index goes in first, so paints of different kinds start with different bytes
// even where their fields agree. Reordering the variant's alternatives changes the digest.
void feed_paint(base::SipHasher13& hasher, const Paint& paint) {
  feed_index(hasher, paint.kind.index());
  std::visit(Overloaded{
                 [&](const Paint::Solid& solid) {
                   feed_bool(hasher, solid.enabled);
                   feed_rgba(hasher, solid.color);
                 },
                 [&](const Paint::Gradient& gradient) {
                   const Gradient& g = gradient.gradient;
                   feed_bool(hasher, gradient.enabled);
                   feed_enum(hasher, g.kind);
                   hasher.write_f32(g.center.x).write_f32(g.center.y);
                   hasher.write_f32(g.size.x).write_f32(g.size.y);
                   hasher.write_f32(g.rotation);
                   // The count comes before the stops, so the end of the list is fixed by the
                   // bytes already fed.
                   feed_index(hasher, g.stops.size());
                   for (const GradientStop& stop : g.stops) {
                     feed_rgba(hasher, stop.color);
                     hasher.write_f32(stop.position);
                   }
                 },
                 [&](const Paint::MeshGradient& mesh) {
                   feed_bool(hasher, mesh.enabled);
                   hasher.write_u8(mesh.columns).write_u8(mesh.rows);
                   for (const MeshPoint& point : mesh.points) {
                     hasher.write_f32(point.position.x).write_f32(point.position.y);
                     feed_rgba(hasher, point.color);
                   }
                 },
                 [&](const Paint::Image& image) {
                   feed_bool(hasher, image.enabled);
                   hasher.write_f32(image.opacity);
                   hasher.write_u64(image.asset ? 1 : 0);
                   // The asset's content is hashed, so separate assets holding equal bytes feed
                   // alike, and the cost grows with the image's size. A missing asset feeds only
                   // the 0 above, an empty one feeds 1 and then a length of 0.
                   if (image.asset) {
                     const auto& bytes = image.asset->bytes();
                     hasher.write_u64(bytes.size());
                     hasher.write(bytes);
                   }
                   feed_enum(hasher, image.fit);
                 },
             },
             paint.kind);
}

// The generic lambdas serve two alternatives each. A drop shadow and an inner shadow with equal
// fields still feed differently, because the index written first differs.
void feed_effect(base::SipHasher13& hasher, const Effect& effect) {
  feed_index(hasher, effect.kind.index());
  const auto shadow = [&](const auto& s) {
    hasher.write_f32(s.offset.x).write_f32(s.offset.y);
    hasher.write_f32(s.blur).write_f32(s.spread);
    feed_rgba(hasher, s.color);
    feed_bool(hasher, s.enabled);
  };
  const auto blur = [&](const auto& b) {
    hasher.write_f32(b.radius);
    feed_bool(hasher, b.enabled);
  };
  std::visit(Overloaded{
                 [&](const Effect::DropShadow& s) { shadow(s); },
                 [&](const Effect::InnerShadow& s) { shadow(s); },
                 [&](const Effect::LayerBlur& b) { blur(b); },
                 [&](const Effect::BackgroundBlur& b) { blur(b); },
             },
             effect.kind);
}

// An id with bytes 00, 01 up to 0F is fed as 0F, 0E down to 00. Only the hash sees this order; the
// table still sorts by the id itself.
void feed_style_id(base::SipHasher13& hasher, const StyleId& id) {
  // The UUID's 128-bit value written little-endian: last byte first.
  auto bytes = id.bytes();
  std::ranges::reverse(bytes);
  hasher.write(bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// StyleValue

StyleKind StyleValue::value_kind() const {
  // Maps by type rather than by index, so the numbering of StyleKind need not follow the variant's
  // order.
  return std::visit(Overloaded{
                        [](const Color&) { return StyleKind::Color; },
                        [](const Text&) { return StyleKind::Text; },
                        [](const Effect&) { return StyleKind::Effect; },
                    },
                    kind);
}

// The count is tested before the contents, so a list over its limit is refused without looking at
// its items: 64 paints go on to the drawable check, 65 do not.
bool StyleValue::is_valid() const {
  return std::visit(Overloaded{
                        [](const Color& color) {
                          return color.paints.size() <= max_paints &&
                                 paints_are_drawable(color.paints);
                        },
                        [](const Text& text) { return text_style_is_valid(text.style); },
                        [](const Effect& effect) {
                          // The name is qualified because a plain Effect here means the nested
                          // StyleValue::Effect.
                          return effect.effects.size() <= max_effects &&
                                 std::ranges::all_of(effect.effects, &domain::Effect::is_valid);
                        },
                    },
                    kind);
}

// The lambdas take non-const references so that the lists can be moved out of wire. The tests ask
// whether an optional is present, not whether its list has items: an empty paints list wins over a
// filled colors list.
StyleValue StyleValue::from(StyleValueWire wire) {
  return std::visit(
      Overloaded{
          [](StyleValueWire::Color& color) {
            if (color.paints) return StyleValue{Color{std::move(*color.paints)}};
            if (color.colors) return StyleValue{Color{solid_paints(*color.colors)}};
            return StyleValue{Color{}};
          },
          [](StyleValueWire::Text& text) { return StyleValue{Text{std::move(text.style)}}; },
          [](StyleValueWire::Effect& effect) {
            return StyleValue{Effect{std::move(effect.effects)}};
          },
      },
      wire.kind);
}

StyleValueWire StyleValueWire::from(StyleValue value) {
  return std::visit(
      Overloaded{
          [](StyleValue::Color& color) {
            // The colours must be read before the paints are moved below. Exactly one of the two
            // optionals ends up set.
            auto colors = solid_paint_colors(color.paints);
            if (colors) return StyleValueWire{Color{std::move(colors), std::nullopt}};
            return StyleValueWire{Color{std::nullopt, std::move(color.paints)}};
          },
          [](StyleValue::Text& text) { return StyleValueWire{Text{std::move(text.style)}}; },
          [](StyleValue::Effect& effect) {
            return StyleValueWire{Effect{std::move(effect.effects)}};
          },
      },
      value.kind);
}

// ---------------------------------------------------------------------------
// Styles

const Style* Styles::find(const StyleId& id) const {
  // The pointer leads into the map's node: inserting other styles leaves it valid, inserting under
  // the same id changes the style it shows, and removing that id leaves it dangling.
  const auto found = styles_.find(id);
  return found == styles_.end() ? nullptr : &found->second;
}

std::uint64_t Styles::digest() const {
  if (styles_.empty()) return 0;
  base::SipHasher13 hasher(0, 0);
  for (const auto& [id, style] : styles_) {
    feed_style_id(hasher, id);
    feed_text(hasher, style.name);
    style_value_digest(hasher, style.value);
  }
  // Setting the lowest bit keeps 0 for the empty table alone. It costs one bit of the hash:
  // results 6 and 7 both become 7.
  return hasher.finish() | 1U;
}

std::optional<Style> Styles::insert(Style style) {
  // Copied first, so the key does not rely on a style that has been moved from.
  const StyleId id = style.id;
  const auto at = styles_.find(id);
  // Assigns into the existing node and hands back the old record; the size stays the same.
  if (at != styles_.end()) return std::exchange(at->second, std::move(style));
  styles_.emplace(id, std::move(style));
  return std::nullopt;
}

// Extracting the node lets the record be moved out instead of copied; the node itself is freed on
// return.
std::optional<Style> Styles::remove(const StyleId& id) {
  auto node = styles_.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

// ---------------------------------------------------------------------------
// StyleRefs

std::optional<StyleId> StyleRefs::get(StyleKind kind) const {
  const auto found = refs_.find(kind);
  if (found == refs_.end()) return std::nullopt;
  return found->second;
}

std::optional<StyleId> StyleRefs::set(StyleKind kind, StyleId id) {
  // When the slot is taken, try_emplace leaves its old id in place for the exchange below to
  // return. Setting the same id twice therefore returns that id the second time, not none.
  auto [at, inserted] = refs_.try_emplace(kind, id);
  if (inserted) return std::nullopt;
  return std::exchange(at->second, id);
}

std::optional<StyleId> StyleRefs::clear(StyleKind kind) {
  // An empty slot is a missing key, never a placeholder, so clearing lowers size().
  auto node = refs_.extract(kind);
  if (node.empty()) return std::nullopt;
  return node.mapped();
}

// ---------------------------------------------------------------------------
// Digest feeds

void paints_digest(base::SipHasher13& hasher, std::span<const Paint> paints) {
  // With the length first, an empty list still feeds eight bytes.
  feed_index(hasher, paints.size());
  for (const Paint& paint : paints) feed_paint(hasher, paint);
}

// A field added to a style value must be fed here or in the helpers, or else a change to it leaves
// the table's digest as it was.
void style_value_digest(base::SipHasher13& hasher, const StyleValue& value) {
  feed_index(hasher, value.kind.index());
  std::visit(Overloaded{
                 [&](const StyleValue::Color& color) { paints_digest(hasher, color.paints); },
                 [&](const StyleValue::Text& text) {
                   const TextStyle& s = text.style;
                   feed_text(hasher, s.family);
                   hasher.write_f32(s.size);
                   feed_enum(hasher, s.weight);
                   feed_enum(hasher, s.style);
                   feed_rgba(hasher, s.color);
                   hasher.write_f32(s.letter_spacing);
                 },
                 [&](const StyleValue::Effect& effect) {
                   for (const Effect& e : effect.effects) feed_effect(hasher, e);
                 },
             },
             value.kind);
}

}  // namespace florn::domain
