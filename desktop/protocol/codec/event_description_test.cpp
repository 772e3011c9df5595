/*
 * Checks the exact text that description_of and describe_reply give for commands, properties,
 * events and replies. Each test builds values by hand, pairs their text with the expected text in
 * Case rows and passes the rows to expect_all. A variant is shown as the name of the alternative
 * it holds, followed by its fields in braces when it has some. The expected strings spell out
 * field names, their order and the defaults of unset fields, so renaming, moving or adding a field
 * in a described record means changing them here too.
 */
#include "protocol/codec/event_description.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/codec/command_description.hpp"
#include "protocol/codec/reply_description.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using base::description_of;

// The text is already produced when a row is built, so expect_all only compares finished strings.
struct Case {
  std::string text;
  std::string expected;
};

// A mismatch does not stop the loop, so one run reports the failing rows together. The trace
// carries the expected text, which tells the rows of a table apart.
void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(c.text, c.expected);
  }
}

// Whole floats keep one decimal, so TextSize{12} shows 12.0, and an empty optional shows None. The
// key in the last row holds a real tab, which must come out as a backslash and a t inside the
// quotes.
TEST(WireDescriptions, CommandsAreTheVariantTheyHold) {
  const domain::Paint red{domain::Paint::Solid{domain::Rgba{1, 0, 0, 1}, true}};
  const application::ThemeChoice dark{application::ThemeChoice::Value::Dark};
  expect_all({
      {description_of(Command{Command::HistoryUndo{}}), "HistoryUndo"},
      {description_of(Command{Command::SetTheme{dark}}), "SetTheme { theme: Dark }"},
      {description_of(Command{Command::SelectTool{Tool::Pen}}), "SelectTool { tool: Pen }"},
      {description_of(Command{Command::SelectionPaint{1, 0, red}}),
       "SelectionPaint { target: 1, index: 0, paint: Solid { color: Rgba { red: 1.0, green: 0.0, blue: 0.0, "
       "alpha: 1.0 }, enabled: true } }"},
      {description_of(Command{Command::SelectionDashes{2, {4, 2}}}),
       "SelectionDashes { stroke: 2, dashes: [4.0, 2.0] }"},
      {description_of(Command{Command::SetProperty{Property{Property::TextSize{12}}}}),
       "SetProperty { property: TextSize { value: 12.0 } }"},
      {description_of(Command{Command::SetProperty{Property{Property::MinWidth{std::nullopt}}}}),
       "SetProperty { property: MinWidth { value: None } }"},
      {description_of(Property{Property::ThemeList{}}), "ThemeList"},
      {description_of(Property{Property::EffectAdd{EffectKind::InnerShadow}}), "EffectAdd { kind: InnerShadow }"},
      {description_of(Command{Command::Cursor{1.5F, 2, KeyModifiers{true, false, true, false}}}),
       "Cursor { x: 1.5, y: 2.0, modifiers: KeyModifiers { command: true, shift: false, alt: true, control: false } }"},
      {description_of(Command{Command::Align{domain::Align::VerticalCenter}}), "Align { align: VerticalCenter }"},
      {description_of(Command{Command::Field{Command::FrameField::W, 10}}), "Field { field: W, value: 10.0 }"},
      {description_of(Command{Command::Click{10, 20, 3}}), "Click { x: 10.0, y: 20.0, count: 3 }"},
      {description_of(Command{Command::Key{"a\tb", true}}), R"(Key { key: "a\tb", pressed: true })"},
  });
}

// A record held through base::Shared is shown as the record itself, with no sign of the sharing
// around it.
TEST(WireDescriptions, EventsAreTheVariantTheyHoldWithSharedRecordsShownWhole) {
  // Only the scene and its name are set. The rest of the expected Status text therefore pins
  // defaults, such as zoom 1.0 and None for editing_path.
  Status status;
  status.scene = 0;
  status.scene_name = "Page";
  NodeView view;
  view.name = "Card";
  expect_all({
      {description_of(Event{Event::Deselected{}}), "Deselected"},
      {description_of(Event{Event::ToolChanged{Tool::Frame}}), "ToolChanged { tool: Frame }"},
      {description_of(Event{Event::Appearance{application::ThemeChoice{}, true}}),
       "Appearance { choice: System, dark: true }"},
      {description_of(Event{Event::Layers{
           base::Shared(std::vector<Layer>{Layer{true, false, std::nullopt, "Card", "frame", 1, true}}), 2, 3}}),
       R"(Layers { rows: [Layer { visible: true, locked: false, expanded: None, name: "Card", )"
       R"(icon: "frame", depth: 1, selected: true }], hidden: 2, view: 3 })"},
      {description_of(Event{Event::StatusChanged{base::Shared<Status>(status)}}),
       R"(StatusChanged { status: Status { editing_path: None, scene: 0, scene_name: "Page", three_d: false, )"
       "frames: 0, quads: 0, glyphs: 0, mesh_triangles: 0, instance_targets_rendered: 0, cpu_ms: 0.0, cpu_p50_ms: "
       "0.0, cpu_p99_ms: 0.0, cursor: [0.0, 0.0], viewport: [0.0, 0.0], zoom: 1.0, yaw: 0.0, pitch: 0.0, target: "
       "[0.0, 0.0, 0.0], journal_warning: None } }"},
      {description_of(Event{Event::Selected{base::Shared<Selection>(Selection{})}}),
       R"(Selected { selection: Selection { name: "", kind: "", count: 1, x: 0.0, y: 0.0, width: 0.0, height: )"
       "0.0, rotation: 0.0, opacity: None, corner_radius: None, visible: None, locked: None, clips_content: None, "
       "blend_mode: None, inspector: InspectorProperties { supported: [], values: [], numbers: [None, None, None, "
       "None], paints: None, strokes: None, effects: None, export_view: None } } }"},
  });
  const std::string node = description_of(Event{Event::Node{base::Shared<NodeView>(view)}});
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test. The record is too long to spell out here, so its start and one later field stand for it.
  EXPECT_EQ(node.rfind("Node { node: NodeView { note_kind: None, mask: false, masked_by: None, shape: None, ", 0), 0U)
      << node;
  // The comma and space before the name keep a longer field name that merely ends in "name" from
  // matching.
  EXPECT_NE(node.find(R"(, name: "Card", )"), std::string::npos) << node;
  // The expanded layout puts the field on a line of its own, indented by four spaces and closed by
  // a comma, which the one-line layout does not write after its last field.
  EXPECT_EQ(description_of(Event{Event::ToolChanged{Tool::Text}}, base::DescriptionLayout::Expanded),
            "ToolChanged {\n    tool: Text,\n}");
}

// An id is shown as its type's name with the value in parentheses, and a present optional id is
// wrapped in Some, as main is in the SceneList row.
TEST(WireDescriptions, RepliesShowTheRecordsTheyCarry) {
  const auto root = *RootId::from_value(2);
  // The single byte fills the first place and the others stay zero, hence
  // 0a000000-0000-0000-0000-000000000000 in the expected text.
  const domain::SceneId scene = domain::SceneId::from_bytes({0x0a});
  const domain::NodeId node = domain::NodeId::from_bytes({0x0b});
  // The transition is left alone, so the expected row also pins its defaults: 0 ms, Linear,
  // Dissolve and Left.
  domain::Interaction interaction;
  interaction.trigger.kind = domain::Trigger::AfterDelay{250};
  interaction.action.kind = domain::Action::ScrollTo{node};
  // The Exported row compares only the first 102 characters, which end right after "height: 3, ".
  // The two values that follow are not checked.
  expect_all({
      {describe_reply(Reply{Reply::ProjectRoots{{ProjectRootRow{root, "Work", "~/Work"}}}}),
       R"(ProjectRoots { rows: [ProjectRootRow { id: ProjectRootId(2), display_name: "Work", )"
       R"(display_path: "~/Work" }] })"},
      {describe_reply(Reply{Reply::Diagnostics{true, {SceneDiagnostic{scene, node, DiagnosticReason::SvgUse}}}}),
       "Diagnostics { truncated: true, rows: [SceneDiagnostic { scene: SceneId(0a000000-0000-0000-0000-000000000000), "
       "node: NodeId(0b000000-0000-0000-0000-000000000000), reason: SvgUse }] }"},
      {describe_reply(Reply{Reply::Exported{{root, "out/a.png"}, 4, 3, 48, domain::AssetId{}}}).substr(0, 102),
       R"(Exported { locator: ExportLocator { root: ProjectRootId(2), path: "out/a.png" }, width: 4, height: 3, )"},
      {describe_reply(Reply{Reply::Interactions{node, {interaction}}}),
       "Interactions { node: NodeId(0b000000-0000-0000-0000-000000000000), interactions: [Interaction { trigger: "
       "AfterDelay { ms: 250 }, action: ScrollTo { to: NodeId(0b000000-0000-0000-0000-000000000000) }, "
       "transition: Transition { duration_ms: 0, easing: Linear, kind: Dissolve, direction: Left } }] }"},
      {describe_reply(Reply{Reply::SceneList{std::nullopt, {SceneHandleRow{scene, true, "Orbit", false, scene}}}}),
       R"(SceneList { open: None, rows: [SceneHandleRow { id: SceneId(0a000000-0000-0000-0000-000000000000), )"
       R"(three_d: true, name: "Orbit", is_private: false, main: Some(SceneId(0a000000-0000-0000-0000-000000000000)) )"
       "}] }"},
      {describe_reply(Reply{Reply::State{{Event{Event::Deselected{}}, Event{Event::ToolChanged{Tool::Pen}}}}}),
       "State { events: [Deselected, ToolChanged { tool: Pen }] }"},
  });
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
