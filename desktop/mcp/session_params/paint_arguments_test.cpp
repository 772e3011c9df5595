// Paint stacks of both families, fill colours, effects and export
// backgrounds: which inputs decode and the one text each refusal carries.

#include "mcp/session_params/paint_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/nodes/node_paints.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::json_of;

using testing::expect_outcomes;

// A bad colour, a wrong tag and an unknown member all end in this same text, because the union
// drops the reasons of its alternatives.
constexpr const char* kNodeUnion = "data did not match any variant of untagged enum SetNodePaintsPaintsItem";
constexpr const char* kEditsUnion = "data did not match any variant of untagged enum ApplyEditsEditsItemV14PaintsItem";

// Null and a bare map are refused by the list reader before any paint is tried, so those two rows
// carry a type error in place of the union's text.
TEST(PaintArguments, NodePaintStack) {
  using Paints = std::vector<nodes::SetNodePaintsPaintsItem>;
  // Several rows pin down that decoding checks types and not limits: `columns` takes -1 but not
  // 2.0, since it is an integer member, and empty `stops` and `points` pass. A tag may also be
  // written as a map with a null value, {"solid": null}, but not as a number.
  expect_outcomes<Paints>({
      {"[]", "ok"},
      {"null", "invalid type: null, expected a sequence"},
      {R"({"type": "solid", "color": [1, 0, 0]})", "invalid type: map, expected a sequence"},
      {R"([{"type": "solid", "color": {"red": 1, "green": 0.5, "blue": 0}}])", "ok"},
      {R"([{"type": "solid", "color": [1, 0.5, 0]}])", "ok"},
      {R"([["solid", {"red": 1, "green": 0.5, "blue": 0}]])", "ok"},
      {R"([{"type": "solid", "color": [1, 0.5]}])", kNodeUnion},
      {R"([{"type": "Solid", "color": [1, 0.5, 0]}])", kNodeUnion},
      {R"([{"type": "color", "color": [1, 0.5, 0]}])", kNodeUnion},
      {R"([{"color": [1, 0.5, 0]}])", kNodeUnion},
      {R"([{"type": "solid", "color": [1, 0.5, 0], "opacity": 1}])", kNodeUnion},
      {R"([{"type": "solid", "color": {"red": 1, "green": 0, "blue": 0, "alpha": null}}])", "ok"},
      {R"([{"type": "solid", "color": {"red": 1, "green": 0, "blue": 0, "alpha": "1"}}])", kNodeUnion},
      {R"([{"type": "image", "fit": "fill"}])", "ok"},
      {R"([{"type": "image", "asset": "b3"}])", kNodeUnion},
      {R"([{"type": "image", "fit": "cover"}])", kNodeUnion},
      {R"([["image", null, "fit", true, 0.5]])", "ok"},
      {R"([["image", "b3"]])", kNodeUnion},
      {R"([{"type": "gradient", "gradient": {"gradientType": "linear", "stops": []}}])", "ok"},
      {R"([{"type": "gradient", "gradient": {"gradientType": "linear"}}])", kNodeUnion},
      {R"([{"type": "gradient", "gradient": {"gradientType": "conic", "stops": []}}])", kNodeUnion},
      {R"([{"type": "gradient", "gradient": {"gradientType": "linear", "center": [0.5], "stops": []}}])", kNodeUnion},
      {R"([{"type": "gradient", "gradient": {"gradientType": "linear", "center": null, "stops": []}}])", "ok"},
      {R"([{"type": "gradient", "gradient": ["linear", null, null, null, [[[1, 0, 0], 0]]]}])", "ok"},
      {R"([{"type": "gradient", "gradient": ["linear", [[[1, 0, 0], 0]]]}])", kNodeUnion},
      {R"([{"type": "meshGradient", "columns": 2.0, "rows": 2, "points": []}])", kNodeUnion},
      {R"([{"type": "meshGradient", "columns": -1, "rows": 2, "points": []}])", "ok"},
      {R"([{"type": "meshGradient", "columns": 1, "rows": 1, "points": [[[0, 0], [1, 1, 1]]]}])", "ok"},
      {R"([{"type": "meshGradient", "columns": 1, "rows": 1, "points": [[[0, 0, 0], [1, 1, 1]]]}])", kNodeUnion},
      {R"([{"type": "meshGradient", "columns": 1, "rows": 1, "points": [[[0, 0]]]}])", kNodeUnion},
      {R"([{"type": {"solid": null}, "color": [1, 0, 0]}])", "ok"},
      {R"([{"type": 0, "color": [1, 0, 0]}])", kNodeUnion},
  });
}

TEST(PaintArguments, EachFamilyNamesItselfAndPicksTheAlternativeItsTagNames) {
  // The same short colour that gives the node family's text above must give the edits family's
  // text here.
  expect_outcomes<std::vector<ApplyEditsEditsItemV14PaintsItem>>({
      {R"([{"type": "solid", "color": [1, 0.5], "enabled": true}])", kEditsUnion},
  });
  // For a bare union the expected outcome names the alternative chosen, so "V2" means index 2 of
  // the variant. These rows would catch a reordering of the alternatives that "ok" would let
  // through.
  expect_outcomes<ApplyEditsEditsItemV14PaintsItem>({
      {R"({"type": "meshGradient", "columns": 2, "rows": 2, "points": []})", "V0"},
      {R"({"type": "solid", "color": [0, 0, 0, 1]})", "V1"},
      {R"({"type": "gradient", "gradient": ["radial", [0.5, 0.5], [1, 1], 90, []]})", "V2"},
      {R"(["image", "b3", "stretch"])", "V3"},
  });
  // Decodes directly, without the outcome table, to look at the stored values.
  const auto solid = params::decode_argument(json_of(R"({"type": "solid", "color": [1, 0.5, 0]})"),
                                             nodes::SetNodePaintsPaintsItem::read_json);
  // Has to stop the test on failure, because the next line dereferences the result.
  ASSERT_TRUE(solid);
  const auto& paint = std::get<nodes::SetNodePaintsPaintsItemV1>(*solid);
  // The missing alpha stays empty: the default of 1 in the spec is not written into the record.
  EXPECT_EQ(paint.color, (nodes::SetNodePaintsPaintsItemV0PointsItemItem1{1, 0.5, 0, std::nullopt}));
  // Tests whether the optional holds a value, not which one. A stored default, true or false,
  // would fail here.
  EXPECT_FALSE(paint.enabled);
}

// Fill colours are plain records in a list with no union around them, so the precise error reaches
// the caller.
TEST(PaintArguments, FillColoursReportTheirOwnFaults) {
  using Colors = std::vector<ApplyEditsEditsItemV13ColorsItem>;
  // The two length errors differ: 2 elements run out before `blue`, whereas 5 leave one over after
  // `alpha`.
  expect_outcomes<Colors>({
      {"[]", "ok"},
      {R"([{"red": 1, "green": 0}])", "missing field `blue`"},
      {R"([{"red": 1, "green": 0, "blue": 0, "alpha": null}])", "ok"},
      {"[[1, 0, 0, 1, 5]]", "invalid length 5, expected fewer elements in array"},
      {"[[1, 0]]", "invalid length 2, expected struct ApplyEditsEditsItemV13ColorsItem with 4 elements"},
      {"[5]", "invalid type: integer `5`, expected struct ApplyEditsEditsItemV13ColorsItem"},
      {R"([{"red": 1, "green": 0, "blue": "0"}])", "invalid type: string \"0\", expected f64"},
      {R"([{"x": 1, "red": 1, "green": 0, "blue": 0}])",
       "unknown field `x`, expected one of `red`, `green`, `blue`, `alpha`"},
  });
  // The red value is 2^64 - 1, the largest unsigned 64-bit integer. It shows that large integers
  // are accepted for a double member and that channels are not held to 0 to 1.
  const auto big = params::decode_argument(json_of(R"({"red": 18446744073709551615, "green": 0.25, "blue": -1})"),
                                           ApplyEditsEditsItemV13ColorsItem::spec().reader());
  ASSERT_TRUE(big);
  // A double cannot hold 2^64 - 1 exactly. The literal rounds to 2^64, and the decoded value must
  // round the same way.
  EXPECT_EQ(big->red, 18446744073709551615.0);
  EXPECT_EQ(big->green, 0.25);
}

TEST(PaintArguments, Effects) {
  constexpr const char* kUnion = "data did not match any variant of untagged enum CreateStyleValueV2EffectsItem";
  // The two array rows for the drop shadow differ only in the final colour: null may stand in for
  // `spread`, but a required member cannot be left off. Tags must match to the letter, so
  // "dropShadow" and "Layer blur" are refused.
  expect_outcomes<CreateStyleValueV2EffectsItem>({
      {R"({"kind": "layer blur", "radius": 4})", "V0"},
      {R"({"kind": "drop shadow", "offsetX": 0, "offsetY": 2, "blur": 4, "color": [0, 0, 0]})", "V1"},
      {R"({"kind": "inner shadow", "offsetX": 0, "offsetY": 2, "blur": 4, "spread": -2, "color": [0, 0, 0]})", "V2"},
      {R"(["background blur", 8])", "V3"},
      {R"(["drop shadow", 0, 2, 4, null, [0, 0, 0]])", "V1"},
      {R"(["drop shadow", 0, 2, 4, null])", kUnion},
      {R"({"kind": "dropShadow", "offsetX": 0, "offsetY": 2, "blur": 4, "color": [0, 0, 0]})", kUnion},
      {R"({"kind": "drop shadow", "offsetX": 0, "offsetY": 2, "color": [0, 0, 0]})", kUnion},
      {R"({"kind": "layer blur"})", kUnion},
      {R"({"kind": "Layer blur", "radius": 4})", kUnion},
  });
  // The list reader answers first, so the union's text does not appear.
  expect_outcomes<std::vector<CreateStyleValueV2EffectsItem>>({{"{}", "invalid type: map, expected a sequence"}});
}

TEST(PaintArguments, Backgrounds) {
  constexpr const char* kPng = "data did not match any variant of untagged enum ExportPngBackground";
  // Null is refused here because the type is not optional, in contrast to the table below. The row
  // with "alpha" fails even though its value is a valid number.
  expect_outcomes<ExportPngBackground>({
      {R"({"type": "transparent"})", "V0"},
      {R"("transparent")", kPng},
      {"null", kPng},
      {R"({"type": "color", "color": [1, 0, 0]})", kPng},
      {R"({"type": "solid", "color": {"red": 1, "green": 0, "blue": 0}})", "V1"},
      {R"({"type": "solid", "color": {"red": 1, "green": 0, "blue": 0, "alpha": 1}})", kPng},
      {R"(["solid", [1, 0, 0]])", "V1"},
  });
  // The optional wrapper takes null itself and passes other input to the union, so 5 still gets
  // the union's text, under this type's own name.
  expect_outcomes<std::optional<ExportNodeBackground>>({
      {"null", "ok"},
      {R"({"type": "transparent"})", "ok"},
      {"5", "data did not match any variant of untagged enum ExportNodeBackground"},
  });
}

}  // namespace
}  // namespace florn::mcp::session_params
