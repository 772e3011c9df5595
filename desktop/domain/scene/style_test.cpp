/*
 * Checks style values, their stored form, the style table and a node's slot references. Small
 * helpers build the values and leave open just the fields a test varies. Tables of cases probe the
 * limits from both sides, and round trips through the stored form must give back the value that
 * went in. The digest is tested first for what changes it and what does not, then against a byte
 * stream written out by hand, so that a changed encoding fails even when it agrees with itself.
 */
#include "domain/scene/style.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace florn::domain {
namespace FLORN_UNIT {

// NaN fails every ordered comparison and is unequal to itself, which both the limit checks and the
// equality test rely on.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

StyleId style_id(std::string_view text) { return StyleId::from_str(text).value(); }

// Fixed ids, unlike fresh ones, give a known order; these two differ only in the last byte, 01
// against ff.
const StyleId id_low = style_id("0190a3c4-0000-7000-8000-000000000001");
const StyleId id_high = style_id("0190a3c4-0000-7000-8000-0000000000ff");

Paint solid(Rgba color, bool enabled = true) { return Paint{Paint::Solid{color, enabled}}; }

const Rgba red{1.0F, 0.0F, 0.0F, 1.0F};
// Alpha is 0.5 here and 1 in `red`, so a dropped or misplaced alpha shows up.
const Rgba blue{0.0F, 0.0F, 1.0F, 0.5F};

Paint gradient_paint() {
  Gradient gradient;
  gradient.stops = {{red, 0.0F}, {blue, 1.0F}};
  return Paint{Paint::Gradient{gradient, true}};
}

Effect drop_shadow(float blur, float spread) {
  // The offsets are large on purpose: each valid shadow case also shows that -10000 and 10000 are
  // accepted.
  return Effect{Effect::DropShadow{{-10000.0F, 10000.0F}, blur, spread, red, true}};
}

StyleValue color_value(std::vector<Paint> paints) {
  return StyleValue{StyleValue::Color{std::move(paints)}};
}

StyleValue effect_value(std::vector<Effect> effects) {
  return StyleValue{StyleValue::Effect{std::move(effects)}};
}

StyleValue text_value(float size, float letter_spacing, std::string family = "Inter") {
  TextStyle style;
  style.family = std::move(family);
  style.size = size;
  style.letter_spacing = letter_spacing;
  style.color = red;
  return StyleValue{StyleValue::Text{style}};
}

// ---------------------------------------------------------------------------

TEST(StyleValue, IsValidAppliesTheLimitsOfEachKind) {
  struct Case {
    std::string_view name;
    StyleValue value;
    bool valid;
  };
  // Most limits come as a pair, the last value accepted and one just past it, such as 64 and 65
  // paints or 16 and 17 effects. A disabled paint is checked like an enabled one, so its NaN
  // channel makes the whole value invalid.
  const std::vector<Case> cases = {
      {"empty colour", color_value({}), true},
      {"64 paints", color_value(std::vector<Paint>(64, solid(red))), true},
      {"65 paints", color_value(std::vector<Paint>(65, solid(red))), false},
      {"colour channel 1.5", color_value({solid({1.5F, 0.0F, 0.0F, 1.0F})}), false},
      {"disabled paint with a bad colour", color_value({solid({nan, 0, 0, 1}, false)}), false},
      {"valid gradient", color_value({gradient_paint()}), true},
      {"text of size 0", text_value(0.0F, 0.0F), true},
      {"text of size 10000", text_value(10000.0F, 0.0F), true},
      {"text of size 10000.5", text_value(10000.5F, 0.0F), false},
      {"text of negative size", text_value(-1.0F, 0.0F), false},
      {"NaN letter spacing", text_value(12.0F, nan), false},
      {"letter spacing -10000", text_value(12.0F, -10000.0F), true},
      {"letter spacing 10000.5", text_value(12.0F, 10000.5F), false},
      {"family of 256 characters", text_value(12.0F, 0.0F, std::string(256, 'f')), true},
      {"family of 257 characters", text_value(12.0F, 0.0F, std::string(257, 'f')), false},
      {"empty family", text_value(12.0F, 0.0F, ""), true},
      {"empty effects", effect_value({}), true},
      {"16 effects", effect_value(std::vector<Effect>(16, drop_shadow(4.0F, 0.0F))), true},
      {"17 effects", effect_value(std::vector<Effect>(17, drop_shadow(4.0F, 0.0F))), false},
      {"shadow spread -5", effect_value({drop_shadow(256.0F, -5.0F)}), true},
      {"blur radius 256", effect_value({Effect{Effect::LayerBlur{256.0F, true}}}), true},
      {"blur radius 256.5", effect_value({Effect{Effect::BackgroundBlur{256.5F, false}}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.is_valid(), c.valid);
  }
}

TEST(StyleValue, ValueKindNamesTheHeldKind) {
  EXPECT_EQ(color_value({}).value_kind(), StyleKind::Color);
  EXPECT_EQ(text_value(12.0F, 0.0F).value_kind(), StyleKind::Text);
  EXPECT_EQ(effect_value({}).value_kind(), StyleKind::Effect);
  EXPECT_EQ(style_value_kind(StyleKind::StrokeColor), StyleKind::Color);
  EXPECT_EQ(style_value_kind(StyleKind::TextColor), StyleKind::Color);
  EXPECT_EQ(style_value_kind(StyleKind::Text), StyleKind::Text);
}

TEST(StyleValue, EqualityComparesFloatsAsNumbers) {
  // 0.0 and -0.0 have different bits but are equal as numbers, so the two values must be equal.
  EXPECT_EQ(color_value({solid({0.0F, 0, 0, 1})}), color_value({solid({-0.0F, 0, 0, 1})}));
  const StyleValue with_nan = text_value(12.0F, nan);
  // The same object stands on both sides, so a comparison that took a shortcut on equal addresses
  // would fail here.
  EXPECT_NE(with_nan, with_nan);
  // Both lists are empty; the kind alone makes them differ.
  EXPECT_NE(color_value({}), effect_value({}));
  // Families compare by their bytes: no case folding, no normalisation.
  EXPECT_NE(text_value(12.0F, 0.0F, "Inter"), text_value(12.0F, 0.0F, "inter"));
  // Both render as the same word, but one uses the single code point U+00E9 and the other an "e"
  // followed by the combining accent U+0301.
  EXPECT_NE(text_value(12.0F, 0.0F, "Caf\u00e9"), text_value(12.0F, 0.0F, "Cafe\u0301"));
}

// ---------------------------------------------------------------------------

TEST(StyleValueWire, ColourOfEnabledSolidsIsStoredAsColoursOnly) {
  const StyleValueWire wire = StyleValueWire::from(color_value({solid(red), solid(blue)}));
  const auto* color = std::get_if<StyleValueWire::Color>(&wire.kind);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->colors, (std::vector<Rgba>{red, blue}));
  // The short form is used alone; whole paints are not stored beside it.
  EXPECT_EQ(color->paints, std::nullopt);

  const StyleValueWire empty = StyleValueWire::from(color_value({}));
  // An empty list counts as all enabled solids, so the colours are present but empty, not absent.
  EXPECT_EQ(std::get<StyleValueWire::Color>(empty.kind).colors, std::vector<Rgba>{});
  EXPECT_EQ(std::get<StyleValueWire::Color>(empty.kind).paints, std::nullopt);
}

TEST(StyleValueWire, AnyOtherColourIsStoredAsWholePaints) {
  // A bare colour can hold neither a disabled flag nor a gradient, so one such paint sends the
  // whole list, the plain red included, to the long form.
  const std::vector<std::vector<Paint>> lists = {
      {solid(red), solid(blue, false)},
      {solid(red), gradient_paint()},
  };
  for (const auto& paints : lists) {
    SCOPED_TRACE(paints.size());
    const StyleValueWire wire = StyleValueWire::from(color_value(paints));
    const auto& color = std::get<StyleValueWire::Color>(wire.kind);
    EXPECT_EQ(color.colors, std::nullopt);
    EXPECT_EQ(color.paints, paints);
    EXPECT_EQ(StyleValue::from(wire), color_value(paints));
  }
}

TEST(StyleValueWire, ReadingBackPrefersPaintsThenColours) {
  struct Case {
    std::string_view name;
    StyleValueWire::Color wire;
    std::vector<Paint> expected;
  };
  // Colours turn into enabled solids. When both fields are present the paints win and the colours
  // are ignored, and when both are absent the result is an empty colour value, not an error.
  const std::vector<Case> cases = {
      {"colours", {std::vector<Rgba>{red, blue}, std::nullopt}, {solid(red), solid(blue)}},
      {"paints over colours",
       {std::vector<Rgba>{red}, std::vector<Paint>{gradient_paint()}},
       {gradient_paint()}},
      {"neither", {std::nullopt, std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StyleValue::from(StyleValueWire{c.wire}), color_value(c.expected));
  }
}

TEST(StyleValueWire, TextAndEffectCarryOverUnchanged) {
  for (const StyleValue& value :
       {text_value(14.0F, -1.0F), effect_value({drop_shadow(2.0F, 1.0F)})}) {
    SCOPED_TRACE(static_cast<int>(value.value_kind()));
    EXPECT_EQ(StyleValue::from(StyleValueWire::from(value)), value);
  }
}

// ---------------------------------------------------------------------------

TEST(Styles, InsertReplacesAndRemoveHandsBack) {
  Styles styles;
  // The higher id goes in first, so the order check below can tell sorting by id from insertion
  // order.
  EXPECT_EQ(styles.insert({id_high, "Brand", color_value({solid(red)})}), std::nullopt);
  EXPECT_EQ(styles.insert({id_low, "Body", text_value(14.0F, 0.0F)}), std::nullopt);

  // Inserting under a known id replaces name and value together and hands back the style that was
  // there.
  const auto replaced = styles.insert({id_high, "Brand 2", color_value({solid(blue)})});
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->name, "Brand");
  EXPECT_EQ(styles.find(id_high)->name, "Brand 2");

  std::vector<StyleId> order;
  for (const auto& [id, style] : styles) order.push_back(id);
  EXPECT_EQ(order, (std::vector<StyleId>{id_low, id_high}));

  const auto removed = styles.remove(id_low);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->name, "Body");
  // Removing the same id again is no error; it just returns nothing.
  EXPECT_EQ(styles.remove(id_low), std::nullopt);
  EXPECT_EQ(styles.find(id_low), nullptr);
  EXPECT_EQ(styles.size(), 1U);
}

TEST(Styles, DigestIsZeroOnlyForTheEmptyTableAndIgnoresInsertionOrder) {
  const Style brand{id_high, "Brand", color_value({solid(red), gradient_paint()})};
  const Style body{id_low, "Body", text_value(14.0F, 0.0F)};

  Styles empty;
  EXPECT_EQ(empty.digest(), 0U);

  Styles forward;
  forward.insert(brand);
  // The lowest bit is set for any table with entries, which keeps its digest from ever being zero,
  // the value of the empty table.
  EXPECT_EQ(forward.digest() & 1U, 1U);
  forward.insert(body);

  Styles backward;
  backward.insert(body);
  backward.insert(brand);
  EXPECT_EQ(forward.digest(), backward.digest());
  EXPECT_EQ(forward.digest() & 1U, 1U);
  EXPECT_EQ(forward, backward) << "tables compare in key order";

  Styles renamed = forward;
  // Only the name differs, by one character.
  renamed.insert({id_high, "Brand!", brand.value});
  EXPECT_NE(renamed.digest(), forward.digest());

  Styles revalued = forward;
  // Only the enabled flag of the first paint differs.
  revalued.insert({id_high, "Brand", color_value({solid(red, false), gradient_paint()})});
  EXPECT_NE(revalued.digest(), forward.digest());

  // The digest follows from the present contents and not from the history, so removing every style
  // brings it back to zero.
  Styles emptied = forward;
  emptied.remove(id_low);
  emptied.remove(id_high);
  EXPECT_EQ(emptied.digest(), 0U);
}

// The digest's byte stream spelt out by hand, for one style of each value
// kind, so the encoding itself is pinned.
class StreamBuilder {
 public:
  StreamBuilder& u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  StreamBuilder& u64(std::uint64_t v) {
    // Low byte first on every platform: 5 becomes 05 followed by seven zero bytes.
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  StreamBuilder& f32(float v) {
    std::uint32_t bits = 0;
    // Copies the bit pattern without converting the number; 1.0F is 0x3F800000 and goes in as 00
    // 00 80 3F.
    std::memcpy(&bits, &v, 4);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  // Adds no length or end mark, so the stream below puts 0xFF after each text itself.
  StreamBuilder& text(std::string_view t) {
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    return *this;
  }
  StreamBuilder& id(const StyleId& style) {
    const auto& b = style.bytes();
    // Back to front, so the last byte of the id comes first.
    bytes_.insert(bytes_.end(), b.rbegin(), b.rend());
    return *this;
  }
  // Forcing the lowest bit makes hashes that differ only there equal: 6 and 7 both give 7.
  std::uint64_t digest() const { return base::siphash13(0, 0, bytes_) | 1U; }

 private:
  std::vector<std::uint8_t> bytes_;
};

TEST(Styles, DigestHashesTheDocumentedByteStream) {
  // The bytes all differ, from 0 up to 31 * 7 = 217, which still fits in a byte, so a reversed or
  // shortened id would change the hash.
  AssetId::Bytes asset_bytes{};
  for (std::size_t i = 0; i < asset_bytes.size(); ++i)
    asset_bytes[i] = static_cast<std::uint8_t>(i * 7);
  const AssetId asset = AssetId::from_bytes(asset_bytes);

  Gradient gradient;
  gradient.kind = GradientKind::Radial;
  gradient.center = {0.5F, 0.25F};
  gradient.size = {1.0F, 2.0F};
  gradient.rotation = 45.0F;
  gradient.stops = {{red, 0.0F}, {blue, 1.0F}};
  // A grid of 2 by 2 needs the four points added below.
  Paint::MeshGradient mesh{2, 2, {}, false};
  for (int i = 0; i < 4; ++i)
    mesh.points.push_back({{0.5F * static_cast<float>(i % 2), 0.5F}, blue});

  const Style colors{id_low, "Fill",
                     color_value({solid(red), Paint{Paint::Gradient{gradient, true}}, Paint{mesh},
                                  Paint{Paint::Image{asset, ImageFit::Fit, 0.75F, true}},
                                  Paint{Paint::Image{std::nullopt, ImageFit::Fill, 1.0F, false}}})};
  TextStyle text;
  text.family = "Inter";
  text.size = 16.0F;
  text.weight = FontWeight::SemiBold;
  text.style = FontStyle::Italic;
  text.color = blue;
  text.letter_spacing = -0.5F;
  // Ends in 10, so it sorts between the other two ids.
  const StyleId id_mid = style_id("0190a3c4-0000-7000-8000-000000000010");
  const Style texts{id_mid, "Heading", StyleValue{StyleValue::Text{text}}};
  const Style effects{
      id_high, "Depth",
      effect_value({Effect{Effect::InnerShadow{{1.0F, 2.0F}, 3.0F, -4.0F, red, false}},
                    Effect{Effect::BackgroundBlur{8.0F, true}}})};

  // The expected stream runs in id order: low, mid, high. The table is filled in another order
  // further down.
  StreamBuilder s;
  // Each style opens with its id, its name, 0xFF and the number of its value kind, here 0 for
  // colour. The paint count, 5, follows.
  s.id(id_low).text("Fill").u8(0xFF).u64(0).u64(5);
  // Each paint opens with the number of its variant, 0 for a solid, and its enabled flag; the four
  // colour channels follow.
  s.u64(0).u8(1).f32(1).f32(0).f32(0).f32(1);
  // After the flag come the gradient's kind, centre, size, rotation and number of stops.
  s.u64(1).u8(1).u64(1).f32(0.5F).f32(0.25F).f32(1).f32(2).f32(45).u64(2);
  // A stop is its colour followed by its position.
  s.f32(1).f32(0).f32(0).f32(1).f32(0);
  s.f32(0).f32(0).f32(1).f32(0.5F).f32(1);
  // No point count is written for a mesh; its two dimensions, 2 and 2, come just before the
  // points.
  s.u64(2).u8(0).u8(2).u8(2);
  for (int i = 0; i < 4; ++i)
    s.f32(0.5F * static_cast<float>(i % 2)).f32(0.5F).f32(0).f32(0).f32(1).f32(0.5F);
  // The 1 after 0.75 says that an asset is present; its length, 32, and its bytes follow, and the
  // fit closes the paint.
  s.u64(3).u8(1).f32(0.75F).u64(1).u64(32);
  for (std::uint8_t b : asset_bytes) s.u8(b);
  s.u64(2);
  // Without an asset a single 0 takes the place of flag, length and bytes.
  s.u64(3).u8(0).f32(1).u64(0).u64(1);

  // The next style follows directly, with no separator or style count.
  s.id(id_mid).text("Heading").u8(0xFF).u64(1);
  // 5 is the semi-bold weight and 1 the italic style; the colour and the letter spacing come last.
  s.text("Inter").u8(0xFF).f32(16).u64(5).u64(1).f32(0).f32(0).f32(1).f32(0.5F).f32(-0.5F);

  s.id(id_high).text("Depth").u8(0xFF).u64(2);
  // In effects the enabled flag stands at the end, not after the variant number as in paints.
  s.u64(1).f32(1).f32(2).f32(3).f32(-4).f32(1).f32(0).f32(0).f32(1).u8(0);
  s.u64(3).f32(8).u8(1);

  Styles styles;
  styles.insert(effects);
  styles.insert(colors);
  styles.insert(texts);
  EXPECT_EQ(styles.digest(), s.digest());
}

// ---------------------------------------------------------------------------

TEST(StyleRefs, SetGetAndClearOneReferencePerSlotInSlotOrder) {
  StyleRefs refs;
  EXPECT_EQ(refs.set(StyleKind::TextColor, id_low), std::nullopt);
  EXPECT_EQ(refs.set(StyleKind::Color, id_high), std::nullopt);
  // Setting a filled slot replaces its reference and returns the old one.
  EXPECT_EQ(refs.set(StyleKind::TextColor, id_high), id_low);
  EXPECT_EQ(refs.get(StyleKind::TextColor), id_high);
  EXPECT_EQ(refs.get(StyleKind::Effect), std::nullopt);

  std::vector<StyleKind> order;
  for (const auto& [kind, id] : refs) order.push_back(kind);
  // `TextColor` was set first, yet `Color` leads, since the order is that of the slots.
  EXPECT_EQ(order, (std::vector<StyleKind>{StyleKind::Color, StyleKind::TextColor}));

  EXPECT_EQ(refs.clear(StyleKind::Color), id_high);
  EXPECT_EQ(refs.clear(StyleKind::Color), std::nullopt);
  // Clearing an empty slot changed nothing; the `TextColor` reference is still there.
  EXPECT_EQ(refs.size(), 1U);
}

}  // namespace
}  // namespace florn::domain
