/*
 * Checks the JSON form of node records, node payloads and the nodes object by comparing exact
 * compact text and exact refusal messages. Many of the tests are tables whose rows run under
 * SCOPED_TRACE, so a failure names its row. Accepting tests write a value, print it compactly,
 * read that text back and compare the result with the original. Refusing tests hand text to
 * outcome, which gives either "ok" or the error message. The small text builders supply the valid
 * surroundings, so that the piece a row adds is what the reader stumbles on.
 */
#include "infrastructure/format/node_json.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/testing/json_cases.hpp"

namespace florn::infrastructure::format {
namespace FLORN_UNIT {

using domain::Node;
using domain::NodeData;
using testing::compact;
using testing::Context;
using testing::outcome;
using testing::read_from;
using testing::value_of;

// Names keep the order in which the object holds its members, so comparing the result with a
// vector checks order as well as presence.
std::vector<std::string> member_names(const json::Value& object) {
  std::vector<std::string> names;
  for (const auto& member : object.as_object()) names.emplace_back(member.name);
  return names;
}

// Uses EXPECT because GoogleTest's ASSERT macros return without a value and so do not compile in a
// function that returns one. A failed write is recorded with its message, and the caller goes on
// with a default value.
json::Value written(const Node& node) {
  auto value = node_to_json_value(node);
  EXPECT_TRUE(value) << value.error().message();
  return value ? *value : json::Value();
}

// Spelled exactly as compact output has it: members sorted by name, no spaces, floats with a
// fraction. It serves as expected text in the default node test and as input in record_with, so a
// change of spacing that the reader would accept still breaks the first use.
constexpr std::string_view kIdentity = R"({"rotation":[0.0,0.0,0.0,1.0],"scale":[1.0,1.0,1.0],"translation":[0.0,0.0,0.0]})";

// An absent parent is written as null and empty children as an empty array; these two are not left
// out at their defaults.
TEST(NodeJson, ADefaultNodeWritesExactlyItsRequiredMembers) {
  Node node;
  node.id = domain::NodeId::fresh();
  node.name = "Root";
  // Doubled braces are fmt's escape for one literal brace. The id is new on each run, so it has to
  // be formatted into the expected text. The whole record is compared, which makes an extra member
  // fail as surely as a missing one.
  EXPECT_EQ(compact(written(node)),
            fmt::format(R"({{"children":[],"data":{{"type":"group"}},"id":"{}","locked":false,"name":"Root",)"
                        R"("parent":null,"transform":{},"visible":true}})",
                        node.id, kIdentity));
}

// Each case moves one member away from its default, checks the text of that member alone, then
// reads the whole record back. The last check covers the other direction, a node with nothing
// changed.
TEST(NodeJson, OptionalMembersAppearOnlyAwayFromTheirDefaults) {
  const domain::NodeId child = domain::NodeId::fresh();
  // The member field is the JSON name, which can differ from the C++ one, as blendMode does from
  // blend_mode.
  struct Case {
    std::string label;
    std::function<void(Node&)> change;
    std::string member;
    std::string expected;
  };
  // The float nearest to 0.1 widens to a double that prints as 0.10000000149011612, so the
  // expected text is not 0.1. JSON has no NaN, and null stands in its place. Nested records drop
  // their own defaults too: sizing with only the height mode changed writes no width. The source
  // entries are given as b, a and come out as a, b.
  const std::vector<Case> cases = {
      {"opacity 0.1", [](Node& n) { n.opacity = 0.1F; }, "opacity", "0.10000000149011612"},
      {"opacity NaN", [](Node& n) { n.opacity = std::nanf(""); }, "opacity", "null"},
      {"mask", [](Node& n) { n.mask = true; }, "mask", "true"},
      {"children", [&](Node& n) { n.children = {child}; }, "children", fmt::format(R"(["{}"])", child)},
      {"blend", [](Node& n) { n.blend_mode = domain::BlendMode::Light; }, "blendMode", R"("light")"},
      {"constraints", [](Node& n) { n.constraints.vertical = domain::Anchor::End; }, "constraints",
       R"({"vertical":"end"})"},
      {"sizing", [](Node& n) { n.sizing.height.mode = domain::SizingMode::Hug; }, "sizing",
       R"({"height":{"mode":"hug"}})"},
      {"absolute", [](Node& n) { n.layout_position = domain::LayoutPosition::Absolute; }, "layoutPosition",
       R"("absolute")"},
      {"export", [](Node& n) { n.exports = {{domain::ExportFormat::Pdf, 2.0F, ""}}; }, "exports",
       R"([{"format":"pdf","scale":2.0}])"},
      {"warnings", [](Node& n) { n.import_warnings = {"w"}; }, "importWarnings", R"(["w"])"},
      {"source", [](Node& n) { n.source = {{"b", "2"}, {"a", "1"}}; }, "source", R"({"a":"1","b":"2"})"},
      {"fixed", [](Node& n) { n.scroll_position.kind = domain::ScrollPosition::Fixed{}; }, "scrollPosition",
       R"({"type":"fixed"})"},
      {"effects", [](Node& n) { n.effects = {domain::Effect{domain::Effect::LayerBlur{2.0F, true}}}; }, "effects",
       R"([{"enabled":true,"radius":2.0,"type":"layerBlur"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Node node;
    c.change(node);
    const json::Value value = written(node);
    const json::Value* member = value.find(c.member);
    // The assertion ends the whole test, later cases included, because the next line dereferences
    // the pointer.
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(compact(*member), c.expected);
    // The null written for NaN no longer holds the number, and NaN does not compare equal to
    // itself, so this case has no round trip to check.
    if (c.label == "opacity NaN") continue;
    // Reading the whole record, not just the changed member, also shows that the values the reader
    // fills in for absent members equal those of a newly made Node.
    auto read = read_from(compact(value), node_reader(), Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, node);
  }
  // Of the members in the table only children appears here, since it is written even when empty.
  // Its case above therefore tests the content, while the other cases also test that the member
  // appears at all.
  EXPECT_EQ(member_names(written(Node{})),
            (std::vector<std::string>{"children", "data", "id", "locked", "name", "parent", "transform", "visible"}));
}

// The argument is spliced in directly after the data member, so it must be empty or begin with a
// comma, as in a comma followed by "mask": true. The record names no parent, which lets a row add
// one and also shows that the member may be absent.
std::string record_with(std::string_view members) {
  return fmt::format(R"({{"id": "0190a000-0000-7000-8000-000000000001", "name": "n", "transform": {},)"
                     R"( "visible": true, "locked": false, "children": [], "data": {{"type": "group"}}{}}})",
                     kIdentity, members);
}

// Rows with several faults fix which one is reported. A record whose rotation has three numbers is
// refused for that, although its id is missing too: a bad value met while reading comes before the
// check for absent members.
TEST(NodeJson, TheRecordReaderRefusesTheFirstFault) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The array row with five elements is refused with length 6, because the number is the index of
  // the first element that must be there; the one at index 5 may be left off. The nine-element row
  // ends at data and passes, the rest taking defaults. Opacity 2.5 passes since the reader checks
  // the type, not the range. An unknown member such as comment is ignored in the node record, but
  // the sticky scroll position refuses offsetY. Null is accepted for parent, yet refused for mask
  // and source.
  const std::vector<Case> cases = {
      {R"({"id": "0190a000-0000-7000-8000-000000000001", "name": "n", "transform": {"translation": [0, 0, 0],)"
       R"( "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]}, "visible": true, "locked": false, "children": []})",
       "missing field `data`"},
      {R"({"name": "n", "locked": false})", "missing field `id`"},
      {R"({"id": "x", "visible": 1})",
       "UUID parsing failed: invalid character `x` at position 0, expected a hexadecimal digit or a hyphen"},
      {record_with(R"(, "opacity": "1")"), "invalid type: string \"1\", expected f32"},
      {record_with(R"(, "opacity": 2.5)"), "ok"},
      {record_with(R"(, "blendMode": "lighten", "opacity": "1")"),
       "unknown variant `lighten`, expected one of `normal`, `darken`, `multiply`, `linearBurn`, `colorBurn`, "
       "`light`, `screen`, `linearDodge`, `colorDodge`, `overlay`, `softLight`, `hardLight`, `difference`, "
       "`exclusion`, `hue`, `saturation`, `color`, `luminosity`"},
      {record_with(R"(, "blendMode": {"multiply": null})"), "ok"},
      {record_with(R"(, "mask": null)"), "invalid type: unit value, expected a boolean"},
      {record_with(R"(, "parent": null, "comment": 1)"), "ok"},
      {record_with(R"(, "styles": {"fill": "0190a000-0000-7000-8000-000000000001"})"),
       "unknown variant `fill`, expected one of `color`, `text`, `effect`, `strokeColor`, `textColor`"},
      {record_with(R"(, "source": {"from": 5})"), "invalid type: integer `5`, expected a string"},
      {record_with(R"(, "source": null)"), "invalid type: unit value, expected a map"},
      {record_with(R"(, "exports": [{"format": "svg", "scale": 1}])"),
       "unknown variant `svg`, expected one of `png`, `jpeg`, `webp`, `pdf`"},
      {record_with(R"(, "exports": [["pdf"]])"), "invalid length 1, expected struct ExportSetting with 3 elements"},
      {record_with(R"(, "scrollPosition": {"type": "sticky", "edge": "top", "offset": 10000.5, "until": "frameEnds"})"),
       "scroll_position.offset must be finite and in 0..=10000"},
      {record_with(R"(, "scrollPosition": {"type": "sticky", "offsetY": 1})"),
       "unknown field `offsetY`, expected one of `edge`, `offset`, `until`"},
      {R"(["0190a000-0000-7000-8000-000000000001", "n", [[0, 0, 0], [0, 0, 0, 1], [1, 1, 1]], true, false])",
       "invalid length 6, expected struct Node with 21 elements"},
      {R"(["0190a000-0000-7000-8000-000000000001", "n", [[0, 0, 0], [0, 0, 0, 1], [1, 1, 1]], true, false,)"
       R"( false, null, [], {"type": "group"}])",
       "ok"},
      {R"({"transform": {"translation": [0, 0, 0], "rotation": [0, 0, 1]}})",
       "invalid length 3, expected a sequence of 4 f32 values"},
      {R"({"transform": {"translation": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1, 1]}})",
       "invalid length 4, expected fewer elements in array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, node_reader(), Context::Tree), c.expected);
  }
}

// Each record and union variant is refused under its own name, and an array
// form under its own member count, wherever the node record or its payload
// holds it: a slip in one declaration would put another record's words in
// the message a person reads when a document does not open.
TEST(NodeJson, RefusalsNameEachRecordAndVariantWithItsMemberCount) {
  constexpr std::string_view kColor = R"({"red": 0, "green": 0, "blue": 0, "alpha": 1})";
  // Both arguments are JSON text placed as they are, so a row can break one half while the other
  // stays valid.
  auto mesh = [](std::string_view source, std::string_view material) {
    return fmt::format(R"({{"type": "mesh", "shading": "flat", "source": {}, "material": {}}})", source, material);
  };
  // The color fills two places through the numbered argument {0}, leaving the texture as the one
  // part that varies. The box source is valid, so the reader gets as far as the material.
  auto textured = [&](std::string_view texture) {
    return mesh(R"({"type": "box", "size": [1, 1, 1]})",
                fmt::format(R"({{"baseColor": {0}, "baseColorTexture": {1}, "metallic": 0, "roughness": 0,)"
                            R"( "emissive": {0}, "opacity": 1}})",
                            kColor, texture));
  };
  // As with record_with, the added members must begin with a comma. The required frame members are
  // all present, so a refusal comes from the added one.
  auto frame = [](std::string_view members) {
    return fmt::format(R"({{"type": "frame", "size": [1, 1], "fill": [], "cornerRadius": [0, 0, 0, 0],)"
                       R"( "clipsContent": false{}}})",
                       members);
  };
  // Wraps one style in a text payload with a single span, so the refusal has to come up through
  // the span and the list unchanged.
  auto span = [](std::string_view style) {
    return fmt::format(R"({{"type": "text", "spans": [{{"text": "a", "style": {}}}]}})", style);
  };
  // Starts with its own comma because the result goes through record_with. Each row pairs one
  // faulty half with a valid one.
  auto interaction = [](std::string_view trigger, std::string_view action) {
    return fmt::format(R"(, "interactions": [{{"trigger": {}, "action": {}}}])", trigger, action);
  };
  struct Case {
    bool payload;  // the text is a node's "data", else members of a node record
    std::string text;
    std::string expected;
  };
  // In the array form of a tagged union the first element is the tag and is not counted:
  // ["layerBlur", 1] has length 1 of 2, and ["innerShadow", [0, 0], 1, 1] has length 3 of 5. A
  // variant without members, such as auto, expects 0 elements after its tag. An array must also
  // spell out an optional last member that has no default: the scene texture is refused with the
  // id alone and accepted once null follows it.
  const std::vector<Case> cases = {
      {false, R"(, "effects": [["layerBlur", 1]])",
       "invalid length 1, expected struct variant Effect::LayerBlur with 2 elements"},
      {false, R"(, "effects": [["innerShadow", [0, 0], 1, 1]])",
       "invalid length 3, expected struct variant Effect::InnerShadow with 5 elements"},
      {false, R"(, "effects": [1])", "invalid type: integer `1`, expected internally tagged enum Effect"},
      {false, R"(, "interactions": [[]])", "invalid length 0, expected struct Interaction with 3 elements"},
      {false, R"(, "interactions": [5])", "invalid type: integer `5`, expected struct Interaction"},
      {false, interaction(R"(["afterDelay"])", R"({"type": "closeOverlay"})"),
       "invalid length 0, expected struct variant Trigger::AfterDelay with 1 element"},
      {false, interaction(R"({"type": "click"})", R"({"type": "navigate", "to": ["artboard"]})"),
       "invalid length 0, expected struct variant InteractionTarget::Artboard with 1 element"},
      {false, interaction(R"({"type": "click"})", R"({"type": "navigate", "to": 5})"),
       "invalid type: integer `5`, expected internally tagged enum InteractionTarget"},
      {false, R"(, "sizing": {"width": 1})", "invalid type: integer `1`, expected struct AxisSizing"},
      {true, R"({"type": "frame", "size": [1, 1], "fill": [["meshGradient", 1]], "cornerRadius": [0, 0, 0, 0]})",
       "invalid length 1, expected struct variant Paint::MeshGradient with 4 elements"},
      {true, frame(R"(, "strokes": [5])"), "invalid type: integer `5`, expected struct Stroke"},
      {true, frame(R"(, "autoLayout": 1)"), "invalid type: integer `1`, expected struct AutoLayout"},
      {true, frame(R"(, "autoLayout": {"padding": [1]})"), "invalid length 1, expected struct Padding with 4 elements"},
      {true, frame(R"(, "autoLayout": {"padding": 1})"), "invalid type: integer `1`, expected struct Padding"},
      {true, R"({"type": "frame", "size": [1, 1], "fill": [], "clipsContent": false, "cornerRadius": [1, 2]})",
       "invalid length 2, expected struct CornerRadius with 4 elements"},
      {true, R"({"type": "frame", "size": [1, 1], "fill": [], "clipsContent": false, "cornerRadius": 1})",
       "invalid type: integer `1`, expected struct CornerRadius"},
      {true, frame(R"(, "start": 5)"), "invalid type: integer `5`, expected internally tagged enum ScrollStart"},
      {true, R"({"type": "path", "fill": [], "subpaths": [], "shape": 1})",
       "invalid type: integer `1`, expected internally tagged enum Shape"},
      {true, R"({"type": "path", "fill": [], "subpaths": [], "shape": {"kind": "ellipse", "sides": 3}})",
       "unknown field `sides`, expected one of `start`, `sweep`, `ratio`"},
      {true, R"({"type": "path", "fill": [], "subpaths": [], "shape": {"kind": "polygon", "ratio": 1}})",
       "unknown field `ratio`, expected `sides` or `radius`"},
      {true, R"({"type": "path", "fill": [], "subpaths": [], "shape": {"kind": "star", "sides": 3}})",
       "unknown field `sides`, expected `points` or `ratio`"},
      {true, span("5"), "invalid type: integer `5`, expected struct TextStyle"},
      {true, span(R"(["Inter", 16, "bold", "italic", )" + std::string(kColor) + ", 0, 1]"),
       "invalid length 7, expected 6 elements in sequence"},
      {true, span(R"({"family": "I", "size": 1, "color": )" + std::string(kColor) + R"(, "weight": "semi bold"})"),
       "unknown variant `semi bold`, expected one of `thin`, `extraLight`, `light`, `regular`, `medium`, `semiBold`, "
       "`bold`, `extraBold`, `black`"},
      {true, span(R"({"family": "I", "size": 1, "color": )" + std::string(kColor) + R"(, "style": "bold"})"),
       "unknown variant `bold`, expected `normal` or `italic`"},
      {true, R"({"type": "text", "spans": [5]})", "invalid type: integer `5`, expected struct TextSpan"},
      {true, R"({"type": "text", "spans": [["Hi"]]})", "invalid length 1, expected struct TextSpan with 3 elements"},
      {true, R"({"type": "text", "spans": [], "lineHeight": ["absolute"]})",
       "invalid length 0, expected struct variant LineHeight::Absolute with 1 element"},
      {true, R"({"type": "text", "spans": [], "lineHeight": ["auto", 2]})",
       "invalid length 1, expected 0 elements in sequence"},
      {true, mesh(R"(["imported"])", R"([[1, 1, 1, 1], {"type": "none"}, 0, 0, [0, 0, 0, 1], 1])"),
       "invalid length 0, expected struct variant MeshSource::Imported with 1 element"},
      {true, mesh(R"({"type": "box", "size": [1, 1, 1]})", "null"),
       "invalid type: null, expected struct Material"},
      {true, textured(R"(["scene", "0190a000-0000-7000-8000-000000000001"])"),
       "invalid length 1, expected struct variant TextureSource::Scene with 2 elements"},
      {true, textured(R"(["scene", "0190a000-0000-7000-8000-000000000001", null])"), "ok"},
      {true, textured("5"), "invalid type: integer `5`, expected internally tagged enum TextureSource"},
      {true, R"({"type": "light", "kind": ["spot", 1], "color": [1, 1, 1, 1], "intensity": 1, "castsShadows": true})",
       "invalid length 1, expected struct variant LightKind::Spot with 2 elements"},
      {true, R"({"type": "environment", "intensity": 1, "rotation": 0, "background": "transparent"})",
       R"(invalid type: string "transparent", expected internally tagged enum Background)"},
      {true, R"({"type": "environment", "intensity": 1, "rotation": 0, "background": ["hdri", 1]})",
       "invalid length 1, expected 0 elements in sequence"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Payload rows go straight to the data reader. The others are spliced into a full record,
    // which already has a group as its data.
    if (c.payload) {
      EXPECT_EQ(outcome(c.text, &read_node_data, Context::Tree), c.expected);
    } else {
      EXPECT_EQ(outcome(record_with(c.text), node_reader(), Context::Tree), c.expected);
    }
  }
}

// Data whose type is not a known kind is kept as it stands and written again, so a document
// holding it loses nothing by being opened and saved.
TEST(NodeJson, PayloadsOfUnknownKindsSurviveUnchanged) {
  struct Case {
    std::string data;
    std::string written;
  };
  // Kind names are case-sensitive: "Frame" is unknown, and its size stays [1,2], where a real
  // frame would write [1.0,2.0]. Values survive, but members come out sorted by name. The last row
  // is the contrast: group is a known kind, so its extra children member is dropped.
  const std::vector<Case> cases = {
      {R"({"type": "widget", "b": 1, "a": {"type": 7}, "c": [-1, 1.5, "x", null]})",
       R"({"a":{"type":7},"b":1,"c":[-1,1.5,"x",null],"type":"widget"})"},
      {R"({"type": "Frame", "size": [1, 2]})", R"({"size":[1,2],"type":"Frame"})"},
      {R"({"type": ""})", R"({"type":""})"},
      {R"({"type": "group", "children": [1, 2]})", R"({"type":"group"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    auto data = read_from(c.data, &read_node_data, Context::Tree);
    ASSERT_TRUE(data) << data.error().message();
    auto again = node_data_to_json_value(*data);
    ASSERT_TRUE(again);
    EXPECT_EQ(compact(*again), c.written);
  }
  auto widget = read_from(R"({"type": "widget", "a": 1})", &read_node_data, Context::Tree);
  ASSERT_TRUE(widget);
  // The type name is stored apart from the payload, which keeps just the other members. The writer
  // has to join the two again, as the table above shows.
  EXPECT_EQ(widget->get_if<domain::UnknownNode>()->type_name, "widget");
  EXPECT_EQ(compact(widget->get_if<domain::UnknownNode>()->payload), R"({"a":1})");

  // One message covers an absent type, a type that is not a string, and data that is not an
  // object. The array form is refused here, though unions inside the payload accept it.
  for (const char* text : {R"({"type": 3})", R"({"kind": "frame"})", R"(["frame"])", "null", "{}"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(outcome(text, &read_node_data, Context::Tree), "node data requires a string type");
  }
  // Kept members that are not an object cannot be written.
  NodeData broken{domain::UnknownNode{"widget", json::Value::array({})}};
  ASSERT_FALSE(node_data_to_json_value(broken));
  EXPECT_EQ(node_data_to_json_value(broken).error().message(), "unknown node payload must be an object");
}

// Moves every omittable frame member away from its default, so the full frame writes all of them.
// A new omittable member should be set here and added to the expected names. The four corners
// differ, so a swap made by the writer or the reader alone breaks the round trip.
domain::Frame sample_frame() {
  domain::Frame frame = domain::Frame::with_size(100.0F, 40.0F);
  frame.strokes = {domain::Stroke::solid({0.0F, 0.0F, 0.0F, 1.0F}, 1.5F)};
  frame.corner_radius = {1.0F, 2.0F, 3.0F, 4.0F};
  frame.clips_content = false;
  // The layout itself has default contents; being present is enough for the member to be written.
  frame.auto_layout = domain::AutoLayout{};
  frame.scroll = domain::ScrollAxis::Both;
  frame.snap = domain::ScrollSnap::Page;
  frame.scrollbars = domain::ScrollbarMode::Never;
  frame.bounce = false;
  // The id belongs to no node in the test. The payload reader takes it without looking it up.
  frame.start.kind = domain::ScrollStart::Layer{domain::NodeId::fresh()};
  return frame;
}

TEST(NodeJson, FramesRoundTripAndLeaveDefaultsOut) {
  const domain::Frame plain = domain::Frame::with_size(100.0F, 40.0F);
  auto plain_written = node_data_to_json_value(NodeData{plain});
  ASSERT_TRUE(plain_written);
  // These five are written whatever their values. The full frame below adds seven more, among them
  // bounce, which is left out while it is true.
  EXPECT_EQ(member_names(*plain_written),
            (std::vector<std::string>{"clipsContent", "cornerRadius", "fill", "size", "type"}));
  EXPECT_EQ(compact(*plain_written->find("size")), "[100.0,40.0]");

  const domain::Frame full = sample_frame();
  auto full_written = node_data_to_json_value(NodeData{full});
  ASSERT_TRUE(full_written);
  EXPECT_EQ(member_names(*full_written),
            (std::vector<std::string>{"autoLayout", "bounce", "clipsContent", "cornerRadius", "fill", "scroll",
                                      "scrollbars", "size", "snap", "start", "strokes", "type"}));
  // The plain frame tests the defaults that the reader supplies, the full one the members that are
  // actually in the text.
  for (const domain::Frame& frame : {plain, full}) {
    auto value = node_data_to_json_value(NodeData{frame});
    ASSERT_TRUE(value);
    auto read = read_from(compact(*value), &read_node_data, Context::Tree);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, NodeData{frame});
  }

  struct Case {
    std::string text;
    std::string expected;
  };
  // An integer type in a fill is taken as a variant index: 1 is accepted and reading goes on to
  // the bad gradient stop, while 4 lies outside the four variants. Both fill rows also lack
  // cornerRadius, but the bad value is reported first. The last row shows what is tolerated: an
  // enum written as an object with one member holding null or an empty object, a null autoLayout,
  // and an unknown member.
  const std::vector<Case> cases = {
      {R"({"type": "frame"})", "missing field `size`"},
      {R"({"type": "frame", "size": [1, 2], "fill": []})", "missing field `cornerRadius`"},
      {R"({"type": "frame", "size": [1, 2], "fill": [], "cornerRadius": [0, 0, 0, 0], "clipsContent": 1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"type": "frame", "size": [1, 2], "fill": [], "cornerRadius": [0, 0, 0, 0], "clipsContent": true,)"
       R"( "scroll": "sideways"})",
       "unknown variant `sideways`, expected one of `horizontal`, `vertical`, `both`"},
      {R"({"type": "frame", "size": [1, 2], "fill": [{"type": 1, "gradient": [0]}], "clipsContent": true})",
       "invalid type: integer `0`, expected string or map"},
      {R"({"type": "frame", "size": [1, 2], "fill": [{"type": 4}]})",
       "invalid value: integer `4`, expected variant index 0 <= i < 4"},
      {R"({"type": "frame", "size": [1, 2], "fill": [], "cornerRadius": [0, 0, 0, 0], "clipsContent": true,)"
       R"( "start": {"type": "layer"}})",
       "missing field `node`"},
      {R"({"type": "frame", "size": [1, 2], "fill": [], "cornerRadius": [0, 0, 0, 0], "clipsContent": true,)"
       R"( "scroll": {"both": null}, "snap": {"page": {}}, "autoLayout": null, "bounce": true, "guides": 1})",
       "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(outcome(c.text, &read_node_data, Context::Tree), c.expected);
  }
}

// Covers duplicate names, names that are not ids, the wrong JSON type, the empty object and the
// order of writing.
TEST(NodeJson, TheNodesObjectChecksItsNamesAndIds) {
  const std::string record = record_with("");
  const std::string lower = "0190a000-0000-7000-8000-00000000000a";
  const std::string upper = "0190A000-0000-7000-8000-00000000000A";
  // The names differ as text but spell one id, so the check has to compare parsed ids. The message
  // prints the id in lower case, although the second name was in upper case.
  EXPECT_EQ(outcome(fmt::format(R"({{"{}": {}, "{}": {}}})", lower, record, upper, record), &read_nodes,
                    Context::Tree),
            "duplicate node identifier " + lower);
  // The name is parsed before its value is read, so the 5 is never reported. Only the first 21
  // characters are compared, the length of the fixed prefix with its final space; the rest depends
  // on the bad name.
  EXPECT_EQ(outcome(fmt::format(R"({{"root": 5}})"), &read_nodes, Context::Tree).substr(0, 21),
            "UUID parsing failed: ");
  EXPECT_EQ(outcome("[]", &read_nodes, Context::Tree),
            "invalid type: sequence, expected a map from unique node identifiers to nodes");
  auto empty = read_from("{}", &read_nodes, Context::Tree);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // Written in id order, whatever the order of insertion.
  domain::OrderedNodes nodes;
  Node first;
  // The expected order rests on fresh giving rising ids, so first must draw its id before second
  // does. Inserting them the other way round then makes insertion order and id order differ.
  first.id = domain::NodeId::fresh();
  Node second;
  second.id = domain::NodeId::fresh();
  nodes.insert(second.id, second);
  nodes.insert(first.id, first);
  json::Value::Object object;
  ASSERT_TRUE(nodes_member_to_json(object, "nodes", nodes));
  // The object was empty before the call, so the nodes member is at index 0.
  EXPECT_EQ(member_names(object[0].value), (std::vector<std::string>{first.id.to_string(), second.id.to_string()}));
  auto read = read_from(compact(object[0].value), &read_nodes, Context::Tree);
  ASSERT_TRUE(read);
  // The original was filled second then first, and the text lists first then second, so equality
  // must not depend on insertion order.
  EXPECT_EQ(*read, nodes);
}

}  // namespace
}  // namespace florn::infrastructure::format
