#pragma once
// Styles: a named value kept once in the document's table and referred to by
// nodes. `StyleValue` (colour paints, a text style or an effect list) with
// its validity, `Style` (one table entry), `Styles` (the table, in ascending
// id order, with its change digest), `StyleRefs` (a node's references, one
// per slot) and `StyleValueWire` (the stored form of a value). The digest
// feeds `paints_digest` and `style_value_digest` are shared with overrides.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/hash/siphash.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/ids.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"
#include "domain/scene/style_kind.hpp"
#include "domain/scene/text.hpp"

namespace florn::domain {

struct StyleValueWire;

// What a style holds. Copying a value copies its lists and strings; values
// are equal when of the same kind with equal fields (floats as numbers, so a
// NaN never matches).
struct StyleValue {
  // The most paints of a colour value and the most effects of an effect value.
  static constexpr std::size_t max_paints = 64;
  static constexpr std::size_t max_effects = 16;

  struct Color {
    std::vector<Paint> paints;
    friend bool operator==(const Color&, const Color&) = default;
  };
  struct Text {
    TextStyle style;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Effect {
    std::vector<domain::Effect> effects;
    friend bool operator==(const Effect&, const Effect&) = default;
  };

  // In stored order: colour, text, effect.
  using Kind = std::variant<Color, Text, Effect>;

  Kind kind;

  // `Color`, `Text` or `Effect`: the kind of value held.
  [[nodiscard]] StyleKind value_kind() const;

  // Colour: at most 64 paints, all drawable. Text: size in 0..=10000, letter
  // spacing within ±10000, family of at most 256 characters, colour channels
  // in 0..=1 (weight and font style unchecked). Effect: at most 16 effects,
  // each passing `Effect::is_valid`. Empty lists are valid.
  [[nodiscard]] bool is_valid() const;

  // From the stored form: `paints` when present, else one enabled solid paint
  // per colour of `colors`, else no paints. Never fails.
  [[nodiscard]] static StyleValue from(StyleValueWire wire);

  friend bool operator==(const StyleValue&, const StyleValue&) = default;
};

// The stored form of a style value; the document tags it by "kind" with
// "color", "text" or "effect". A colour value of enabled solid paints only is
// stored as plain `colors`, any other as whole `paints`.
struct StyleValueWire {
  struct Color {
    std::optional<std::vector<Rgba>> colors;
    std::optional<std::vector<Paint>> paints;
    friend bool operator==(const Color&, const Color&) = default;
  };
  struct Text {
    TextStyle style;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Effect {
    std::vector<domain::Effect> effects;
    friend bool operator==(const Effect&, const Effect&) = default;
  };

  using Kind = std::variant<Color, Text, Effect>;

  Kind kind;

  // To the stored form: colours only when every paint is an enabled solid
  // paint (an empty list included), else the paints. Never fails.
  [[nodiscard]] static StyleValueWire from(StyleValue value);

  friend bool operator==(const StyleValueWire&, const StyleValueWire&) = default;
};

// One entry of the style table; `id` equals the key it is stored under.
struct Style {
  StyleId id;
  std::string name;  // theme values are matched to styles by this name
  StyleValue value;

  friend bool operator==(const Style&, const Style&) = default;
};

// The document's style table, iterated in ascending id order (ids compared as
// 16 unsigned bytes). It keeps one record per id and no other rule; the
// document enforces its limits.
class Styles {
 public:
  using Map = std::map<StyleId, Style>;

  [[nodiscard]] const Style* find(const StyleId& id) const;
  [[nodiscard]] std::size_t size() const { return styles_.size(); }
  [[nodiscard]] bool empty() const { return styles_.empty(); }
  [[nodiscard]] Map::const_iterator begin() const { return styles_.begin(); }
  [[nodiscard]] Map::const_iterator end() const { return styles_.end(); }

  // The change digest: 0 for an empty table, otherwise SipHash-1-3 (zero
  // keys) of every style in id order, with the lowest bit set. Equal tables
  // digest equally whatever order they were filled in; only compared within
  // one process.
  [[nodiscard]] std::uint64_t digest() const;

  // Stores the style under its id; answers the record it replaced, if any.
  std::optional<Style> insert(Style style);
  // Takes the record out; none when absent.
  std::optional<Style> remove(const StyleId& id);

  friend bool operator==(const Styles&, const Styles&) = default;

 private:
  Map styles_;
};

// A node's style references: at most one per slot, iterated in slot order.
class StyleRefs {
 public:
  using Map = std::map<StyleKind, StyleId>;

  [[nodiscard]] std::optional<StyleId> get(StyleKind kind) const;
  [[nodiscard]] std::size_t size() const { return refs_.size(); }
  [[nodiscard]] bool empty() const { return refs_.empty(); }
  [[nodiscard]] Map::const_iterator begin() const { return refs_.begin(); }
  [[nodiscard]] Map::const_iterator end() const { return refs_.end(); }

  // Stores the reference; answers the one it replaced.
  std::optional<StyleId> set(StyleKind kind, StyleId id);
  // Removes the slot's reference; answers it, none when the slot was empty.
  std::optional<StyleId> clear(StyleKind kind);

  friend bool operator==(const StyleRefs&, const StyleRefs&) = default;

 private:
  Map refs_;
};

// The digest feed of one paint list: its length as u64, then each paint.
void paints_digest(base::SipHasher13& hasher, std::span<const Paint> paints);
// The digest feed of one style value: its kind's index as u64, then its
// contents.
void style_value_digest(base::SipHasher13& hasher, const StyleValue& value);

}  // namespace florn::domain
