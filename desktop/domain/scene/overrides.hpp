#pragma once
// Component overrides: what one scene instance draws instead of its main's
// own values. Each entry names a node the main reaches by an override path
// (outermost instance handle first, the overridden node last), one property
// (`OverrideKey`) and the value (`OverrideValue`). `Overrides` keeps them
// ordered by path, then key, and digests them; `OverrideValueWire` is the
// stored form, whose fill colours convert through `solid_paint_colors` and
// `solid_paints` (paint.hpp), as a style's colours do.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "domain/scene/corner_radius.hpp"
#include "domain/scene/ids.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::domain {

// The overridable properties, in key order. Control words: "text", "fill",
// "visible", "opacity", "corner radius".
enum class OverrideKey : std::uint8_t { Text, Fill, Visible, Opacity, CornerRadius };

// Outermost instance handle first, the overridden node last.
using OverridePath = std::vector<NodeId>;

struct OverrideValueWire;

// One override's value; its variant is its key.
struct OverrideValue {
  // The longest text, in characters, and the most fill paints.
  static constexpr std::size_t max_text_chars = 100000;
  static constexpr std::size_t max_paints = 64;

  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Fill {
    std::vector<Paint> paints;
    friend bool operator==(const Fill&, const Fill&) = default;
  };
  struct Visible {
    bool visible = true;
    friend bool operator==(const Visible&, const Visible&) = default;
  };
  struct Opacity {
    float opacity = 1.0F;
    friend bool operator==(const Opacity&, const Opacity&) = default;
  };
  struct CornerRadius {
    domain::CornerRadius radius;
    friend bool operator==(const CornerRadius&, const CornerRadius&) = default;
  };

  // In key order.
  using Kind = std::variant<Text, Fill, Visible, Opacity, CornerRadius>;

  Kind kind;

  [[nodiscard]] OverrideKey key() const;

  // Text: at most 100000 characters. Fill: at most 64 paints, all drawable.
  // Opacity: finite and in 0..=1. Corner radius: each radius finite and not
  // below zero. Visibility is always valid.
  [[nodiscard]] bool is_valid() const;

  // From the stored form: a fill takes `paints` when present, else one
  // enabled solid paint per colour, else no paints. Never fails.
  [[nodiscard]] static OverrideValue from(OverrideValueWire wire);

  friend bool operator==(const OverrideValue&, const OverrideValue&) = default;
};

// The stored form of an override value. Only a fill differs: a fill of
// enabled solid paints is stored as plain `colors`, any other as `paints`.
struct OverrideValueWire {
  struct Fill {
    std::optional<std::vector<Rgba>> colors;
    std::optional<std::vector<Paint>> paints;
    friend bool operator==(const Fill&, const Fill&) = default;
  };

  using Kind = std::variant<OverrideValue::Text, Fill, OverrideValue::Visible,
                            OverrideValue::Opacity, OverrideValue::CornerRadius>;

  Kind kind;

  // To the stored form. Never fails.
  [[nodiscard]] static OverrideValueWire from(OverrideValue value);

  friend bool operator==(const OverrideValueWire&, const OverrideValueWire&) = default;
};

// The override table of one scene instance: at most one value per (path,
// key), ordered by path (ids compared as 16 unsigned bytes, element by
// element, a prefix first), then by key. It sets no limits of its own.
class Overrides {
 public:
  struct Entry {
    OverridePath path;
    OverrideKey key = OverrideKey::Text;

    friend bool operator==(const Entry&, const Entry&) = default;
  };

  // Orders entries and borrowed (path, key) lookups alike.
  struct Order {
    using is_transparent = void;
    bool operator()(const Entry& a, const Entry& b) const;
    bool operator()(const Entry& a, std::pair<std::span<const NodeId>, OverrideKey> b) const;
    bool operator()(std::pair<std::span<const NodeId>, OverrideKey> a, const Entry& b) const;
  };

  using Map = std::map<Entry, OverrideValue, Order>;

  // The value stored for the pair, or null.
  [[nodiscard]] const OverrideValue* get(std::span<const NodeId> path, OverrideKey key) const;
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  [[nodiscard]] Map::const_iterator begin() const { return entries_.begin(); }
  [[nodiscard]] Map::const_iterator end() const { return entries_.end(); }

  // 0 for an empty table; otherwise SipHash-1-3 (zero keys) of every entry
  // in table order with the lowest bit set, so equal tables digest equally
  // whatever order they were set in.
  [[nodiscard]] std::uint64_t digest() const;

  // Inserts or replaces the value of (path, the value's key); answers the
  // value it replaced. Never refuses.
  std::optional<OverrideValue> set(OverridePath path, OverrideValue value);
  // Removes the pair's value and answers it; none (and no change) when
  // there was none.
  std::optional<OverrideValue> clear(std::span<const NodeId> path, OverrideKey key);

  friend bool operator==(const Overrides&, const Overrides&) = default;

 private:
  Map entries_;
};

}  // namespace florn::domain
