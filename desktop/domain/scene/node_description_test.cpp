/*
 * Pins the exact debug text of nodes and their parts. The first test compares single values with
 * short strings, and the second compares a whole node, so that its member order and defaults are
 * covered too. The compact layout is checked in full, the expanded one by a fragment.
 */
#include "domain/scene/node_description.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

// Sets the first byte and leaves the others zero, so `node_id(1)` prints as
// 01000000-0000-0000-0000-000000000000.
NodeId node_id(std::uint8_t first) { return NodeId::from_bytes({first}); }

TEST(NodeDescription, ValuesOfANodeTakeTheDerivedForm) {
  Stroke dashed = Stroke::solid(Rgba{0, 0, 0, 1}, 2);
  // Whole numbers on purpose of the check: the members are floating point, so the text must read
  // "[4.0, 2.0]", and the width 2 must read "2.0".
  dashed.dashes = {4, 2};
  // The trigger is left alone, so the expected "trigger: Click" also pins the default.
  Interaction click;
  click.action.kind = Action::Navigate{InteractionTarget{InteractionTarget::Artboard{node_id(1)}}};
  click.transition = Transition{300, Easing::EaseOut, TransitionKind::Push, TransitionDirection::Up};
  Interaction hover;
  hover.trigger.kind = Trigger::Hover{PointerPhase::End};
  hover.action.kind = Action::CloseOverlay{};
  Path star;
  star.shape = Shape{Shape::Star{5, 0.5F}};
  // One closed subpath with a single line from (0, 0) to (1, 0). The shape gets no size, which has
  // to show as "shape_size: None".
  star.subpaths = {Subpath{{0, 0}, {Segment{Segment::Line{{1, 0}}}}, true}};
  UnknownNode unknown;
  unknown.type_name = "widget";
  unknown.payload = json::Value::object({{"w", json::Value::unsigned_integer(3)}});

  struct Case {
    std::string text;
    std::string expected;
  };
  // Texts are made while the table is built, so the loop only compares strings. The asset id is
  // cut to 20 characters, which is just "AssetId([0, 0, 0, 0,", enough to show the decimal list
  // without all 32 bytes.
  const std::vector<Case> cases = {
      {base::description_of(Paint{Paint::Image{std::nullopt, ImageFit::Fit, 0.5F, false}}),
       "Image { asset: None, fit: Fit, opacity: 0.5, enabled: false }"},
      {base::description_of(dashed),
       "Stroke { paints: [Solid { color: Rgba { red: 0.0, green: 0.0, blue: 0.0, alpha: 1.0 }, enabled: true }], "
       "width: 2.0, alignment: Center, cap: Butt, join: Miter, miter_limit: 4.0, dashes: [4.0, 2.0], "
       "dash_offset: 0.0 }"},
      {base::description_of(Effect{Effect::LayerBlur{4, true}}), "LayerBlur { radius: 4.0, enabled: true }"},
      {base::description_of(click),
       "Interaction { trigger: Click, action: Navigate { to: Artboard { node: "
       "NodeId(01000000-0000-0000-0000-000000000000) } }, transition: Transition { duration_ms: 300, easing: "
       "EaseOut, kind: Push, direction: Up } }"},
      {base::description_of(hover.trigger), "Hover { phase: End }"},
      {base::description_of(hover.action), "CloseOverlay"},
      {base::description_of(NodeData{}), "Group"},
      {base::description_of(star),
       "Path { shape: Some(Star { points: 5, ratio: 0.5 }), shape_size: None, strokes: [], subpaths: [Subpath { "
       "start: Vec2(0.0, 0.0), segments: [Line { to: Vec2(1.0, 0.0) }], closed: true }], fill: [], nonzero: true }"},
      {base::description_of(unknown), R"(UnknownNode { type_name: "widget", payload: {"w":3} })"},
      {base::description_of(AssetId{}).substr(0, 20), "AssetId([0, 0, 0, 0,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(NodeDescription, ANodeNamesEveryMemberInDeclaredOrder) {
  Node node;
  node.id = node_id(2);
  node.name = "Card";
  // Sets only the size; the white fill and the clipped content in the expected text are what
  // `Frame::with_size` provides.
  node.data.kind = Frame::with_size(10, 20);
  node.source = {{"origin", "import"}};
  // Compares the complete text, so a changed default anywhere in `Node` or `Frame` fails here as
  // well as a changed member list.
  EXPECT_EQ(base::description_of(node),
            "Node { id: NodeId(02000000-0000-0000-0000-000000000000), name: \"Card\", parent: None, children: [], "
            "transform: Transform3 { translation: Vec3(0.0, 0.0, 0.0), rotation: Quat(0.0, 0.0, 0.0, 1.0), scale: "
            "Vec3(1.0, 1.0, 1.0) }, visible: true, locked: false, mask: false, data: Frame { size: Vec2(10.0, 20.0), "
            "fill: [Solid { color: Rgba { red: 1.0, green: 1.0, blue: 1.0, alpha: 1.0 }, enabled: true }], strokes: "
            "[], corner_radius: CornerRadius { top_left: 0.0, top_right: 0.0, bottom_right: 0.0, bottom_left: 0.0 }, "
            "clips_content: true, auto_layout: None, scroll: None, snap: Off, scrollbars: WhileScrolling, bounce: "
            "true, start: Top }, source: [(\"origin\", \"import\")], interactions: [], scroll_position: "
            "ScrollWithParent, opacity: 1.0, blend_mode: Normal, effects: [], sizing: Sizing { width: AxisSizing { "
            "mode: Fixed, min: None, max: None }, height: AxisSizing { mode: Fixed, min: None, max: None } }, "
            "layout_position: Auto, constraints: Constraints { horizontal: Start, vertical: Start }, styles: "
            "StyleRefs { refs: [] }, exports: [], import_warnings: [] }");
  // The expanded layout nests the payload's members a level deeper.
  const std::string expanded = base::description_of(node, base::DescriptionLayout::Expanded);
  // Each level indents by four spaces: `data` by 4, the frame's `size` by 8 and the width by 12.
  // On failure the whole text is printed, because the search result alone says nothing about what
  // differed.
  EXPECT_NE(expanded.find("\n    data: Frame {\n        size: Vec2(\n            10.0,\n"), std::string::npos)
      << expanded;
}

}  // namespace FLORN_UNIT
}  // namespace florn::domain
