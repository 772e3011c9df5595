// Sizing, auto layout, constraints and the node tools' one-value names.

#include "mcp/session_params/layout_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/nodes/node_names.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// Decodes one JSON text with a name table passed straight in as the decoder, where records pass a
// reader. The decoded value is dropped, so these checks compare only acceptance or the exact
// refusal text, not which enumerator came out.
template <typename E>
std::string name_outcome(const json::Names<E>& names, const char* text) {
  auto read = params::decode_argument(json_of(text), names);
  return read ? "ok" : read.error().message();
}

// Both axes must be present, though each may be empty: {} is accepted for height, but leaving
// height out or giving null for width is refused. In the array form [{}] fills width by position,
// and the missing second element is reported as a length.
TEST(LayoutArguments, Sizing) {
  expect_outcomes<SetSizingSizing>({
      {R"({"width": {"mode": "fill"}, "height": {}})", "ok"},
      {R"({"width": {"mode": "hug"}})", "missing field `height`"},
      {"[{}]", "invalid length 1, expected struct SetSizingSizing with 2 elements"},
      {"null", "invalid type: null, expected struct SetSizingSizing"},
      {R"({"width": null, "height": {}})", "invalid type: null, expected struct SetSizingSizingWidth"},
  });
  // Array positions are mode, min, max. A short array leaves the later members absent, while a
  // fourth element is refused. The string "10" fits neither the number nor the null alternative,
  // so the refusal names the bound's own union type.
  expect_outcomes<SetSizingSizingWidth>({
      {R"({"mode": "fixed", "min": null, "max": 400})", "ok"},
      {R"(["fill"])", "ok"},
      {R"(["fill", 0, 10, 20])", "invalid length 4, expected fewer elements in array"},
      {R"({"min": "10"})", "data did not match any variant of untagged enum SetSizingSizingWidthMin"},
      {R"({"max": "10"})", "data did not match any variant of untagged enum SetSizingSizingWidthMax"},
  });
  const auto axis = params::decode_argument(json_of(R"({"mode": "fixed", "min": 0, "max": null})"),
                                            SetSizingSizingWidth::spec().reader());
  ASSERT_TRUE(axis);
  // Zero is kept as a real bound, but null for an optional member leaves the optional empty
  // instead of holding the Null alternative. After decoding, a null bound therefore looks the same
  // as an absent one.
  EXPECT_EQ(axis->min, SetSizingSizingWidthMin(0.0));
  EXPECT_FALSE(axis->max);
  const auto fill = params::decode_argument(json_of(R"(["fill"])"), SetSizingSizingWidth::spec().reader());
  const auto same = params::decode_argument(json_of(R"({"mode": "fill"})"), SetSizingSizingWidth::spec().reader());
  EXPECT_EQ(*fill, *same);
}

// A failure anywhere inside the layout collapses into the union's one text: a bad padding, an
// unknown direction, a non-boolean wrap and an unknown member read alike. The empty object and
// array pass because each member is optional.
TEST(LayoutArguments, AutoLayout) {
  constexpr const char* kLayout = "data did not match any variant of untagged enum SetAutoLayoutAutoLayout";
  expect_outcomes<std::optional<SetAutoLayoutAutoLayout>>({
      {"null", "ok"},
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"direction": "vertical", "gap": 8, "padding": {"top": 4, "left": 4}, "primary": "space between",
           "cross": "stretch", "wrap": true})",
       "ok"},
      {R"(["vertical", 8, [4, null, null, 4], "space between", "stretch", true])", "ok"},
      {R"({"padding": 8})", kLayout},
      {R"({"direction": "row"})", kLayout},
      {R"({"wrap": "yes"})", kLayout},
      {R"({"align": "start"})", kLayout},
  });
  const auto object = params::decode_argument(
      json_of(R"({"direction": "vertical", "gap": 8, "padding": {"top": 4, "left": 4}, "primary": "space between",
                  "cross": "stretch", "wrap": true})"),
      SetAutoLayoutAutoLayout::read_json);
  // Positions are direction, gap, padding, primary, cross, wrap, and the nested padding is top,
  // right, bottom, left. So [4, null, null, 4] sets top and left to 4, and its nulls must decode
  // as absent for the equality below to hold.
  const auto array = params::decode_argument(
      json_of(R"(["vertical", 8, [4, null, null, 4], "space between", "stretch", true])"),
      SetAutoLayoutAutoLayout::read_json);
  ASSERT_TRUE(object && array);
  EXPECT_EQ(*object, *array);
}

TEST(LayoutArguments, ConstraintsAndNames) {
  expect_outcomes<SetConstraintsConstraints>({
      {"{}", "ok"},
      {"[]", "ok"},
      {R"({"horizontal": "scale", "vertical": null})", "ok"},
      {"null", "invalid type: null, expected struct SetConstraintsConstraints"},
  });
  // A name may also be written as a map with that name as its single key, but the value under it
  // must be null.
  EXPECT_EQ(name_outcome(constraint_position_names(), R"({"absolute": null})"), "ok");
  EXPECT_EQ(name_outcome(constraint_position_names(), R"({"absolute": 1})"), "invalid type: integer `1`, expected unit");
  EXPECT_EQ(name_outcome(nodes::align_names(), R"("horizontal center")"), "ok");
  EXPECT_EQ(name_outcome(nodes::align_names(), R"("center")"),
            "unknown variant `center`, expected one of `left`, `horizontal center`, `right`, `top`, `vertical center`, "
            "`bottom`");
  EXPECT_EQ(name_outcome(restack_order_names(), "null"), "invalid type: null, expected string or map");
  // Both keys are valid names here; the map is refused for having two of them.
  EXPECT_EQ(name_outcome(restack_order_names(), R"({"front": null, "back": null})"),
            "invalid value: map, expected map with a single key");
  // Matching is case-sensitive, and the refusal lists the names in table order.
  EXPECT_EQ(name_outcome(nodes::blend_mode_names(), R"("Multiply")"),
            "unknown variant `Multiply`, expected one of `normal`, `multiply`, `screen`, `linear dodge`, `exclusion`");
  EXPECT_EQ(name_outcome(nodes::distribute_names(), R"("vertically")"), "ok");
  EXPECT_EQ(name_outcome(combine_operation_names(), R"("xor")"),
            "unknown variant `xor`, expected one of `union`, `subtract`, `intersect`, `exclude`");
}

}  // namespace
}  // namespace florn::mcp::session_params
