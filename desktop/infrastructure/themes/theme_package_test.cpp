/*
 * Checks theme packages from both sides: what `decode_package` accepts and refuses, and the exact
 * text `encode_package` writes. The decode tests build their input from small text helpers that
 * paste raw JSON into a valid frame, so a case can damage one part and leave the rest sound. The
 * encode tests build themes in memory, compare one of them with a complete expected text and read
 * the output back to show that nothing was lost. Refusals are compared by message, because the
 * wording is part of what callers see.
 */
#include "infrastructure/themes/theme_package.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::infrastructure::themes {
namespace FLORN_UNIT {

using domain::Rgba;
using domain::StyleValue;

// Compared in full, so a change to the wording of the invalid-theme error has to be repeated here.
constexpr std::string_view kInvalid = "invalid theme: check version, names, unique style names, kinds, values and limits";

// A package around `styles`, the JSON text of the style entries.
std::string package(std::string_view styles, std::string_view name = "T", std::string_view version = "1") {
  // `version` and `styles` go in without quotes, which lets a caller try "1.0" or "-1" as a
  // version and pass no style, one, or several joined by commas. `name` is put between quotes
  // without escaping.
  return fmt::format(R"({{"version": {}, "name": "{}", "styles": [{}]}})", version, name, styles);
}

constexpr std::string_view kRed = R"({"red": 1, "green": 0, "blue": 0, "alpha": 1})";

// A small valid style entry. Two calls with the same name give the duplicate that one of the
// refusal cases needs.
std::string colour_style(std::string_view name = "a") {
  return fmt::format(R"({{"name": "{}", "value": {{"kind": "color", "colors": [{}]}}}})", name, kRed);
}

// `ASSERT_FALSE` leaves this helper but not the calling test, and it keeps `error()` from being
// called on a theme that was accepted. GoogleTest allows such a check only in a function that
// returns void.
void expect_invalid(std::string_view text) {
  const auto theme = decode_package(text);
  ASSERT_FALSE(theme) << text;
  EXPECT_EQ(theme.error().message(), kInvalid) << text;
}

TEST(DecodePackage, ReadsAPackageInObjectOrArrayForm) {
  const auto theme = decode_package(package(colour_style()));
  ASSERT_TRUE(theme) << theme.error().message();
  EXPECT_EQ(theme->name, "T");
  EXPECT_EQ(theme->version, 1U);
  ASSERT_EQ(theme->styles.size(), 1U);
  // An entry of "colors" becomes a solid paint that is switched on.
  EXPECT_EQ(theme->styles[0].value, StyleValue{StyleValue::Color{domain::Paint::one(Rgba{1, 0, 0, 1})}});
  // The array form is positional: version, name and styles, then name and value for each style,
  // then kind and colours for the value. Both forms must give equal themes.
  const auto from_array = decode_package(fmt::format(R"([1, "T", [["a", ["color", [{}]]]]])", kRed));
  ASSERT_TRUE(from_array) << from_array.error().message();
  EXPECT_EQ(*from_array, *theme);
  // Members in any order; unknown members inside a style value or a text
  // style are ignored.
  const auto text = decode_package(package(
      R"({"value": {"note": 1, "text": {"size": 12, "x": 0, "color": [0, 0, 0, 1], "family": "F"}, "kind": "text"}, "name": "t"})"));
  ASSERT_TRUE(text) << text.error().message();
}

TEST(DecodePackage, RefusesMalformedPackagesWithOneMessage) {
  // The cases cover texts that are no package, wrong item counts, trailing text, bad versions, and
  // members that are missing, repeated or unknown. Unknown members are refused beside "styles" and
  // beside a style's "value", although the test above has them ignored inside the value.
  // 4294967296 is one more than 32 unsigned bits can hold. Version 2, two styles of one name, an
  // empty style list and a name of spaces are well-formed JSON and are refused all the same.
  for (const std::string& text : {
           std::string(""),
           std::string("  \n"),
           std::string("\"theme\""),
           std::string("7"),
           fmt::format(R"([1, "T"])"),
           fmt::format(R"([1, "T", [{}], 4])", colour_style()),
           package(colour_style()) + " x",
           package(colour_style(), "T", "1.0"),
           package(colour_style(), "T", "-1"),
           package(colour_style(), "T", "2"),
           package(colour_style(), "T", "4294967296"),
           fmt::format(R"({{"version": 1, "name": "T", "styles": [{}], "comment": "hi"}})", colour_style()),
           fmt::format(R"({{"version": 1, "version": 1, "name": "T", "styles": [{}]}})", colour_style()),
           fmt::format(R"({{"version": 1, "styles": [{}]}})", colour_style()),
           package(R"({"name": "a", "value": {"kind": "color"}, "extra": 1})"),
           package(R"({"name": "a"})"),
           package(R"({"name": "a", "name": "b", "value": {"kind": "color"}})"),
           package(R"({"name": "a", "value": {"kind": "gradient"}})"),
           package(R"({"name": "a", "value": {"colors": []}})"),
           package(R"({"name": "a", "value": {"kind": "color", "kind": "color"}})"),
           package(R"({"name": "a", "value": {"kind": "text"}})"),
           package(R"({"name": "a", "value": {"kind": "effect"}})"),
           package(R"({"name": "a", "value": {"kind": "color", "colors": [], "colors": []}})"),
           package(R"({"name": "a", "value": {"kind": "text", "text": {"family": "F", "size": 1, "weight": "heavy", "color": [0, 0, 0, 1]}}})"),
           package(colour_style() + "," + colour_style()),
           package(""),
           package(colour_style(), "   "),
       }) {
    SCOPED_TRACE(text);
    expect_invalid(text);
  }
}

TEST(DecodePackage, ImagePaintIsNamedEvenBeforeTheVersionRule) {
  // Two faults at once: version 2 and an image paint. The image has to win, since its message
  // tells the user which style to change. The sound style "ok" comes first to show that the
  // message names the offending style and not simply the first one.
  const std::string text = package(
      R"({"name": "ok", "value": {"kind": "color"}}, {"name": "pic", "value": {"kind": "color", "paints": [{"type": "image", "fit": "fill"}]}})",
      "T", "2");
  const auto theme = decode_package(text);
  ASSERT_FALSE(theme);
  EXPECT_EQ(theme.error().message(),
            "theme style \"pic\" needs an image asset; portable themes cannot carry raster assets");
}

TEST(DecodePackage, SizeLimitIsCheckedBeforeReading) {
  std::string text = package(colour_style());
  // JSON allows spaces after the value, so padding changes the length and nothing else. The text
  // passes at exactly 262144 bytes and is refused with one more space.
  text.append(kMaxPackageBytes - text.size(), ' ');
  ASSERT_EQ(text.size(), 262144U);
  EXPECT_TRUE(decode_package(text));
  text.push_back(' ');
  expect_invalid(text);
  // Refused unread: even a damaged text of that length gets the same answer.
  expect_invalid(std::string(kMaxPackageBytes + 1, '{'));
}

TEST(DecodePackage, DeepNestingIsRefused) {
  // 200 levels are well past `kPackageDepth`, which is 128. In the first case they sit in the
  // unknown member "x", whose value is otherwise ignored, so the depth limit must also hold for
  // values that are skipped.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  expect_invalid(package(fmt::format(R"({{"name": "a", "value": {{"kind": "color", "x": {}}}}})", deep)));
  expect_invalid(deep);
}

TEST(DecodePackage, NameAndStyleCountLimits) {
  // 256 characters is the longest name accepted; the next line shows 257 refused.
  EXPECT_TRUE(decode_package(package(colour_style(), std::string(256, 'n'))));
  expect_invalid(package(colour_style(), std::string(257, 'n')));
  // Characters, not bytes.
  std::string wide;
  // Each round adds one character of two bytes, so the name ends up with 512 bytes but 256
  // characters and must still pass.
  for (int i = 0; i < 256; ++i) wide += "\xc3\xa9";
  EXPECT_TRUE(decode_package(package(colour_style(), wide)));
  // A name of spaces alone is refused, but a leading space in a real name is kept as it stands and
  // not trimmed.
  const auto spaced = decode_package(package(colour_style(), " lead"));
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->name, " lead");
  // Style names are compared with case, so "a" and "A" are two different names.
  EXPECT_TRUE(decode_package(package(colour_style("a") + "," + colour_style("A"))));
  std::string many;
  // The names s0 to s512 are all different and the text stays far below the size limit, so the
  // refusal can only come from the number of styles. The comma goes before each entry except the
  // first.
  for (int i = 0; i < 513; ++i) many += (i ? "," : "") + colour_style(fmt::format("s{}", i));
  expect_invalid(package(many));
  expect_invalid(package(""));
}

TEST(DecodePackage, ColourValueTakesPaintsOverColors) {
  // The first case gives both lists: the result is the disabled green paint, and the blue colour
  // is dropped without an error. With "colors" alone, each colour becomes one enabled solid paint
  // in the same order. A list that is absent and one that is null mean the same, so both end in an
  // empty style. In array form the items are kind, colours and paints, with null standing in for
  // the colours.
  const struct {
    std::string_view value;
    std::vector<domain::Paint> paints;
  } cases[] = {
      {R"({"kind": "color", "colors": [[0, 0, 1, 1]], "paints": [{"type": "solid", "color": [0, 1, 0, 1], "enabled": false}]})",
       {domain::Paint{domain::Paint::Solid{Rgba{0, 1, 0, 1}, false}}}},
      {R"({"kind": "color", "colors": [[0, 0, 1, 1], [1, 1, 1, 1]]})",
       {domain::Paint{domain::Paint::Solid{Rgba{0, 0, 1, 1}}}, domain::Paint{domain::Paint::Solid{Rgba{1, 1, 1, 1}}}}},
      {R"({"kind": "color"})", {}},
      {R"({"kind": "color", "colors": null, "paints": null})", {}},
      {R"(["color", null, [{"type": "solid", "color": [0, 1, 0, 1]}]])",
       {domain::Paint{domain::Paint::Solid{Rgba{0, 1, 0, 1}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto theme = decode_package(package(fmt::format(R"({{"name": "a", "value": {}}})", c.value)));
    ASSERT_TRUE(theme) << theme.error().message();
    EXPECT_EQ(std::get<StyleValue::Color>(theme->styles[0].value.kind).paints, c.paints);
  }
}

// The styles are picked for the choices the writer makes. "solids" can use the short "colors"
// form, "off" needs "paints" because its paint is disabled, "none" has an empty list, "text" keeps
// the default weight and style, and "blur" states its "enabled" although it is true. The order
// matters to a later test, which replaces the style at index 1 and expects the name "off" in the
// error.
domain::Theme sample_theme() {
  domain::TextStyle text;
  text.family = "Inter";
  text.size = 12.0F;
  text.color = Rgba{0.1F, 0.2F, 0.3F, 1.0F};
  // Negative zero compares equal to zero, so the spacing is left out of the text. It reads back as
  // plain zero, and the two themes still compare equal.
  text.letter_spacing = -0.0F;
  domain::Effect::LayerBlur blur;
  blur.radius = 4.0F;
  return domain::Theme{
      "T",
      1,
      {
          {"solids", StyleValue{StyleValue::Color{{domain::Paint{domain::Paint::Solid{Rgba{1, 0, 0, 1}}},
                                                   domain::Paint{domain::Paint::Solid{Rgba{0.1F, 0.2F, 0.3F, 0.5F}}}}}}},
          {"off", StyleValue{StyleValue::Color{{domain::Paint{domain::Paint::Solid{Rgba{0, 0, 1, 1}, false}}}}}},
          {"none", StyleValue{StyleValue::Color{}}},
          {"text", StyleValue{StyleValue::Text{text}}},
          {"blur", StyleValue{StyleValue::Effect{{domain::Effect{blur}}}}},
      }};
}

TEST(EncodePackage, WritesDeclaredOrderWithoutDefaults) {
  const auto text = encode_package(sample_theme());
  ASSERT_TRUE(text) << text.error().message();
  // Compares the complete text, which fixes member order, indentation, the ".0" on whole floats,
  // the short form of values such as 0.1F, and the end without a newline.
  EXPECT_EQ(*text, R"({
  "version": 1,
  "name": "T",
  "styles": [
    {
      "name": "solids",
      "value": {
        "kind": "color",
        "colors": [
          {
            "red": 1.0,
            "green": 0.0,
            "blue": 0.0,
            "alpha": 1.0
          },
          {
            "red": 0.1,
            "green": 0.2,
            "blue": 0.3,
            "alpha": 0.5
          }
        ]
      }
    },
    {
      "name": "off",
      "value": {
        "kind": "color",
        "paints": [
          {
            "type": "solid",
            "color": {
              "red": 0.0,
              "green": 0.0,
              "blue": 1.0,
              "alpha": 1.0
            },
            "enabled": false
          }
        ]
      }
    },
    {
      "name": "none",
      "value": {
        "kind": "color",
        "colors": []
      }
    },
    {
      "name": "text",
      "value": {
        "kind": "text",
        "text": {
          "family": "Inter",
          "size": 12.0,
          "color": {
            "red": 0.1,
            "green": 0.2,
            "blue": 0.3,
            "alpha": 1.0
          }
        }
      }
    },
    {
      "name": "blur",
      "value": {
        "kind": "effect",
        "effects": [
          {
            "type": "layerBlur",
            "radius": 4.0,
            "enabled": true
          }
        ]
      }
    }
  ]
})");
  const auto back = decode_package(*text);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, sample_theme());
}

// Complements the sample theme: here weight, style and letter spacing differ from their defaults
// and must appear, and the paint and effect kinds are those the sample leaves out, apart from
// images, which a package cannot carry.
TEST(EncodePackage, RoundTripsEveryRecordKind) {
  domain::TextStyle text;
  text.family = "Mono";
  text.size = 11.5F;
  text.weight = domain::FontWeight::SemiBold;
  text.style = domain::FontStyle::Italic;
  text.color = Rgba{1, 1, 1, 1};
  text.letter_spacing = 0.25F;
  domain::Gradient gradient;
  gradient.kind = domain::GradientKind::Radial;
  gradient.center = {0.5F, 0.5F};
  gradient.size = {1.0F, 1.0F};
  gradient.rotation = 45.0F;
  gradient.stops = {{Rgba{0, 0, 0, 1}, 0.0F}, {Rgba{1, 1, 1, 1}, 1.0F}};
  domain::Paint::MeshGradient mesh;
  mesh.columns = 2;
  mesh.rows = 2;
  // Takes the branch that writes "enabled" for a paint; the gradient beside it stays on and omits
  // the member.
  mesh.enabled = false;
  // Validation wants the number of points to match the grid, here 2 by 2, so four are needed.
  // Their y values are 0, 0.25, 0.5 and 0.75, which a float holds exactly.
  for (int i = 0; i < 4; ++i) mesh.points.push_back({{0.5F, 0.25F * static_cast<float>(i)}, Rgba{0, 0, 0, 1}});
  domain::Effect::DropShadow drop;
  drop.offset = {1.0F, -2.0F};
  drop.blur = 3.0F;
  drop.color = Rgba{0, 0, 0, 0.25F};
  domain::Effect::InnerShadow inner;
  inner.spread = 2.0F;
  // Unlike the other effects in these themes this one is off, so the round trip also covers a
  // false "enabled" on an effect.
  inner.enabled = false;
  domain::Effect::BackgroundBlur background;
  background.radius = 8.0F;
  const domain::Theme theme{
      "All",
      1,
      {
          {"text", StyleValue{StyleValue::Text{text}}},
          {"paints", StyleValue{StyleValue::Color{{domain::Paint{domain::Paint::Gradient{gradient}},
                                                   domain::Paint{mesh}}}}},
          {"effects", StyleValue{StyleValue::Effect{{domain::Effect{drop}, domain::Effect{inner},
                                                     domain::Effect{background}}}}},
      }};
  const auto text_form = encode_package(theme);
  ASSERT_TRUE(text_form) << text_form.error().message();
  // Checked in the text as well, since the round trip alone would still pass if writer and reader
  // agreed on a different spelling.
  EXPECT_NE(text_form->find(R"("weight": "semiBold")"), std::string::npos);
  EXPECT_NE(text_form->find(R"("style": "italic")"), std::string::npos);
  EXPECT_FALSE(text_form->ends_with('\n'));
  const auto back = decode_package(*text_form);
  ASSERT_TRUE(back) << back.error().message();
  EXPECT_EQ(*back, theme);
}

TEST(EncodePackage, RefusesWhatValidationRefuses) {
  // A theme without styles is refused when written just as it is when read, and with the same
  // message.
  domain::Theme empty{"T", 1, {}};
  EXPECT_EQ(encode_package(empty).error().message(), kInvalid);
  domain::Theme image = sample_theme();
  // Only the value is replaced. The style keeps its name "off", which is why the expected message
  // quotes that name.
  image.styles[1].value = StyleValue{StyleValue::Color{{domain::Paint{domain::Paint::Image{}}}}};
  EXPECT_EQ(encode_package(image).error().message(),
            "theme style \"off\" needs an image asset; portable themes cannot carry raster assets");
}

}  // namespace
}  // namespace florn::infrastructure::themes
