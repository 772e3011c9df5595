/*
 * Checks Event::decode and encode, and the node and path records inside events, against wire lines
 * spelled out by hand. wire_line joins fields with US, and RS opens each row that follows.
 * Refusals are tested by taking a record that reads well and breaking one thing in it, so the
 * tests first make sure that the unbroken form is accepted or that the text to be broken is really
 * there. The record tests start from full_frame, which fills in the optional parts, and then clear
 * what a given kind may not have.
 */
#include "protocol/codec/event.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/codec/node_record.hpp"
#include "protocol/testing/node_records.hpp"
#include "protocol/testing/wire_line.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using testing_records::full_frame;
using testing_records::kNode;

// Kept as std::string rather than char so that a literal on either side of a plus sign joins into
// text.
const std::string US = "\x1f";
const std::string RS = "\x1e";

// The text is printed escaped, since the separators in it would be invisible in a failure message.
void expect_refused(const std::vector<std::string>& texts) {
  for (const auto& text : texts) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_EQ(Event::decode(text), std::nullopt);
  }
}

TEST(Event, SimpleEventsAndTheirRefusals) {
  EXPECT_EQ(Event::decode("desel"), Event{Event::Deselected{}});
  // Extra fields are ignored after "desel" and after the scene number below, whereas appearance
  // and identity refuse them.
  EXPECT_EQ(Event::decode("desel" + US + "x"), Event{Event::Deselected{}});
  EXPECT_EQ(Event::decode(wire_line({"scene", "3", "x"})), Event{Event::SceneActivated{3}});
  EXPECT_EQ(Event::decode(wire_line({"appearance", "dark", "1"})),
            (Event{Event::Appearance{{application::ThemeChoice::Value::Dark}, true}}));
  EXPECT_EQ(Event::decode(wire_line({"tool", "pen"})), Event{Event::ToolChanged{Tool::Pen}});
  EXPECT_EQ(Event::decode(wire_line({"prototypemode", "4", "2", "1"})), (Event{Event::PrototypeMode{4, 2, true}}));
  EXPECT_EQ(Event::decode(wire_line({"picked", "0"})), Event{Event::Picked{}});
  EXPECT_EQ(Event{Event::Picked{}}.encode(), "picked" + US + "0");
  // The empty field after the count means that no theme is active; the names follow as rows.
  EXPECT_EQ(Event::decode(wire_line({"themes", "3", ""}) + RS + "A"),
            (Event{Event::ThemeLibrary{3, {"A"}, std::nullopt}}));
  // An empty active name is written as none.
  EXPECT_EQ(Event{(Event::ThemeLibrary{3, {"A"}, ""})}.encode(), wire_line({"themes", "3", ""}) + RS + "A");
  // Flags must be exactly 0 or 1, so "11" and "2" fail. The numbers here are refused with a
  // leading zero or plus sign, a kind list may not repeat a kind or end in a comma, and a picked
  // count of 2 does not fit a single record. The tag itself is case-sensitive, as "Desel" shows.
  expect_refused({
      wire_line({"appearance", "dark", "11"}),
      wire_line({"appearance", "dark", "2"}),
      wire_line({"appearance", "dark", "1", ""}),
      wire_line({"identity", "a", "b", "c"}),
      wire_line({"prototypemode", "04", "2", "1"}),
      wire_line({"stylelibrary", "+5", "", "", ""}),
      wire_line({"stylelibrary", "5", "color,color", "", ""}),
      wire_line({"stylelibrary", "5", "color,", "", ""}),
      wire_line({"picked", "2"}) + RS + encode_node_view(full_frame()),
      wire_line({"scenes", "0"}) + RS + wire_line({"a", "b", "2d"}),
      "componentrefused" + US + "a" + US + "b",
      "themepackage" + US + "{}",
      "node",
      "nodes",
      "sel",
      "Desel",
  });
}

TEST(Event, ComponentViewKeepsItsInvariants) {
  // Without a main the flag is 0 and both the current index and the name are written empty.
  ComponentView none{7, std::nullopt, std::nullopt, {}, {}};
  EXPECT_EQ(Event::decode(wire_line({"component", "7", "0", "", ""})), Event{Event::Component{none}});
  const std::string main = RS + wire_line({"main", "B"});
  const std::string override = RS + wire_line({"override", "x", "corner radius"});
  // The current index 0 points at "B", the first main row. On the wire the main rows come before
  // the override rows.
  ComponentView full{7, "A", 0, {"B"}, {{"x", domain::OverrideKey::CornerRadius}}};
  EXPECT_EQ(Event::decode(wire_line({"component", "7", "1", "0", "A"}) + main + override),
            Event{Event::Component{full}});
  EXPECT_EQ(Event{Event::Component{full}}.encode(), wire_line({"component", "7", "1", "0", "A"}) + main + override);
  // Among the broken forms are a name beside a flag of 0, a current index of 0 with no main row to
  // point at, and an override row placed before a main row.
  expect_refused({
      wire_line({"component", "7", "0", "", "A"}),
      wire_line({"component", "7", "1", "0", "A"}),
      wire_line({"component", "7", "1", "", "A"}) + override + main,
      wire_line({"component", "07", "0", "", ""}),
      wire_line({"component", "7", "0", "", "", ""}),
      wire_line({"component", "7", "1", "", "A"}) + RS + wire_line({"override", "x", "color"}),
  });
}

// Follows one status through its full form, the short form that lacks the trailing fields, the
// form with a warning and the refused ones.
TEST(Event, StatusTimingsAndTrailingFields) {
  Status status;
  status.scene = 2;
  status.scene_name = "Main";
  status.three_d = true;
  status.frames = 9;
  status.quads = 1, status.glyphs = 2, status.mesh_triangles = 3, status.instance_targets_rendered = 4;
  status.cursor = {1.5F, 2}, status.viewport = {800, 600};
  // A third has no exact decimal form and is written as 0.33333, so the value read back differs
  // from the one set here.
  status.zoom = 1.0F / 3.0F;
  status.cpu_ms = 1.25, status.cpu_p50_ms = 0.5, status.cpu_p99_ms = 3;
  const Event event{Event::StatusChanged{base::Shared<Status>(status)}};
  const std::string text = event.encode();
  // The instance target count 4 stands after the editing path, apart from the other counts. The
  // view's floats have five decimals and the timings six.
  EXPECT_EQ(text, wire_line({"status", "2", "Main", "3d", "9", "1", "2", "3", "1.50000", "2.00000", "800.00000",
                             "600.00000", "0.33333", "0.00000", "0.00000", "0.00000", "0.00000", "0.00000", "-", "4",
                             "1.250000", "0.500000", "3.000000"}));
  // Texts are compared instead of values because of the rounded zoom; writing the rounded value
  // again must give the same line.
  EXPECT_EQ(Event::decode(text)->encode(), text);

  // The last four fields read as 0 when absent; -0 passes as 0.
  const std::string head = wire_line({"status", "-1", "", "2d", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0",
                                      "0", "0", "0", "0", kNode});
  const auto short_status = Event::decode(head);
  ASSERT_TRUE(short_status);
  const Status& read = *std::get<Event::StatusChanged>(short_status->value).status;
  EXPECT_EQ(read.instance_targets_rendered, 0u);
  EXPECT_EQ(read.cpu_ms, 0.0);
  EXPECT_EQ(read.editing_path, parse_node_id(kNode));
  // A plus sign is accepted in this count, unlike in the stylelibrary number above.
  EXPECT_TRUE(Event::decode(head + US + "+5" + US + "-0"));

  // The journal's warning, when there is one, comes last; an empty field
  // reads as none.
  status.journal_warning = "Unsaved work at risk: Permission denied";
  const std::string warned = Event{Event::StatusChanged{base::Shared<Status>(status)}}.encode();
  EXPECT_EQ(warned, text + US + "Unsaved work at risk: Permission denied");
  EXPECT_EQ(std::get<Event::StatusChanged>(Event::decode(warned)->value).status->journal_warning,
            status.journal_warning);
  // One more separator adds an empty last field, which is still a valid line.
  EXPECT_FALSE(std::get<Event::StatusChanged>(Event::decode(text + US)->value).status->journal_warning);
  status.journal_warning.reset();

  // The writer puts out a negative timing as it is and the reader refuses it. The search for
  // -1.000000 makes sure that the refused line really holds it.
  status.cpu_ms = -1;
  const std::string negative = Event{Event::StatusChanged{base::Shared<Status>(status)}}.encode();
  EXPECT_NE(negative.find("-1.000000"), std::string::npos);
  // After head come the instance count and then the first timing, so these lines try an infinite
  // timing, a negative count and a timing that is present but empty. Only a missing field reads as
  // 0. The last line swaps the node id at the end of head for "x".
  expect_refused({negative, head + US + "1" + US + "inf", head + US + "-1", head + US + "1" + US + "",
                  head.substr(0, head.size() - kNode.size()) + "x"});
}

TEST(Event, LayersAndStyleLibraryRows) {
  // The name is split into two literals because "\x1fb" would be read as one longer hex escape. It
  // holds a separator, so it also tests that layer names are escaped.
  Event::Layers layers{base::Shared(std::vector<Layer>{{true, false, std::nullopt, "a\x1f" "b", "frame", 2, true},
                                                     {false, true, false, "", "text", 0, false}}),
                       3, 5};
  const Event event{layers};
  EXPECT_EQ(Event::decode(event.encode()), event);
  // Every row carries its list's stamp; rows of one list that disagree on it
  // are no list the editor writes.
  const std::string line = event.encode();
  // Finds the stamp 5 of the last row. The assertion below that it lies past the last RS makes
  // sure that no earlier row is hit.
  const std::size_t second = line.rfind(US + "5" + US);
  ASSERT_NE(second, std::string::npos);
  ASSERT_GT(second, line.rfind(RS));
  std::string mixed = line;
  // The match begins at the separator, so the digit is one further on. Only the second row now
  // says 6, while the first still says 5.
  mixed[second + 1] = '6';
  EXPECT_EQ(Event::decode(mixed), std::nullopt);
  // A list without rows writes no stamp and reads back without one.
  EXPECT_EQ(Event::decode(line.substr(0, line.find(RS))), (Event{Event::Layers{{}, 3}}));
  StyleLibraryView library{1,
                           {domain::StyleKind::Color, domain::StyleKind::TextColor},
                           {},
                           {domain::StyleKind::Effect},
                           {{domain::StyleKind::Text, "Body", 4, Applied::Mixed}}};
  const Event styles{Event::StyleLibrary{library}};
  // The three kind lists are separate fields, and an empty list is an empty field. The applied
  // state closes the row.
  EXPECT_EQ(styles.encode(), wire_line({"stylelibrary", "1", "color,textColor", "", "effect"}) + RS +
                                 wire_line({"text", "Body", "4", "mixed"}));
  EXPECT_EQ(Event::decode(styles.encode()), styles);
}

TEST(Event, SelectionRecord) {
  Selection selection;
  selection.name = "Card";
  selection.kind = "frame";
  // As a float this lies slightly above 10.005, so two decimals give 10.01, and that is the value
  // read back below.
  selection.x = 10.005F;
  selection.count = 2;
  // A selection's blend mode does not survive the trip: Darken is written as "normal" and reads
  // back as Normal.
  selection.blend_mode = domain::BlendMode::Darken;
  // The sign of the last zero is kept, so the field reads 0,0,0,-0. That text also serves as the
  // mark that with_radii looks for.
  selection.corner_radius = std::array<float, 4>{0, 0, 0, -0.0F};
  const Event event{Event::Selected{base::Shared<Selection>(selection)}};
  const std::string text = event.encode();
  // Only the leading fields are compared here; the inspector is checked through the value that is
  // read back.
  EXPECT_TRUE(text.starts_with(wire_line({"sel", "Card", "frame", "10.01", "0.00", "0.00", "0.00", "0.00", "2", "",
                                          "0,0,0,-0", "", "", "", "normal", ""})));
  const auto read = Event::decode(text);
  ASSERT_TRUE(read);
  const Selection& back = *std::get<Event::Selected>(read->value).selection;
  EXPECT_EQ(back.x, 10.01F);
  EXPECT_EQ(back.blend_mode, domain::BlendMode::Normal);
  EXPECT_EQ(back.inspector, selection.inspector);
  EXPECT_EQ(read->encode(), text);

  // Gives the same line with other radii. The 8 is the length of the replaced "0,0,0,-0".
  auto with_radii = [&](const std::string& radii) {
    std::string changed = text;
    changed.replace(changed.find("0,0,0,-0"), 8, radii);
    return changed;
  };
  // Shows that a changed line can still be read, so the refusals below come from the radii: three
  // numbers in place of four, and an infinite one.
  EXPECT_TRUE(Event::decode(with_radii("1,2,3,4")));
  selection.count = 0;
  expect_refused({with_radii("1,2,3"), with_radii("1,2,3,inf"), text + US,
                  Event{Event::Selected{base::Shared<Selection>(selection)}}.encode()});
}

// ---- node and path records

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is changed. A missing match fails the test, since an unchanged text would
  // no longer test what the caller means. EXPECT is used because gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The record cut right after its resolved appearance field.
std::string head_only(const NodeView& view) {
  NodeView plain = view;
  // With no resolved appearance its field is a plain 0, which gives the search below a known text.
  // The view passed in must already have automatic layout position, no mask and no masked_by.
  plain.resolved_appearance.reset();
  const std::string text = encode_node_view(plain);
  const std::string end = US + "0" + US + "auto" + US + "0" + US;
  // Searches from the back because the same short run of fields could also occur earlier in the
  // record.
  const auto at = text.rfind(end);
  EXPECT_NE(at, std::string::npos);
  // Keeps the separator and the 0 of the resolved appearance, two characters, and drops the tail.
  return text.substr(0, at + 2);
}

// The full frame has to read back equal alone, inside a node event, and as one of two records in a
// nodes event.
TEST(NodeRecord, EveryFieldReadsBack) {
  const NodeView frame = full_frame();
  const std::string text = encode_node_view(frame);
  EXPECT_EQ(decode_node_view(text), frame);
  EXPECT_EQ(Event::decode("node" + US + text), (Event{Event::Node{base::Shared<NodeView>(frame)}}));
  const Event nodes{Event::Nodes{{frame, full_frame(1)}, 4}};
  EXPECT_EQ(Event::decode(nodes.encode()), nodes);
}

TEST(NodeRecord, TailDefaultsAndShortening) {
  // The tail is dropped only when nothing in it differs from its default, so the steps below clear
  // the scroll settings, the span styles, the resolved strokes and the mask fields one by one.
  NodeView frame = full_frame();
  frame.scroll_position = {};
  frame.scroll_behaviour = domain::FrameScrollBehaviour{};
  frame.text_spans[0].color_style.reset();
  frame.resolved_appearance->strokes.reset();
  frame.resolved_appearance->text_spans[0].color_style.reset();
  frame.layout_position = domain::LayoutPosition::Auto;
  frame.mask = false;
  frame.masked_by.reset();
  // Nothing after T3 differs from its default: the record ends there.
  const std::string text = encode_node_view(frame);
  EXPECT_TRUE(text.ends_with(US + "auto" + US + "0" + US)) << text.substr(text.size() - 20);
  EXPECT_EQ(decode_node_view(text), frame);

  // Ending at the resolved appearance gives the tail defaults; a frame gets
  // the default scroll behaviour and needs clips_content.
  const std::string head = head_only(frame);
  const auto read = decode_node_view(head);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->layout_position, domain::LayoutPosition::Auto);
  // The cut record says nothing about scrolling; the reader supplies this value because the node
  // is a frame.
  EXPECT_EQ(read->scroll_behaviour, domain::FrameScrollBehaviour{});
  EXPECT_EQ(read->scroll_position, domain::ScrollPosition{});
  // The field before "vertical" is clips_content, and "-" makes it absent.
  EXPECT_FALSE(decode_node_view(replaced(head, US + "1" + US + "vertical" + US, US + "-" + US + "vertical" + US)));
}

// Breaks one rule at a time, in a frame for the scroll pair and the record's end, and in a text
// node for the rest.
TEST(NodeRecord, RefusesBrokenRecords) {
  const NodeView frame = full_frame();
  const std::string text = encode_node_view(frame);
  // The record's last field is an escaped JSON array of the scroll position and the scroll
  // behaviour.
  const std::string pair = escape_field(
      "[" + std::string(R"({"type":"fixed"})") + "," + R"({"snap":"off","scrollbars":"whileScrolling","bounce":false,"start":{"type":"top"}})" + "]");
  // An ASSERT, because the replacement in the next step needs this exact text at the end.
  ASSERT_TRUE(text.ends_with(pair));
  // Null means no behaviour, which a frame may not have.
  const std::string null_behaviour = replaced(text, pair, escape_field(R"([{"type":"fixed"},null])"));

  NodeView text_node = frame;
  text_node.kind = "text";
  text_node.clips_content.reset();
  text_node.scroll.reset();
  text_node.scroll_behaviour.reset();
  text_node.scroll_position = {};
  const std::string plain_text = encode_node_view(text_node);
  // The plain text node must be accepted, or the refusals of its changed copies would prove
  // nothing.
  EXPECT_TRUE(decode_node_view(plain_text));
  NodeView with_behaviour = text_node;
  with_behaviour.scroll_behaviour = domain::FrameScrollBehaviour{};
  // The Fixed position differs from the default, so the scroll pair cannot be left out of the
  // record.
  with_behaviour.scroll_position = domain::ScrollPosition{domain::ScrollPosition::Fixed{}};
  NodeView note = text_node;
  // The kind alone is changed and note_kind stays empty, which makes the record invalid; the end
  // of this test adds the missing kind.
  note.kind = "note";
  NodeView shaped = text_node;
  // The outer star takes the successful reading and the inner one the shape that is present. A
  // text node may not carry a shape.
  shaped.shape = **decode_shape("polygon,6,10");
  NodeView descending = text_node;
  // The kinds are set again after the swap, so Text now stands before Color; the styles must be in
  // ascending order of kind.
  std::swap(descending.styles[0], descending.styles[1]);
  descending.styles[0].kind = domain::StyleKind::Text;
  descending.styles[1].kind = domain::StyleKind::Color;
  NodeView twice = text_node;
  // The first style is Color already, so the kind now occurs twice.
  twice.styles[1].kind = domain::StyleKind::Color;
  NodeView big_scale = text_node;
  // Just above the largest accepted scale, 16, which is tried further down; a scale of 0 is
  // refused as well.
  big_scale.exports[0].scale = 16.5F;
  NodeView zero_scale = text_node;
  zero_scale.exports[0].scale = 0;
  NodeView rotated = text_node;
  rotated.rotation_degrees = 180.5F;
  NodeView spans = text_node;
  // Three copies of one span are written as three style ids joined by commas. The replacement
  // below leaves two entries for three spans.
  spans.text_spans = {spans.text_spans[0], spans.text_spans[0], spans.text_spans[0]};

  // The last replacements put "darken" where the record had "multiply", leave a radius list of
  // three numbers, and announce six styles where two follow. The first entries add a field after
  // the last one, empty or not.
  for (const auto& bad : {
           null_behaviour,
           text + US,
           text + US + "x",
           encode_node_view(with_behaviour),
           encode_node_view(note),
           encode_node_view(shaped),
           encode_node_view(descending),
           encode_node_view(twice),
           encode_node_view(big_scale),
           encode_node_view(zero_scale),
           encode_node_view(rotated),
           replaced(encode_node_view(spans), "," + testing_records::kStyle + "," + testing_records::kStyle,
                    "-,-"),
           replaced(plain_text, US + "multiply" + US, US + "darken" + US),
           replaced(plain_text, "1,2,3,4", "1,2,3"),
           replaced(plain_text, US + "2" + US + "color" + US, US + "6" + US + "color" + US),
       }) {
    SCOPED_TRACE(testing::PrintToString(bad.substr(0, 60)));
    EXPECT_EQ(decode_node_view(bad), std::nullopt);
  }

  // Rotation ±180, scale 16, and a present but empty source name that reads
  // back as none.
  NodeView edge = text_node;
  edge.rotation_degrees = -180;
  edge.exports[0].scale = 16;
  EXPECT_EQ(decode_node_view(encode_node_view(edge)), edge);
  edge.rotation_degrees = 180;
  edge.image_source_name = "";
  // Only this field is compared, since the record as a whole differs from edge: an empty name went
  // in and none came out.
  EXPECT_EQ(decode_node_view(encode_node_view(edge))->image_source_name, std::nullopt);

  // A note needs its kind; an empty kind field is no kind.
  note.note_kind = domain::NoteKind::Prompt;
  // The same note was refused above while it had no kind.
  EXPECT_EQ(decode_node_view(encode_node_view(note)), note);
}

TEST(NodeRecord, FieldReaders) {
  // The outer optional says that the text was read and the inner one that there are no radii, so
  // both have to be looked at.
  const auto absent = decode_corner_radii("-");
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);
  EXPECT_TRUE(decode_corner_radii("0,0,0,-0"));
  // Wrong counts, an infinite value, a negative radius and one beyond the accepted range all fail.
  // The empty text fails too, because only "-" means absent.
  for (const char* bad : {"1,2,3", "1,2,3,4,5", "1,2,3,inf", "-1,0,0,0", "16777216,0,0,0", ""}) {
    EXPECT_FALSE(decode_corner_radii(bad)) << bad;
  }
  EXPECT_EQ(parse_rotation_degrees("179.9"), 179.9F);
  EXPECT_FALSE(parse_rotation_degrees("180.5"));
  std::vector<domain::TextSpan> none;
  // The list needs one entry for each span: the empty text fits no spans, and "-" fits one span
  // without a style.
  EXPECT_TRUE(decode_span_color_styles("", none));
  std::vector<domain::TextSpan> one(1);
  EXPECT_FALSE(decode_span_color_styles("", one));
  EXPECT_TRUE(decode_span_color_styles("-", one));
}

// A path's bounds must be there when it has segments, and they must be in order.
TEST(PathRecord, BoundsFollowTheSegments) {
  PathView path;
  path.node = full_frame();
  path.node.kind = "path";
  path.node.clips_content.reset();
  path.node.scroll.reset();
  path.node.scroll_behaviour.reset();
  path.node.scroll_position = {};
  // Held in a named string because the iterator reads from this text and must not outlive it. It
  // describes one subpath with a single line from 0,0 to 5,5.
  const std::string geometry_fields = wire_line({"1", "0", "0", "0", "1", "l", "5", "5"});
  FieldIter geometry = split_fields(geometry_fields, '\x1f');
  path.subpaths = *decode_subpaths(geometry, GeometryCheck::Lenient);
  // Has to enclose the line above, so it runs from 0,0 to 5,5.
  path.local_bounds = LocalBounds{0, 0, 5, 5};
  const Event event{Event::Path{base::Shared<PathView>(path)}};
  EXPECT_EQ(Event::decode(event.encode()), event);

  const std::string text = encode_path_view(path);
  PathView frame_kind = path;
  frame_kind.node.kind = "frame";
  // On the wire the bounds are a 1 and four numbers, or a lone 0 for none. The first text drops
  // the bounds although there is a segment, and the second has 5 and 4 in the wrong order. The
  // others are a node that is not a path and a record cut off after its first field.
  for (const auto& bad : {replaced(text, wire_line({"1", "0", "0", "5", "5"}), "0"),
                          replaced(text, wire_line({"1", "0", "0", "5", "5"}), wire_line({"1", "5", "0", "4", "5"})),
                          encode_path_view(frame_kind), std::string("1")}) {
    SCOPED_TRACE(testing::PrintToString(bad.substr(0, 40)));
    EXPECT_EQ(decode_path_view(bad), std::nullopt);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::protocol
