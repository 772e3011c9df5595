/*
 * Drives a colour picker as a user would, by typing into its fields, pressing points on the panel
 * and converting between paint kinds, then checks the commands it answers, the paint it holds and
 * the text it shows. The usual path is to open a picker on a paint, put text into one field with
 * `type_into` and call `commit_hex`, which commits the field that was typed into, not just the hex
 * one. An empty answer to a commit means nothing was written: the text was refused and `error()`
 * names the field, or the value was unchanged. A solid's new colour goes out as "paint color"; a
 * new kind, stop position or geometry goes out as "paint value" with the whole paint. The tests
 * share only constants and helpers, so their order does not matter.
 */
#include "renderer/canvas/widgets/colour/colour_picker.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "renderer/canvas/widgets/colour/testing_picker.hpp"

namespace FLORN_UNIT {

using florn::domain::GradientStop;
using florn::domain::Paint;
using florn::domain::Rgba;
using florn::protocol::Property;
using namespace florn::renderer::widgets::colour;
using namespace florn::renderer::widgets::colour::testing;

constexpr Rgba kRed{1.0F, 0.0F, 0.0F, 1.0F};
// For channels that have been through the sRGB curve, where the last bits of a float may differ.
// Values that must pass through untouched are compared with EXPECT_EQ instead.
constexpr float kTolerance = 1e-6F;

// Needs a picker whose paint is a gradient: std::get throws for another kind, which ends the test
// with an exception rather than a failed expectation.
const florn::domain::Gradient& gradient_of(const ColourPicker& picker) {
  return std::get<Paint::Gradient>(picker.paint().kind).gradient;
}


// Six digits without "#" keep the alpha the paint had, six digits with "#" make it opaque, and
// eight digits set it from the last byte. `parse_hex` returns alpha 1 for both six-digit forms, so
// the picker has to look at the typed text to tell them apart.
TEST(ColourPickerCommit, HexKeepsOrSetsAlphaByHowItWasTyped) {
  struct Case {
    std::string typed;
    float want_alpha;
  };
  const std::vector<Case> cases = {
      {"FF0000", 0.5F},
      {"#FF0000", 1.0F},
      {"FF000080", 128.0F / 255.0F},
      {"#00FF0040", 64.0F / 255.0F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Blue differs from the typed colours, so each case is a real change and answers a command.
    // The starting alpha 0.5 is also distinct from 128/255 (about 0.50196), so keeping the old
    // alpha cannot be mistaken for reading "80".
    ColourPicker picker = open(solid(Rgba{0.0F, 0.0F, 1.0F, 0.5F}));
    type_into(picker, role::hex, c.typed);
    const Commands answer = picker.commit_hex();
    // Fatal on purpose: the lines below read the command at index 0.
    ASSERT_EQ(words(answer), std::vector<std::string>{"paint color"});
    const auto* colour = property<Property::PaintColor>(answer, 0);
    EXPECT_EQ(colour->alpha, c.want_alpha);
    EXPECT_EQ(colour->stack, -1);
    // The alpha lives in three places that must agree after a commit: the command sent out, the
    // picker's own model and the paint it holds.
    EXPECT_EQ(picker.alpha(), c.want_alpha);
    EXPECT_EQ(std::get<Paint::Solid>(picker.paint().kind).color.alpha, c.want_alpha);
    // The field shows the committed value again.
    EXPECT_EQ(picker.session().text(), picker.field_text(role::hex));
  }
}

// Typed digits must reach the document as byte / 255, without a trip through the linear model that
// could shift them. Dark values such as 030303 are included because the sRGB curve treats the
// lowest channels differently from the rest.
TEST(ColourPickerCommit, TypedHexIsWrittenAsItsBytesOver255AndReadsBackAsTyped) {
  // Solid paints and a gradient's selected stop, opened on another colour.
  const std::vector<std::string> typed = {"000000", "FFFFFF", "808080", "3366FF", "FF5533", "121424",
                                          "262626", "FF0000", "00FF00", "0000FF", "030303", "FCFCFC"};
  for (const std::string& hex_digits : typed) {
    SCOPED_TRACE(hex_digits);
    const Rgba want = *parse_hex(hex_digits);
    // 0.5 × 255 is 127.5, which no hex byte produces, so no entry of the list equals the starting
    // colour and each commit must answer a command.
    ColourPicker picker = open(solid(Rgba{0.5F, 0.25F, 0.75F, 1.0F}));
    type_into(picker, role::hex, hex_digits);
    const Commands answer = picker.commit_hex();
    ASSERT_EQ(words(answer), std::vector<std::string>{"paint color"});
    const auto* colour = property<Property::PaintColor>(answer, 0);
    EXPECT_EQ((Rgba{colour->red, colour->green, colour->blue, colour->alpha}), want);
    // Alpha is exactly 1 here, so the field shows six digits and can be compared with the typed
    // text directly.
    EXPECT_EQ(picker.field_text(role::hex), hex_digits);
    // Opened again on what was written, the field shows the same digits.
    EXPECT_EQ(open(picker.paint()).field_text(role::hex), hex_digits);

    // Opening a gradient selects its first stop, so the typed colour goes to that stop and the
    // second one stays red.
    ColourPicker stops = open(gradient({{kRed, 0.0F}, {kRed, 1.0F}}));
    type_into(stops, role::hex, hex_digits);
    // The stop is already red, so typing FF0000 changes nothing and answers no command; the other
    // entries answer one.
    ASSERT_EQ(words(stops.commit_hex()).size(), hex_digits == "FF0000" ? 0U : 1U);
    EXPECT_EQ(gradient_of(stops).stops.front().color, want);
  }
  // 0.2, 0.4, 1.0 is #3366FF in the field and in RGB, not a decoded value.
  ColourPicker picker = open(solid(Rgba{0.2F, 0.4F, 1.0F, 1.0F}));
  // 0.2 × 255 is 51 (hex 33) and 0.4 × 255 is 102 (hex 66). Treating the channels as linear and
  // encoding them first would give brighter digits.
  EXPECT_EQ(picker.field_text(role::hex), "3366FF");
  EXPECT_EQ(colour_field_text(ColourFormat::Rgb, picker.colour()), "51 102 255");
}

// A press on the colour field sets saturation and value in linear light, and the result is encoded
// to sRGB before it is written. The two must not be mixed up: value 0.5 is written as about 0.735,
// not as 0.5.
TEST(ColourPickerCommit, TheFieldWorksInLinearLightAndWritesSrgbChannels) {
  // Half value at no saturation is half the light: sRGB 0.7353569 (BC).
  ColourPicker picker = open(solid(Rgba{1.0F, 1.0F, 1.0F, 1.0F}));
  // x 16 gives saturation 0 and y 184 gives value 0.5. With no saturation the hue drops out, so
  // all three channels are 0.5 in linear light.
  const Commands answer = press(picker, 16.0F, 92.0F + 92.0F);
  // The press opens a gesture before it writes the first colour, which is why the colour is read
  // at index 1 below.
  ASSERT_EQ(words(answer), (std::vector<std::string>{"begingesture", "paint color"}));
  const auto* colour = property<Property::PaintColor>(answer, 1);
  EXPECT_NEAR(colour->red, 0.7353569F, kTolerance) << colour->red;
  EXPECT_NEAR(colour->blue, 0.7353569F, kTolerance) << colour->blue;
  EXPECT_EQ(picker.value(), 0.5F);
  // 0.7353569 × 255 is about 187.5 and rounds to 188, which is BC in hex.
  EXPECT_EQ(picker.field_text(role::hex), "BCBCBC");
  // A stored sRGB grey opens at the value of its light.
  EXPECT_NEAR(open(solid(Rgba{0.7353569F, 0.7353569F, 0.7353569F, 1.0F})).value(), 0.5F, kTolerance);
}

// After a refusal the text stays in the field so that it can be corrected, and the paint is
// untouched. The next good commit clears the error.
TEST(ColourPickerCommit, RefusalKeepsTheTypedTextUntilAGoodCommit) {
  ColourPicker picker = open(solid(kRed));
  // "G" is no hex digit, so the length is right but the parse still fails.
  type_into(picker, role::hex, "GG0000");
  EXPECT_TRUE(picker.commit_hex().empty());
  EXPECT_EQ(picker.error(), "InvalidHex: invalid colour picker value");
  EXPECT_EQ(picker.session().text(), "GG0000");
  EXPECT_EQ(picker.paint(), solid(kRed));

  type_into(picker, role::hex, "00FF00");
  EXPECT_EQ(words(picker.commit_hex()), std::vector<std::string>{"paint color"});
  EXPECT_EQ(picker.error(), std::nullopt);
  // Committing an unchanged value answers nothing.
  EXPECT_TRUE(picker.commit_hex().empty());
}

// One commit function serves all the fields, so the error has to name the field and format that
// refused. The cases cover a wrong count of numbers, values just past a limit, a misplaced space,
// and numbers that are huge, zero, negative or not a number.
TEST(ColourPickerCommit, EachFieldNamesItselfInItsRefusal) {
  struct Case {
    Paint paint;
    ColourFormat format;
    std::string_view field;
    std::string typed;
    std::string want;
  };
  // The same geometry field reads an angle on a linear gradient and a radius on a radial one, so
  // the two paints lead to different error names.
  const Paint two_stops = gradient({{kRed, 0.0F}, {kRed, 1.0F}});
  const Paint radial = gradient({{kRed, 0.0F}, {kRed, 1.0F}}, florn::domain::GradientKind::Radial);
  const std::vector<Case> cases = {
      {solid(kRed), ColourFormat::Rgb, role::hex, "255 0", "InvalidRGB: invalid colour picker value"},
      {solid(kRed), ColourFormat::Hsl, role::hex, "0 100 101", "InvalidHSL: invalid colour picker value"},
      {solid(kRed), ColourFormat::Hex, role::opacity, "101", "InvalidOpacity: invalid colour picker value"},
      {two_stops, ColourFormat::Hex, role::stop, "-1", "InvalidStop: invalid colour picker value"},
      {two_stops, ColourFormat::Hex, role::geometry, "45° ", "InvalidAngle: invalid colour picker value"},
      {two_stops, ColourFormat::Hex, role::geometry, "1e30", "InvalidAngle: invalid colour picker value"},
      {radial, ColourFormat::Hex, role::geometry, "0%", "InvalidRadius: invalid colour picker value"},
      {radial, ColourFormat::Hex, role::geometry, "-5%", "InvalidRadius: invalid colour picker value"},
      {radial, ColourFormat::Hex, role::geometry, "nan", "InvalidRadius: invalid colour picker value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ColourPicker picker = open(c.paint);
    // The picker opens in Hex, so only the other formats have to be chosen through the menu.
    if (c.format != ColourFormat::Hex) {
      const RegionRect format = picker.region_rect(role::format);
      (void)press(picker, format.x + 4.0F, format.y + 4.0F);
      // Read after the press that opens the menu. The rows are 28 high below 4 of padding and
      // follow the enum's values, so RGB (1) is pressed at menu.y + 42 and HSL (2) at menu.y + 70,
      // 10 below the top of each row.
      const RegionRect menu = picker.menu_rect(role::format);
      (void)press(picker, menu.x + 10.0F, menu.y + 4.0F + 28.0F * static_cast<float>(c.format) + 10.0F);
      // Without this check a missed menu row would leave the field in Hex, and the case would test
      // the wrong parser.
      ASSERT_EQ(picker.format(), c.format);
    }
    type_into(picker, c.field, c.typed);
    // Taken after typing and before the commit, so the comparison below shows that the refused
    // commit itself left the paint alone.
    const Paint before = picker.paint();
    EXPECT_TRUE(picker.commit_hex().empty());
    EXPECT_EQ(picker.error(), c.want);
    EXPECT_EQ(picker.paint(), before);
  }
}

// An angle is stored as the typed number minus 90, and is not wrapped: 45 becomes -45 and -30
// becomes -120. A radius is stored as the percentage over 100, so 250 becomes 2.5. The unit sign
// may be left out or doubled, and surrounding spaces are allowed in the forms listed here.
TEST(ColourPickerCommit, GeometryReadsAnglesAndRadii) {
  struct Case {
    florn::domain::GradientKind kind;
    std::string typed;
    float want_rotation;
    float want_size;
  };
  const std::vector<Case> cases = {
      // Angles are typed in the bar's terms: 0° runs left to right, the
      // stored rotation 270 (rotation 0 runs top to bottom).
      {florn::domain::GradientKind::Linear, "45°", -45.0F, 1.0F},
      {florn::domain::GradientKind::Linear, " 45 ", -45.0F, 1.0F},
      {florn::domain::GradientKind::Linear, "-30", -120.0F, 1.0F},
      {florn::domain::GradientKind::Linear, "180°°", 90.0F, 1.0F},
      {florn::domain::GradientKind::Linear, "0", -90.0F, 1.0F},
      {florn::domain::GradientKind::Radial, "50%", 0.0F, 0.5F},
      {florn::domain::GradientKind::Radial, " 250 %% ", 0.0F, 2.5F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ColourPicker picker = open(gradient({{kRed, 0.0F}, {kRed, 1.0F}}, c.kind));
    type_into(picker, role::geometry, c.typed);
    const Commands answer = picker.commit_hex();
    EXPECT_EQ(picker.error(), std::nullopt);
    // Exact comparison works because these results, such as -45, 0.5 and 2.5, have exact float
    // forms.
    EXPECT_EQ(gradient_of(picker).rotation, c.want_rotation);
    // One typed radius sets both axes. For the linear cases the size must stay 1, as the angle may
    // not disturb it; likewise the rotation stays 0 for the radial ones.
    EXPECT_EQ(gradient_of(picker).size.x, c.want_size);
    EXPECT_EQ(gradient_of(picker).size.y, c.want_size);
    ASSERT_EQ(words(answer), std::vector<std::string>{"paint value"});
    // The command carries the complete paint, so it must equal what the picker now holds and not
    // just the changed part.
    EXPECT_EQ(property<Property::PaintValue>(answer, 0)->value, picker.paint());
  }
  // A geometry value on a solid paint is refused as a radius.
  ColourPicker solid_picker = open(solid(kRed));
  EXPECT_EQ(solid_picker.field_text(role::geometry), "");
}

// The field shows rotation + 90, wrapped into 0 to 360 and rounded to two decimals. Thus -120
// gives -30 and shows as 330°, 630 gives 720 and shows as 0°, and 15.114837 shows as 105.11°.
TEST(ColourPickerCommit, AngleFieldShowsTheRotationInTheBarsTerms) {
  struct Case {
    float rotation;
    std::string shown;
  };
  // Rotation 0 paints top to bottom: a quarter turn clockwise from the bar's
  // left-to-right direction.
  const std::vector<Case> cases = {
      {0.0F, "90°"},   {270.0F, "0°"},       {-90.0F, "0°"},   {90.0F, "180°"},
      {180.0F, "270°"}, {-120.0F, "330°"},   {630.0F, "0°"},   {15.114837F, "105.11°"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    florn::domain::Paint paint = gradient({{kRed, 0.0F}, {kRed, 1.0F}});
    std::get<Paint::Gradient>(paint.kind).gradient.rotation = c.rotation;
    ColourPicker picker = open(paint);
    EXPECT_EQ(picker.field_text(role::geometry), c.shown);
    // Leaving the field as it shows the angle keeps the exact rotation.
    type_into(picker, role::geometry, c.shown);
    // Committing the text as shown has to count as no change. Reading it back would turn 15.114837
    // into 15.11, and -120 into 240, merely because the user passed through the field.
    EXPECT_EQ(words(picker.commit_hex()), std::vector<std::string>{});
    EXPECT_EQ(gradient_of(picker).rotation, c.rotation);
  }
  // A stop's position shows rounded too, and keeps its exact value when its
  // field is left as it shows it.
  ColourPicker picker = open(gradient({{kRed, 0.0F}, {kRed, 0.9930556F}}));
  (void)press(picker, 302.0F, 116.0F);
  (void)release(picker, 302.0F, 116.0F);
  // Stop positions 0 to 1 lie along x 16 to 304, so the handle of the second stop is at 16 + 288 ×
  // 0.9930556 = 302. It has to be selected first, because opening selects stop 0 and the stop
  // field shows the selected one.
  ASSERT_EQ(picker.selected_stop(), 1U);
  EXPECT_EQ(picker.field_text(role::stop), "99.31%");
  type_into(picker, role::stop, "99.31%");
  EXPECT_EQ(words(picker.commit_hex()), std::vector<std::string>{});
  // Parsing the shown text would have stored 0.9931 instead.
  EXPECT_EQ(gradient_of(picker).stops[1].position, 0.9930556F);
}

// Stops stay sorted by position, and a stop moved onto an occupied position goes after the one
// already there. Red moves from 0 to 0.5, where green is, so the order becomes green, red, blue.
TEST(ColourPickerCommit, StopMovedOntoAnotherLandsAfterIt) {
  const Rgba blue{0.0F, 0.0F, 1.0F, 1.0F};
  const Rgba green{0.0F, 1.0F, 0.0F, 1.0F};
  ColourPicker picker = open(gradient({{kRed, 0.0F}, {green, 0.5F}, {blue, 1.0F}}));
  ASSERT_EQ(picker.selected_stop(), 0U);
  EXPECT_EQ(picker.field_text(role::stop), "0%");
  type_into(picker, role::stop, "50 %");
  EXPECT_EQ(words(picker.commit_hex()), std::vector<std::string>{"paint value"});
  const std::vector<GradientStop> want = {{green, 0.5F}, {kRed, 0.5F}, {blue, 1.0F}};
  EXPECT_EQ(gradient_of(picker).stops, want);
  // The selection follows the moved stop from index 0 to 1. If it stayed at 0, the next edit would
  // change green.
  EXPECT_EQ(picker.selected_stop(), 1U);
  // After the commit the field shows its own form of the value, without the typed space.
  EXPECT_EQ(picker.session().text(), "50%");
}

// The opacity field writes to whichever value the paint has for it: the colour's alpha for a
// solid, the image's own opacity for an image.
TEST(ColourPickerCommit, OpacityFieldSetsAlphaOrImageOpacity) {
  ColourPicker picker = open(solid(kRed));
  EXPECT_EQ(picker.field_text(role::opacity), "100%");
  type_into(picker, role::opacity, "25%");
  const Commands answer = picker.commit_hex();
  ASSERT_EQ(words(answer), std::vector<std::string>{"paint color"});
  EXPECT_EQ(property<Property::PaintColor>(answer, 0)->alpha, 0.25F);
  // 0.25 × 255 is 63.75 and rounds to 64, hex 40. Alpha is no longer 1, so the hex field now shows
  // eight digits.
  EXPECT_EQ(picker.field_text(role::hex), "FF000040");

  ColourPicker image = open(Paint{Paint::Image{}});
  type_into(image, role::opacity, "40");
  // An image has no colour to send, so the change goes out as the whole paint.
  ASSERT_EQ(words(image.commit_hex()), std::vector<std::string>{"paint value"});
  EXPECT_EQ(std::get<Paint::Image>(image.paint().kind).opacity, 0.4F);
}

// Going from solid to gradient puts the colour in the first stop and the same colour with alpha 0
// in the second, so the ramp fades out. Converting back to solid gives the opaque red again.
TEST(ColourPickerKind, ConvertsBetweenSolidGradientAndImage) {
  ColourPicker picker = open(solid(kRed));
  const Commands to_linear = picker.convert(PickerKind::Linear);
  ASSERT_EQ(words(to_linear), std::vector<std::string>{"paint value"});
  const auto& g = gradient_of(picker);
  const std::vector<GradientStop> want = {{kRed, 0.0F}, {Rgba{1.0F, 0.0F, 0.0F, 0.0F}, 1.0F}};
  // Fatal, because the loop below indexes both stops.
  ASSERT_EQ(g.stops.size(), 2U);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(g.stops[i].color.red, want[i].color.red, kTolerance);
    EXPECT_NEAR(g.stops[i].color.green, want[i].color.green, kTolerance);
    EXPECT_EQ(g.stops[i].color.alpha, want[i].color.alpha);
    EXPECT_EQ(g.stops[i].position, want[i].position);
  }
  EXPECT_EQ(g.kind, florn::domain::GradientKind::Linear);
  // A new gradient is centred, covers the full size and has rotation 0, which paints from top to
  // bottom.
  EXPECT_EQ(g.center, (florn::base::Vec2{0.5F, 0.5F}));
  EXPECT_EQ(g.size, (florn::base::Vec2{1.0F, 1.0F}));
  EXPECT_EQ(g.rotation, 0.0F);
  EXPECT_EQ(property<Property::PaintValue>(to_linear, 0)->value, picker.paint());
  // The panel is resized with the kind: 460 high for a gradient against 384 for a solid, 76 more.
  EXPECT_EQ(picker.surface().size.y, 444.0F + 16.0F);

  // Radial keeps the stops and placement; back to Solid is red again.
  EXPECT_EQ(words(picker.convert(PickerKind::Radial)), std::vector<std::string>{"paint value"});
  EXPECT_EQ(gradient_of(picker).stops, g.stops);
  // Converting to the kind already held answers nothing, so a repeated choice writes no needless
  // change.
  EXPECT_TRUE(picker.convert(PickerKind::Radial).empty());
  const Commands to_solid = picker.convert(PickerKind::Solid);
  ASSERT_EQ(words(to_solid), std::vector<std::string>{"paint value"});
  EXPECT_EQ(florn::renderer::widgets::colour::hex(std::get<Paint::Solid>(picker.paint().kind).color), "#FF0000FF");

  // An image remembers the colour it replaced.
  const Rgba teal = *parse_hex("008080");
  ColourPicker remembered = open(solid(teal));
  (void)remembered.convert(PickerKind::Image);
  EXPECT_EQ(remembered.paint(), (Paint{Paint::Image{std::nullopt, florn::domain::ImageFit::Fill, 1.0F, true}}));
  (void)remembered.convert(PickerKind::Solid);
  // Compared as bytes, so a tiny difference in the float channels after the detour through the
  // image does not matter.
  EXPECT_EQ(florn::renderer::widgets::colour::hex(std::get<Paint::Solid>(remembered.paint().kind).color),
            "#008080FF");
}

// The picker offers fewer kinds than paints can have. An angular gradient opens under Linear and a
// mesh under Solid, and opening alone must not rewrite either.
TEST(ColourPickerKind, OpeningFollowsThePaint) {
  const Paint angular = gradient({{kRed, 0.0F}, {kRed, 1.0F}}, florn::domain::GradientKind::Angular);
  ColourPicker angular_picker = open(angular);
  EXPECT_EQ(angular_picker.kind(), PickerKind::Linear);
  // The picker already counts the angular gradient as Linear, so choosing Linear is no change.
  // Rebuilding the paint here would silently turn the angular gradient into a linear one.
  EXPECT_TRUE(angular_picker.convert(PickerKind::Linear).empty());
  EXPECT_EQ(angular_picker.paint(), angular);

  ColourPicker image = open(Paint{Paint::Image{}});
  EXPECT_EQ(image.kind(), PickerKind::Image);
  // An image has no colour of its own, so the picker starts from opaque black.
  EXPECT_EQ(image.colour(), (Rgba{0.0F, 0.0F, 0.0F, 1.0F}));
  EXPECT_EQ(image.surface().size.y, 364.0F);

  const Paint mesh{Paint::MeshGradient{2, 2, {{{0, 0}, kRed}, {{1, 0}, kRed}, {{0, 1}, kRed}, {{1, 1}, kRed}}, true}};
  ColourPicker mesh_picker = open(mesh);
  EXPECT_EQ(mesh_picker.kind(), PickerKind::Solid);
  // All four mesh points are red, and hue 0 with saturation 1 is red in the picker's model.
  EXPECT_EQ(mesh_picker.hue(), 0.0F);
  EXPECT_EQ(mesh_picker.saturation(), 1.0F);
}

// A gradient needs two stops to form a ramp, so removal is refused at two, with an empty answer.
// With more stops the selected one goes, and the selection moves to a neighbour.
TEST(ColourPickerStops, RemoveKeepsAtLeastTwo) {
  ColourPicker two = open(gradient({{kRed, 0.0F}, {kRed, 1.0F}}));
  EXPECT_TRUE(two.remove_stop().empty());
  EXPECT_EQ(gradient_of(two).stops.size(), 2U);

  const Rgba blue{0.0F, 0.0F, 1.0F, 1.0F};
  ColourPicker three = open(gradient({{kRed, 0.0F}, {kRed, 0.5F}, {blue, 1.0F}}));
  (void)press(three, 16.0F + 288.0F, 116.0F);  // the last stop's handle
  (void)release(three, 16.0F + 288.0F, 116.0F);
  // Removal acts on the selected stop, so the press must have hit the last one for the rest to
  // mean anything.
  ASSERT_EQ(three.selected_stop(), 2U);
  EXPECT_EQ(words(three.remove_stop()), std::vector<std::string>{"paint value"});
  EXPECT_EQ(gradient_of(three).stops.size(), 2U);
  // Index 2 no longer exists after the removal, so the selection falls back to 1, the new last
  // stop.
  EXPECT_EQ(three.selected_stop(), 1U);
  // The model is loaded from the newly selected red stop; blue's hue would still be 240.
  EXPECT_EQ(three.hue(), 0.0F);
}

// Positions before the first stop or after the last take that stop's colour, and those between are
// mixed in linear light. Here 0.5 lies (0.5 - 0.25) / (0.75 - 0.25) = half way between the two
// stops.
TEST(ColourPickerStops, SampleInterpolatesBetweenNeighbours) {
  const std::vector<GradientStop> stops = {{Rgba{0, 0, 0, 0}, 0.25F}, {Rgba{1, 1, 1, 1}, 0.75F}};
  // Without stops there is nothing to mix, and the answer is a default colour.
  EXPECT_EQ(stop_sample({}, 0.5F), Rgba{});
  EXPECT_EQ(stop_sample(stops, 0.0F), stops[0].color);
  // Halfway in light, as the canvas draws the ramp: sRGB 0.7353569; alpha
  // straight.
  const Rgba half = stop_sample(stops, 0.5F);
  for (const float channel : {half.red, half.green, half.blue}) EXPECT_NEAR(channel, 0.7353569F, kTolerance);
  // Alpha is no light value and skips the curve, so half way stays 0.5 while the channels are at
  // 0.7353569.
  EXPECT_EQ(half.alpha, 0.5F);
  EXPECT_EQ(stop_sample(stops, 1.0F), stops[1].color);
  // Two stops at one position: no division by zero.
  const std::vector<GradientStop> equal = {{Rgba{0, 0, 0, 1}, 0.5F}, {Rgba{1, 1, 1, 1}, 0.5F}};
  // The stops' span is 0 here; the earlier stop of the pair wins.
  EXPECT_EQ(stop_sample(equal, 0.5F), equal[0].color);
}

// The panel, 320 by 384 for a solid, goes below the anchor at the anchor's left edge, and each
// axis flips on its own when it would overflow. At the right edge x is 900 - 320 = 580, since 900
// + 320 exceeds 1000. Near the bottom y is 700 - 384 = 316, since 728 + 384 exceeds 800. A window
// smaller than the panel clips it to the window, at the origin.
TEST(ColourPickerOpen, PlacesThePanelBesideItsAnchor) {
  struct Case {
    RegionRect anchor;
    float width, height;
    RegionRect want;  // origin and placed size
  };
  const std::vector<Case> cases = {
      {{100, 100, 28, 28}, 1000, 800, {100, 128, 320, 384}},
      {{900, 100, 28, 28}, 1000, 800, {580, 128, 320, 384}},  // leftwards at the right edge
      {{100, 700, 28, 28}, 1000, 800, {100, 316, 320, 384}},  // above near the bottom
      {{100, 100, 28, 28}, 200, 300, {0, 0, 200, 300}},       // a small window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.anchor.x << "," << c.anchor.y << " in " << c.width << "x" << c.height);
    const ColourPicker picker = ColourPicker::for_paint(c.anchor, -1, 0, 1, solid(kRed), c.width, c.height, {},
                                                        std::nullopt, nullptr);
    const florn::renderer::widgets::surface::Surface& s = picker.surface();
    EXPECT_EQ((RegionRect{s.origin.x, s.origin.y, s.size.x, s.size.y}), c.want);
  }
}

// Passing styles makes the panel taller and adds one scrolling region after all the others.
TEST(ColourPickerOpen, StylesAddTheirScrollArea) {
  std::vector<StyleChoice> styles;
  for (int i = 0; i < 27; ++i) styles.push_back({fmt::format("Style {}", i), {}, kRed});
  ColourPicker picker = open(solid(kRed), styles);
  EXPECT_EQ(picker.full_height(), 368.0F + 124.0F);
  const auto& last = picker.surface().regions.back();
  EXPECT_EQ(last.role, role::styles);
  EXPECT_EQ(picker.region_rect(role::styles), (RegionRect{16, 92 + 328, 288, 56}));
  const auto* area = std::get_if<florn::renderer::widgets::surface::ScrollArea>(&last.kind);
  // The region's kind is a variant, and get_if gives null when it holds something else, so this
  // must stop the test before the pointer is used.
  ASSERT_NE(area, nullptr);
  // The 27 styles need three rows of 32, 96 in all, in a view 56 high, which leaves 40 to scroll.
  EXPECT_EQ(area->max_offset.y, 3.0F * 32.0F - 56.0F);
}

// A sampled colour already has the document's channels, so it is written without any conversion.
TEST(ColourPickerOpen, SampledColourIsWrittenAsSampledAndChecked) {
  ColourPicker picker = open(solid(kRed));
  const Commands answer = picker.sampled(std::array<float, 4>{0.0F, 0.5F, 1.0F, 1.0F});
  ASSERT_EQ(words(answer), std::vector<std::string>{"paint color"});
  const auto* colour = property<Property::PaintColor>(answer, 0);
  EXPECT_EQ((Rgba{colour->red, colour->green, colour->blue, colour->alpha}), (Rgba{0.0F, 0.5F, 1.0F, 1.0F}));
  // 0.5 × 255 is 127.5 and rounds away from zero to 128, hex 80.
  EXPECT_EQ(picker.field_text(role::hex), "0080FF");
  // A sample that is not a number, is above 1 or is absent is dropped without a command, so a bad
  // value cannot reach the document.
  EXPECT_TRUE(picker.sampled(std::array<float, 4>{NAN, 0.0F, 0.0F, 1.0F}).empty());
  EXPECT_TRUE(picker.sampled(std::array<float, 4>{1.5F, 0.0F, 0.0F, 1.0F}).empty());
  EXPECT_TRUE(picker.sampled(std::nullopt).empty());
  // An image paint has no colour to replace, so even a good sample answers nothing.
  ColourPicker image = open(Paint{Paint::Image{}});
  EXPECT_TRUE(image.sampled(std::array<float, 4>{0.0F, 0.5F, 1.0F, 1.0F}).empty());
}

// The answer is 1 over a text field and 2 elsewhere, on the panel or off it. Hitting a field also
// has an effect: it takes the focus and its text is loaded for editing.
TEST(ColourPickerOpen, TextContextFocusesTheFieldUnderThePoint) {
  ColourPicker picker = open(solid(kRed));
  const RegionRect hex_field = picker.region_rect(role::hex);
  EXPECT_EQ(picker.text_context(kOriginX + 5.0F, kOriginY + 5.0F), 2);  // the title
  EXPECT_EQ(picker.text_context(0.0F, 0.0F), 2);
  // Region rectangles are relative to the panel, while the point is given with the panel's origin
  // added.
  EXPECT_EQ(picker.text_context(kOriginX + hex_field.x + 3.0F, kOriginY + hex_field.y + 3.0F), 1);
  EXPECT_EQ(picker.surface().focused, role::hex);
  EXPECT_EQ(picker.session().text(), "FF0000");
  (void)picker.close(false);
  // The same point that hit the field before the close must no longer find it.
  EXPECT_EQ(picker.text_context(kOriginX + hex_field.x + 3.0F, kOriginY + hex_field.y + 3.0F), 2);
}

}  // namespace FLORN_UNIT
