// The paint and effect records of theme packages, read through the package
// reader itself, so that any difference from the document's readers shows
// here.

#include <string>

#include <gtest/gtest.h>

#include "infrastructure/themes/theme_package.hpp"

namespace florn::infrastructure::themes {
namespace FLORN_UNIT {

using domain::Paint;
using domain::Rgba;
using domain::StyleValue;

constexpr std::string_view kBlack = R"({"red": 0, "green": 0, "blue": 0, "alpha": 1})";

// Wraps `value` in a package whose version, name and single style are valid, so the outcome hangs
// on the value alone. The doubled braces are literal braces to `fmt::format`.
base::Result<domain::Theme, domain::DocumentError> with_value(std::string_view value) {
  return decode_package(fmt::format(R"({{"version": 1, "name": "T", "styles": [{{"name": "s", "value": {}}}]}})",
                                    value));
}

// `records` goes in as raw JSON, so a caller can pass an object, an array or a damaged record.
std::string paints(std::string_view records) { return fmt::format(R"({{"kind": "color", "paints": [{}]}})", records); }
std::string effects(std::string_view records) {
  return fmt::format(R"({{"kind": "effect", "effects": [{}]}})", records);
}

// Reads the package up to the theme check: an image paint passes the
// readers and is then refused by name.
bool reads(std::string_view value) {
  // `decode_package` validates after the reader has finished, so `ThemeNeedsRaster` proves that
  // the record itself was read.
  const auto theme = with_value(value);
  return theme || theme.error().is<domain::DocumentError::ThemeNeedsRaster>();
}

// Pins the reader's rules for records. A kind may be given by its exact name or by an index such
// as 0, but not as 4, -1 or 0.0. Members may come in any order; a repeated known member is
// refused, while a repeated unknown one is ignored. In array form the count must fit: a solid
// paint takes kind, colour and enabled, and a fourth item is refused. Paints may leave "enabled"
// out, effects may not, in object or array form.
TEST(PackageRecords, RefusalsAndAcceptancesOfTheReaders) {
  const std::string black(kBlack);
  const struct {
    std::string value;
    bool accepted;
  } cases[] = {
      {paints(R"({"type": "solid", "color": )" + black + "}"), true},
      {paints(R"({"color": )" + black + R"(, "type": "solid"})"), true},
      {paints(R"({"color": )" + black + "}"), false},
      {paints(R"({"type": "solid", "type": "solid", "color": )" + black + "}"), false},
      {paints(R"({"type": "SOLID", "color": )" + black + "}"), false},
      {paints(R"({"type": 0, "color": )" + black + "}"), true},
      {paints(R"({"type": 4, "color": )" + black + "}"), false},
      {paints(R"({"type": -1, "color": )" + black + "}"), false},
      {paints(R"({"type": 0.0, "color": )" + black + "}"), false},
      {paints(R"({"type": "solid", "color": )" + black + R"(, "note": 1, "note": 2})"), true},
      {paints(R"({"type": "solid", "color": )" + black + R"(, "enabled": 1})"), false},
      {paints(R"(["solid", )" + black + ", true]"), true},
      {paints(R"(["solid", )" + black + ", true, 1]"), false},
      {paints("[]"), false},
      {R"({"kind": "color", "paints": {}})", false},
      {R"({"kind": "color", "paints": []})", true},
      {effects(R"({"type": "layerBlur", "radius": 4})"), false},
      {effects(R"({"type": "layerBlur", "radius": 4, "enabled": true})"), true},
      {effects(R"(["layerBlur", 4])"), false},
      {effects(R"(["layerBlur", 4, true])"), true},
      {effects(R"({"type": "dropShadow", "offset": [0, 0], "spread": 0, "enabled": true})"), false},
      {effects(R"({"type": "dropShadow", "offset": [0, 0, 0], "blur": 1, "spread": 0, "color": )" + black +
               R"(, "enabled": true})"),
       false},
      {effects(R"({"type": "dropShadow", "offset": [0], "blur": 1, "spread": 0, "color": )" + black +
               R"(, "enabled": true})"),
       false},
      {effects(R"({"type": 3, "radius": 4, "enabled": true})"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const auto theme = with_value(c.value);
    // The message is fetched only on failure, because `error()` may not be called on a result that
    // holds a value.
    EXPECT_EQ(theme.has_value(), c.accepted) << (theme ? "" : theme.error().message());
  }
}

TEST(PackageRecords, MeshCountsAndGradientKindNames) {
  const auto mesh = [](std::string_view columns) {
    return paints(fmt::format(R"({{"type": "meshGradient", "columns": {}, "rows": 2, "points": []}})", columns));
  };
  // The readers take any byte count; the theme check then refuses a mesh
  // whose points do not match, so only the reader's refusal is compared.
  for (const std::string_view refused : {"256", "-1", "2.0"}) {
    // 256 and -1 lie just outside the range of a byte, 0 to 255, and 2.0 is a float where an
    // integer is wanted.
    SCOPED_TRACE(refused);
    EXPECT_FALSE(reads(mesh(refused)));
  }
  // All members but the kind are fixed and valid, with colour, centre and size in array form, so a
  // refusal can be put down to `kind`.
  const auto gradient = [](std::string_view kind) {
    return paints(fmt::format(
        R"({{"type": "gradient", "gradient": {{"kind": {}, "center": [0.5, 0.5], "size": [1, 1], "rotation": 0, "stops": [{{"color": [0, 0, 0, 1], "position": 0}}]}}}})",
        kind));
  };
  // A kind without data may be a plain name or an object with that name as its one member, holding
  // null or an empty object.
  for (const std::string_view kind : {R"("radial")", R"({"radial": null})", R"({"radial": {}})"}) {
    SCOPED_TRACE(kind);
    const auto theme = with_value(gradient(kind));
    ASSERT_TRUE(theme) << theme.error().message();
    // `std::get` throws if the style is not a colour and `at` throws if there is no paint, so a
    // wrong result fails the test instead of reading past the end.
    const auto& paint = std::get<StyleValue::Color>(theme->styles[0].value.kind).paints.at(0);
    EXPECT_EQ(std::get<Paint::Gradient>(paint.kind).gradient.kind, domain::GradientKind::Radial);
  }
  // Refused in turn: data where the kind carries none, an object that names no kind, and a name in
  // the wrong case.
  for (const std::string_view kind : {R"({"radial": 1})", R"({})", R"("Radial")"}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(with_value(gradient(kind)));
  }
}

TEST(PackageRecords, DefaultsOfOptionalMembers) {
  const auto theme = with_value(paints(R"({"type": "solid", "color": [0, 0, 0, 1]})"));
  ASSERT_TRUE(theme);
  // The `true` is the enabled flag, which the text above leaves out: a paint counts as on unless
  // it says otherwise.
  const std::vector<Paint> enabled_black = {Paint{Paint::Solid{Rgba{0, 0, 0, 1}, true}}};
  EXPECT_EQ(std::get<StyleValue::Color>(theme->styles[0].value.kind).paints, enabled_black);
  // An image paint is read ("fit" by position, asset and opacity left out)
  // and only then refused as needing an asset.
  for (const std::string_view image : {R"(["image", null, "fill"])", R"({"type": "image", "fit": "fit", "opacity": 1})"}) {
    SCOPED_TRACE(image);
    const auto refused = with_value(paints(image));
    ASSERT_FALSE(refused);
    // The error's type matters here. A fault in the reader would give the invalid-theme error, so
    // this one shows that the record was read and the theme check refused it.
    EXPECT_TRUE(refused.error().is<domain::DocumentError::ThemeNeedsRaster>());
  }
  // The prefix is right but just 63 characters follow it. An asset the reader accepted would end
  // in `ThemeNeedsRaster`, for which `reads` returns true, so false means that the reader refused
  // the text.
  const std::string short_asset = "b3-" + std::string(63, 'a');
  EXPECT_FALSE(reads(paints(fmt::format(R"({{"type": "image", "fit": "fit", "asset": "{}"}})", short_asset))));
  EXPECT_FALSE(reads(paints(R"({"type": "image", "fit": "fit", "asset": "abc"})")));
}

}  // namespace
}  // namespace florn::infrastructure::themes
