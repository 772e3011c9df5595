/*
 * Pins the limits, table order, digest bytes and stored form of overrides. The small builders
 * below make ids, paints and values, and the tests feed them to a fresh table or a wire
 * conversion. Several tests set entries out of order on purpose, so that a result depending on
 * insertion order would fail. The digest is checked both by comparing tables and against a byte
 * stream built by hand.
 */
#include "domain/scene/overrides.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash/siphash.hpp"

namespace florn::domain {
namespace FLORN_UNIT {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// `value()` is taken without a check, so each literal has to parse as an id.
NodeId node_id(std::string_view text) { return NodeId::from_str(text).value(); }

// `a` and `b` differ only in their last byte, so ordering them takes a comparison of the full id.
const NodeId a = node_id("0190a3c4-0000-7000-8000-00000000000a");
const NodeId b = node_id("0190a3c4-0000-7000-8000-00000000000b");
// Sorts after `a` by its first byte although its last is smaller.
const NodeId c = node_id("ff90a3c4-0000-7000-8000-000000000001");

const Rgba red{1.0F, 0.0F, 0.0F, 1.0F};
// The last channel differs from 1 so that losing it in a conversion or in the digest would show.
const Rgba blue{0.0F, 0.0F, 1.0F, 0.5F};

// Passing false for `enabled` gives a solid that cannot be stored as a plain colour.
Paint solid(Rgba color, bool enabled = true) { return Paint{Paint::Solid{color, enabled}}; }

// A paint that is not a solid, for the cases where a fill must be stored as whole paints.
Paint gradient_paint() {
  Gradient gradient;
  gradient.stops = {{red, 0.0F}, {blue, 1.0F}};
  return Paint{Paint::Gradient{gradient, true}};
}

OverrideValue text(std::string t) { return OverrideValue{OverrideValue::Text{std::move(t)}}; }
OverrideValue fill(std::vector<Paint> paints) {
  return OverrideValue{OverrideValue::Fill{std::move(paints)}};
}
OverrideValue opacity(float o) { return OverrideValue{OverrideValue::Opacity{o}}; }
OverrideValue visible(bool v) { return OverrideValue{OverrideValue::Visible{v}}; }
// Only the second radius is set, so a digest that wrote the corners in another order would give a
// different byte stream.
OverrideValue corners(float r) {
  return OverrideValue{OverrideValue::CornerRadius{{0.0F, r, 0.0F, 0.0F}}};
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string result;
  for (std::size_t i = 0; i < times; ++i) result += piece;
  return result;
}

TEST(OverrideValue, IsValidAppliesTheLimitsOfEachKey) {
  struct Case {
    std::string_view name;
    OverrideValue value;
    bool valid;
  };
  // Most limits are tried at the last accepted value and just past it. The 60000 two-byte
  // characters make 120000 bytes, which would fail if bytes were counted. Negative zero passes
  // because it compares equal to zero, and `nextafter` gives the smallest float above 1.
  const std::vector<Case> cases = {
      {"text of 100000 characters", text(std::string(100000, 'x')), true},
      {"text of 100001 characters", text(std::string(100001, 'x')), false},
      {"text of 60000 two-byte characters", text(repeat("é", 60000)), true},
      {"empty text", text(""), true},
      {"fill of 64 paints", fill(std::vector<Paint>(64, solid(red))), true},
      {"fill of 65 paints", fill(std::vector<Paint>(65, solid(red))), false},
      {"fill with a channel of 1.5", fill({solid({1.5F, 0.0F, 0.0F, 1.0F})}), false},
      {"empty fill", fill({}), true},
      {"visible", visible(false), true},
      {"opacity 0", opacity(0.0F), true},
      {"opacity -0", opacity(-0.0F), true},
      {"opacity 1", opacity(1.0F), true},
      {"opacity 1.0000001", opacity(std::nextafter(1.0F, 2.0F)), false},
      {"opacity -0.5", opacity(-0.5F), false},
      {"opacity NaN", opacity(nan), false},
      {"opacity infinity", opacity(inf), false},
      {"radius 0", corners(0.0F), true},
      {"radius 1e30", corners(1e30F), true},
      {"radius -1", corners(-1.0F), false},
      {"radius NaN", corners(nan), false},
      {"radius infinity", corners(inf), false},
  };
  for (const Case& c : cases) {
    // Names the failing row, since every row shares the one expectation below.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.is_valid(), c.valid);
  }
}

TEST(Overrides, SetAnswersThePreviousValueAndGetTheLatest) {
  Overrides table;
  EXPECT_EQ(table.set({a}, opacity(0.5F)), std::nullopt);
  // Replacing answers 0.5, the old value, and leaves a single entry holding 0.25.
  EXPECT_EQ(table.set({a}, opacity(0.25F)), opacity(0.5F));
  const std::vector<NodeId> path{a};
  ASSERT_NE(table.get(path, OverrideKey::Opacity), nullptr);
  EXPECT_EQ(*table.get(path, OverrideKey::Opacity), opacity(0.25F));
  EXPECT_EQ(table.get(path, OverrideKey::Fill), nullptr);
  EXPECT_EQ(table.size(), 1U);
}

TEST(Overrides, ClearRemovesOnlyThePair) {
  Overrides table;
  table.set({a}, text("Hello"));
  table.set({a, b}, text("Nested"));
  const std::vector<NodeId> path{a};
  // The path exists but has no fill, so nothing may be removed.
  EXPECT_EQ(table.clear(path, OverrideKey::Fill), std::nullopt);
  EXPECT_EQ(table.size(), 2U);
  EXPECT_EQ(table.clear(path, OverrideKey::Text), text("Hello"));
  EXPECT_EQ(table.clear(path, OverrideKey::Text), std::nullopt);
  ASSERT_EQ(table.size(), 1U);
  // Clearing {a} must not reach {a, b}, although the one path is a prefix of the other.
  EXPECT_EQ(table.begin()->first.path, (OverridePath{a, b}));
}

TEST(Overrides, EntriesOrderByPathWithPrefixesFirstThenByKey) {
  Overrides table;
  // The path that sorts last is set first, and the keys of {a} are also set out of order.
  table.set({c}, visible(false));
  table.set({a, b}, text("deep"));
  table.set({a}, fill({solid(red)}));
  table.set({a}, corners(4.0F));
  table.set({a}, text("shallow"));
  table.set({b}, opacity(0.5F));

  std::vector<Overrides::Entry> order;
  for (const auto& [entry, value] : table) {
    // `set` derives the entry's key from the value, so the two must agree in every entry.
    EXPECT_EQ(entry.key, value.key());
    order.push_back(entry);
  }
  // The three keys of {a} come first in enum order, then {a, b} as the longer path, then {b}. {c}
  // is last because its first byte, 0xff, is compared as unsigned.
  const std::vector<Overrides::Entry> expected = {
      {{a}, OverrideKey::Text},    {{a}, OverrideKey::Fill},    {{a}, OverrideKey::CornerRadius},
      {{a, b}, OverrideKey::Text}, {{b}, OverrideKey::Opacity}, {{c}, OverrideKey::Visible},
  };
  EXPECT_EQ(order, expected);
}

TEST(Overrides, DigestIsZeroOnlyWhenEmptyAndIgnoresSettingOrder) {
  Overrides empty;
  EXPECT_EQ(empty.digest(), 0U);

  Overrides forward;
  forward.set({a}, text("Hi"));
  forward.set({a, b}, fill({solid(red), gradient_paint()}));
  forward.set({b}, corners(2.0F));
  Overrides backward;
  // The same three entries as `forward`, set in reverse.
  backward.set({b}, corners(2.0F));
  backward.set({a, b}, fill({solid(red), gradient_paint()}));
  backward.set({a}, text("Hi"));
  EXPECT_EQ(forward.digest(), backward.digest());
  EXPECT_EQ(forward.digest() & 1U, 1U);

  // Works on a copy, so `forward` keeps its entries for the comparison and for the clearing step
  // below.
  Overrides changed = forward;
  changed.set({a}, text("Ho"));
  EXPECT_NE(changed.digest(), forward.digest());

  Overrides cleared = forward;
  // Tries nine pairs, of which three exist; the other six clears change nothing. The emptied table
  // must then digest like one that was never filled.
  for (const OverridePath& path : {OverridePath{a}, OverridePath{a, b}, OverridePath{b}}) {
    for (OverrideKey key : {OverrideKey::Text, OverrideKey::Fill, OverrideKey::CornerRadius}) {
      cleared.clear(path, key);
    }
  }
  EXPECT_EQ(cleared.digest(), 0U);
}

// The byte stream spelt out by hand, so the encoding itself is pinned.
TEST(Overrides, DigestHashesTheDocumentedByteStream) {
  std::vector<std::uint8_t> bytes;
  const auto u8 = [&](std::uint8_t v) { bytes.push_back(v); };
  const auto u64 = [&](std::uint64_t v) {
    // Integers go in as eight bytes with the lowest first: 1 becomes 01 followed by seven zero
    // bytes.
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto f32 = [&](float v) {
    std::uint32_t bits = 0;
    // Copies the bit pattern of the float, which is then written lowest byte first like the
    // integers.
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(bits >> (8 * i)));
  };
  const auto id = [&](const NodeId& n) {
    bytes.insert(bytes.end(), n.bytes().begin(), n.bytes().end());
  };

  Overrides table;
  // Set in an order unlike the table's, while the rows below follow table order.
  table.set({c}, corners(3.0F));
  table.set({a, b}, visible(false));
  table.set({a}, opacity(0.5F));
  table.set({a}, fill({solid(blue, false)}));
  table.set({a}, text("Hé"));

  // Each row is the path length, the ids, the key, the variant index and then the value. The comma
  // operator runs left to right, so the bytes are appended as written. Here "é" takes two bytes,
  // C3 A9, and FF closes the text.
  u64(1), id(a), u64(0), u64(0), bytes.insert(bytes.end(), {'H', 0xC3, 0xA9}), u8(0xFF);
  // Key and index are both 1 for a fill; what follows is the encoding `paints_digest` gives to one
  // disabled solid, ending in its four channels.
  u64(1), id(a), u64(1), u64(1), u64(1), u64(0), u8(0), f32(0), f32(0), f32(1), f32(0.5F);
  u64(1), id(a), u64(3), u64(3), f32(0.5F);
  // Two ids follow a length of 2, and the final zero byte is the visibility flag.
  u64(2), id(a), id(b), u64(2), u64(2), u8(0);
  u64(1), id(c), u64(4), u64(4), f32(0), f32(3), f32(0), f32(0);

  // Hashing the bytes in one call must match the many small writes in `digest`, with the lowest
  // bit set on both sides.
  EXPECT_EQ(table.digest(), base::siphash13(0, 0, bytes) | 1U);
}

TEST(OverrideValueWire, FillOfEnabledSolidsIsStoredAsColours) {
  const OverrideValueWire wire = OverrideValueWire::from(fill({solid(red), solid(blue)}));
  const auto& stored = std::get<OverrideValueWire::Fill>(wire.kind);
  EXPECT_EQ(stored.colors, (std::vector<Rgba>{red, blue}));
  EXPECT_EQ(stored.paints, std::nullopt);
  // Reading back must restore the enabled solids that the colours stand for.
  EXPECT_EQ(OverrideValue::from(wire), fill({solid(red), solid(blue)}));
}

TEST(OverrideValueWire, OtherFillsAreStoredWholeAndOtherKeysUnchanged) {
  // In the first fill one disabled solid is enough to rule out colours, even for the enabled one
  // beside it.
  const std::vector<OverrideValue> values = {
      fill({solid(red), solid(blue, false)}),
      fill({gradient_paint()}),
      text("Hello"),
      visible(false),
      opacity(0.25F),
      corners(8.0F),
  };
  for (const OverrideValue& value : values) {
    SCOPED_TRACE(static_cast<int>(value.key()));
    const OverrideValueWire wire = OverrideValueWire::from(value);
    if (const auto* stored = std::get_if<OverrideValueWire::Fill>(&wire.kind)) {
      EXPECT_EQ(stored->colors, std::nullopt);
      EXPECT_TRUE(stored->paints.has_value());
    }
    // Fill sits at the same position in both variants, so the index must not change on the way to
    // the stored form.
    EXPECT_EQ(wire.kind.index(), value.kind.index());
    EXPECT_EQ(OverrideValue::from(wire), value);
  }
}

TEST(OverrideValueWire, ReadingAFillPrefersPaintsThenColours) {
  struct Case {
    std::string_view name;
    OverrideValueWire::Fill stored;
    std::vector<Paint> expected;
  };
  const std::vector<Case> cases = {
      {"both", {std::vector<Rgba>{red}, std::vector<Paint>{gradient_paint()}}, {gradient_paint()}},
      {"colours", {std::vector<Rgba>{red, blue}, std::nullopt}, {solid(red), solid(blue)}},
      {"neither", {std::nullopt, std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OverrideValue::from(OverrideValueWire{c.stored}), fill(c.expected));
  }
}

}  // namespace
}  // namespace florn::domain
