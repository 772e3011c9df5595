/*
 * Checks the enumeration name tables in two ways. A template walks one table, writes each value,
 * reads the text back in both contexts and expects the same value, and the first test runs it for
 * every enumeration that has names. The second test fixes the exact refusal messages, using the
 * blend modes as the long list and the scene kinds as the two-name case.
 */
#include "infrastructure/format/enum_names.hpp"

#include <string>

#include <gtest/gtest.h>

#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using testing::Context;
using testing::outcome;
using testing::read_from;

// Every name of E, written and read back in both contexts, gives the same
// variant; the names also read in their one-member object form.
template <typename E>
void expect_names_round_trip() {
  const auto names = names_of<E>().names();
  // Without this an empty table would skip the loop and pass with nothing checked.
  ASSERT_FALSE(names.empty());
  for (std::size_t index = 0; index < names.size(); ++index) {
    // The cast ties table position to enumerator value: index 2 of the blend modes must be
    // Multiply. An entry out of order makes name_value give another name than names[index], and
    // the assertion below fails.
    const E value = static_cast<E>(index);
    SCOPED_TRACE(std::string(names[index]));
    const json::Value written = name_value(value);
    ASSERT_EQ(written.as_string(), names[index]);
    for (const Context context : {Context::Tree, Context::Buffered}) {
      // Two texts per name: for Multiply they are "multiply" and {"multiply": null}, the null
      // standing for a variant that carries no data.
      for (const std::string& text :
           {testing::compact(written), "{" + testing::compact(written) + ": null}"}) {
        auto read = read_from(text, names_of<E>(), context);
        ASSERT_TRUE(read) << read.error().message();
        EXPECT_EQ(*read, value);
      }
    }
  }
}

// The list is kept by hand, so a new enumeration is covered only once it gets its own line here.
TEST(EnumNames, EveryNameOfEveryEnumerationRoundTrips) {
  expect_names_round_trip<domain::BlendMode>();
  expect_names_round_trip<domain::LayoutPosition>();
  expect_names_round_trip<domain::Anchor>();
  expect_names_round_trip<domain::SizingMode>();
  expect_names_round_trip<domain::ExportFormat>();
  expect_names_round_trip<domain::Easing>();
  expect_names_round_trip<domain::TransitionKind>();
  expect_names_round_trip<domain::TransitionDirection>();
  expect_names_round_trip<domain::DeviceOrientation>();
  expect_names_round_trip<domain::DeviceShow>();
  expect_names_round_trip<domain::StatusBar>();
  expect_names_round_trip<domain::SceneKind>();
  expect_names_round_trip<domain::PointerPhase>();
  expect_names_round_trip<domain::StickyEdge>();
  expect_names_round_trip<domain::StickyUntil>();
  expect_names_round_trip<domain::StrokeAlignment>();
  expect_names_round_trip<domain::StrokeCap>();
  expect_names_round_trip<domain::StrokeJoin>();
  expect_names_round_trip<domain::FontWeight>();
  expect_names_round_trip<domain::FontStyle>();
  expect_names_round_trip<domain::TextAlign>();
  expect_names_round_trip<domain::TextVerticalAlign>();
  expect_names_round_trip<domain::TextResize>();
  expect_names_round_trip<domain::TextTruncate>();
  expect_names_round_trip<domain::NoteKind>();
  expect_names_round_trip<domain::CommentState>();
  expect_names_round_trip<domain::ScrollAxis>();
  expect_names_round_trip<domain::ScrollSnap>();
  expect_names_round_trip<domain::ScrollbarMode>();
  expect_names_round_trip<domain::ImageFit>();
  expect_names_round_trip<domain::GradientKind>();
  expect_names_round_trip<domain::LayoutDirection>();
  expect_names_round_trip<domain::PrimaryAlign>();
  expect_names_round_trip<domain::CrossAlign>();
  expect_names_round_trip<domain::MeshShading>();
  expect_names_round_trip<domain::InstanceInteraction>();
  expect_names_round_trip<domain::InstanceQuality>();
  expect_names_round_trip<domain::StyleKind>();
}

TEST(EnumNames, RefusalsFollowTheNameRule) {
  // The shared tail of the unknown-variant messages: all 18 blend mode names in table order. A
  // name added to or moved in the table has to be changed here too.
  constexpr std::string_view kBlendModes =
      "one of `normal`, `darken`, `multiply`, `linearBurn`, `colorBurn`, `light`, `screen`, `linearDodge`, "
      "`colorDodge`, `overlay`, `softLight`, `hardLight`, `difference`, `exclusion`, `hue`, `saturation`, "
      "`color`, `luminosity`";
  struct Case {
    std::string text;
    Context context;
    std::string expected;
  };
  // Names are compared exactly, so a capital letter or a leading space makes another name. In the
  // object form the name is checked before its value: {"sideways": 5} reports the unknown name,
  // not the 5. An object must have exactly one key, so none and two give the same message. A bare
  // index is refused even in buffered content, unlike the tag of an effect.
  const Case cases[] = {
      {R"("Multiply")", Context::Tree, "unknown variant `Multiply`, expected " + std::string(kBlendModes)},
      {R"("lighten")", Context::Tree, "unknown variant `lighten`, expected " + std::string(kBlendModes)},
      {R"(" normal")", Context::Tree, "unknown variant ` normal`, expected " + std::string(kBlendModes)},
      {R"({"sideways": 5})", Context::Tree, "unknown variant `sideways`, expected " + std::string(kBlendModes)},
      {R"({"multiply": {}})", Context::Tree, "invalid type: map, expected unit"},
      {R"({"multiply": 1})", Context::Buffered, "invalid type: integer `1`, expected unit"},
      {R"({})", Context::Buffered, "invalid value: map, expected map with a single key"},
      {R"({"normal": null, "hue": null})", Context::Tree, "invalid value: map, expected map with a single key"},
      {"0", Context::Buffered, "invalid type: integer `0`, expected string or map"},
      {"[]", Context::Tree, "invalid type: sequence, expected string or map"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, names_of<domain::BlendMode>(), c.context), c.expected);
  }
  // Buffered content also takes an empty object as the unit.
  EXPECT_EQ(outcome(R"({"multiply": {}})", names_of<domain::BlendMode>(), Context::Buffered), "ok");
  // With two names the message joins them by "or" and drops "one of". The enumerator's own
  // spelling, ThreeD, is not a wire name.
  EXPECT_EQ(outcome(R"("ThreeD")", names_of<domain::SceneKind>(), Context::Tree),
            "unknown variant `ThreeD`, expected `twoD` or `threeD`");
}

}  // namespace
}  // namespace florn::infrastructure::format
