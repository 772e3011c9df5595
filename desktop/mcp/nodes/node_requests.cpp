/*
 * Turns a tool's arguments into one line of text by comparing the tool name and letting a `Line`
 * gather the fields in a fixed order. Absent members read as null and become empty fields, so the
 * fields after them keep their positions. Composite values are packed into single fields: commas
 * inside a shape or a paint, semicolons between paints and between dash runs. An unknown paint
 * type is the one failure below `encode`; it travels up from `paint_text` through `encode_paints`
 * as an unexpected string, and the half-built line is dropped.
 */
#include "mcp/nodes/node_requests.hpp"

#include <utility>
#include <vector>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "protocol/wire/escape.hpp"

namespace florn::mcp::nodes {

namespace {

using json::Value;

// Stands in a shared null for an absent member, so callers can chain lookups without testing
// pointers. The result otherwise refers into `object`, which must outlive it; do not pass a
// temporary whose member is kept.
const Value& member(const Value& object, std::string_view name) {
  static const Value null;
  const Value* found = object.find(name);
  return found == nullptr ? null : *found;
}

// The element at `index`, null past the end or for a non-array.
const Value& element(const Value& array, std::size_t index) {
  static const Value null;
  if (array.kind() != Value::Kind::Array || index >= array.as_array().size()) return null;
  return array.as_array()[index];
}

// Lets loops and counts treat an absent or non-array list as an empty one: no iterations, and a
// count of 0.
const Value::Array& elements(const Value& value) {
  static const Value::Array none;
  return value.kind() == Value::Kind::Array ? value.as_array() : none;
}

// A line being built: the verb, then one field per value.
class Line {
 public:
  explicit Line(std::string_view verb) : text_(verb) {}
  // The separator goes in front of the field, so a bare verb has none trailing and an empty field
  // still holds its place. For paste, an absent parent and index 3 give the verb, two separators
  // in a row, then 3.
  Line& text(std::string_view field) {
    text_ += kFieldSeparator;
    text_ += field;
    return *this;
  }
  Line& value(const Value& field) { return text(field_text(field)); }
  // Fields come out in the order of `names`, not in that of the object. A misspelt name raises no
  // error; it reads as null and leaves an empty field.
  Line& members(const Value& object, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) value(member(object, name));
    return *this;
  }
  // The count of a handle list, then each handle.
  Line& counted(const Value& list) {
    // The count comes first, so a list can be followed by further fields, as scale_nodes does: 2,
    // H1, H2, then the factors.
    value(Value::unsigned_integer(elements(list).size()));
    for (const Value& item : elements(list)) value(item);
    return *this;
  }
  // Moves the text out, so a line is finished after this call and must not be built on.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// Puts a comma before each part, so `out` must already hold the leading kind or letter. The views
// may point at temporaries from field_text, which live until the call's full expression ends; do
// not store such a list first.
void append_parts(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) {
    out += ',';
    out += part;
  }
}

// Adds four parts even when a channel is absent: a colour without alpha ends in a bare comma,
// which keeps later parts in place.
void append_color(std::string& out, const Value& color) {
  for (const Value& channel : encode_color(color)) append_parts(out, {field_text(channel)});
}

// Each text opens with a letter for the type, then the enabled flag. A type that is absent or no
// string compares as empty and falls through to the error at the end.
std::expected<std::string, std::string> paint_text(const Value& paint) {
  const Value& type = member(paint, "type");
  const std::string_view kind = type.kind() == Value::Kind::String ? std::string_view(type.as_string()) : "";
  std::string out;
  if (kind == "solid") {
    out = "s";
    append_parts(out, {field_text(member(paint, "enabled"))});
    append_color(out, member(paint, "color"));
    return out;
  }
  if (kind == "image") {
    out = "i";
    for (std::string_view name : {"enabled", "asset", "fit", "opacity"}) append_parts(out, {field_text(member(paint, name))});
    return out;
  }
  if (kind == "gradient") {
    const Value& gradient = member(paint, "gradient");
    const Value& center = member(gradient, "center");
    const Value& size = member(gradient, "size");
    const Value& stops = member(gradient, "stops");
    out = "g";
    // The number of stops closes the fixed part, because the list after it varies in length. Each
    // stop then adds five parts: four colour channels and its position.
    append_parts(out, {field_text(member(paint, "enabled")), field_text(member(gradient, "gradientType")),
                       field_text(element(center, 0)), field_text(element(center, 1)), field_text(element(size, 0)),
                       field_text(element(size, 1)), field_text(member(gradient, "rotation")),
                       field_text(Value::unsigned_integer(elements(stops).size()))});
    for (const Value& stop : elements(stops)) {
      append_color(out, member(stop, "color"));
      append_parts(out, {field_text(member(stop, "position"))});
    }
    return out;
  }
  if (kind == "meshGradient") {
    out = "m";
    append_parts(out, {field_text(member(paint, "enabled")), field_text(member(paint, "columns")),
                       field_text(member(paint, "rows"))});
    // A point is a pair of coordinates and colour, so [[0, 0], colour] adds two coordinates and
    // four channels. Columns and rows are written before the points, but no count of points.
    for (const Value& point : elements(member(paint, "points"))) {
      for (const Value& coordinate : elements(element(point, 0))) append_parts(out, {field_text(coordinate)});
      append_color(out, element(point, 1));
    }
    return out;
  }
  return std::unexpected(std::string("internal error: entered unreachable code"));
}

// The stroke fields of set_node_stroke and set_node_stroke_paints after the
// node; nothing when there is no stroke.
std::expected<void, std::string> append_stroke(Line& line, const Value& stroke, bool paints) {
  // Leaves the line at verb and node, with no empty fields in place of the stroke.
  if (stroke.kind() != Value::Kind::Object) return {};
  line.members(stroke, {"width", "alignment", "cap", "join", "miterLimit", "dashOffset"});
  std::vector<std::string> dashes;
  for (const Value& run : elements(member(stroke, "dashes"))) dashes.push_back(field_text(run));
  // The runs form one field: 4.0 and 2.0 become `4.0;2.0`, and no dashes leave it empty. It
  // follows dashOffset, the last of the six members above.
  line.text(fmt::format("{}", fmt::join(dashes, ";")));
  if (paints) {
    auto text = encode_paints(member(stroke, "paints"));
    if (!text) return std::unexpected(std::move(text).error());
    line.text(*text);
    return {};
  }
  // Unlike paints, which share one field, each colour channel here is a field of its own; two
  // colours add eight fields, with no count before them.
  for (const Value& color : elements(member(stroke, "colors"))) {
    for (const Value& channel : encode_color(color)) line.value(channel);
  }
  return {};
}

}  // namespace

// Null and the empty string both give empty text, so a line cannot tell them apart. The number
// text follows the value's kind: an unsigned 10 gives `10`, a double 10 gives `10.0`.
std::string field_text(const json::Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return "";
    case Value::Kind::Bool:
      return value.as_bool() ? "1" : "0";
    case Value::Kind::String:
      return std::string(value.as_string());
    case Value::Kind::Unsigned:
    case Value::Kind::Negative:
    case Value::Kind::Double:
    case Value::Kind::Array:
    case Value::Kind::Object:
      return json::to_text(value);
  }
  std::unreachable();
}

// Returns copies, so the result does not depend on the life of `color`. Callers rely on the fixed
// order of channels.
std::array<json::Value, 4> encode_color(const json::Value& color) {
  return {member(color, "red"), member(color, "green"), member(color, "blue"), member(color, "alpha")};
}

// An array of factors wins over a single factor: [2, 0.5] gives 2 and 0.5, while a factor of 2
// gives 2 twice. A missing second element becomes null and thus an empty field.
std::array<json::Value, 2> encode_scale_factor(const json::Value& arguments) {
  const Value& factors = member(arguments, "factors");
  if (factors.kind() == Value::Kind::Array) return {element(factors, 0), element(factors, 1)};
  const Value& factor = member(arguments, "factor");
  return {factor, factor};
}

std::string encode_shape(const json::Value& shape) {
  if (shape.kind() != Value::Kind::Object) return "";
  const Value& kind = member(shape, "kind");
  if (kind.kind() != Value::Kind::String || kind.as_string().empty()) return "";
  std::string out(kind.as_string());
  // The order of names here is the order in the text. A kind without an entry, such as `line`,
  // goes out as its bare name, so a new kind with numbers needs its own row.
  std::vector<std::string_view> parameters;
  if (out == "ellipse") parameters = {"start", "sweep", "ratio"};
  if (out == "polygon") parameters = {"sides", "radius"};
  if (out == "star") parameters = {"points", "ratio"};
  for (std::string_view name : parameters) append_parts(out, {field_text(member(shape, name))});
  return out;
}

std::expected<std::string, std::string> encode_paints(const json::Value& paints) {
  std::vector<std::string> texts;
  for (const Value& paint : elements(paints)) {
    auto text = paint_text(paint);
    // The first bad paint ends the list; texts already made are discarded.
    if (!text) return text;
    texts.push_back(std::move(*text));
  }
  return fmt::format("{}", fmt::join(texts, ";"));
}

// The verbs and the order of fields are the format the editor receives, so reordering names in a
// branch changes the request. Member names must be spelled as in the arguments, not as in the C++
// records.
std::expected<std::string, std::string> encode(std::string_view tool, const json::Value& arguments) {
  const Value& a = arguments;
  if (tool == "add_to_selection") {
    // No count here: the handles run to the end of the line, and repeats are kept.
    Line line("selectadd");
    for (const Value& node : elements(member(a, "nodes"))) line.value(node);
    return line.take();
  }
  if (tool == "align_nodes") return Line("align").value(member(a, "align")).counted(member(a, "nodes")).take();
  if (tool == "clear_selection") return std::string("selectnone");
  if (tool == "copy_node") return Line("copy").members(a, {"node"}).take();
  if (tool == "create_group") return Line("newgroup").members(a, {"parent", "index", "x", "y", "name"}).take();
  if (tool == "create_note") return Line("newnote").members(a, {"parent", "kind", "x", "y", "text"}).take();
  if (tool == "create_shape") {
    // The shape takes a single field between parent and position, so its own parameters cannot
    // shift x and y.
    return Line("newshape")
        .members(a, {"parent"})
        .text(encode_shape(member(a, "shape")))
        .members(a, {"x", "y", "width", "height", "name"})
        .take();
  }
  if (tool == "distribute_nodes") return Line("distribute").value(member(a, "along")).counted(member(a, "nodes")).take();
  if (tool == "duplicate_node") return Line("duplicate").members(a, {"node"}).take();
  if (tool == "get_selection") return std::string("selection");
  if (tool == "group_nodes") {
    const Value& name = member(a, "name");
    // Escapes the name before it joins the line. An absent name leaves an empty field, so the
    // count still comes third, after verb and name.
    const std::string escaped = name.kind() == Value::Kind::String ? protocol::escape_field(name.as_string()) : "";
    return Line("group").text(escaped).counted(member(a, "nodes")).take();
  }
  if (tool == "move_node") return Line("move").members(a, {"node", "x", "y"}).take();
  if (tool == "paste_node") return Line("paste").members(a, {"parent", "index"}).take();
  if (tool == "redo") return std::string("redo");
  if (tool == "reparent_node") return Line("adopt").members(a, {"node", "parent", "index"}).take();
  if (tool == "resize_node") return Line("resize").members(a, {"node", "width", "height"}).take();
  if (tool == "scale_nodes") {
    Line line("scalenodes");
    line.counted(member(a, "handles"));
    for (const Value& factor : encode_scale_factor(a)) line.value(factor);
    const Value& origin = member(a, "origin");
    // The word says how many fields follow: none after `centre`, x and y after `point`.
    if (origin.kind() == Value::Kind::String && origin.as_string() == "centre") return line.text("centre").take();
    return line.text("point").value(member(origin, "x")).value(member(origin, "y")).take();
  }
  if (tool == "set_document_grid") return Line("documentgrid").members(a, {"pixel_grid", "snap_to_pixel"}).take();
  if (tool == "set_node_blend_mode") return Line("blend").members(a, {"node", "mode"}).take();
  // The argument is `clipsContent`, while the record's field is clips_content; using the latter
  // here would send an empty field.
  if (tool == "set_node_clips_content") return Line("clips").members(a, {"node", "clipsContent"}).take();
  if (tool == "set_node_locked") return Line("locked").members(a, {"node", "locked"}).take();
  if (tool == "set_node_mask") return Line("mask").members(a, {"handle", "mask"}).take();
  if (tool == "set_node_opacity") return Line("opacity").members(a, {"node", "opacity"}).take();
  if (tool == "set_node_paints") {
    auto paints = encode_paints(member(a, "paints"));
    if (!paints) return paints;
    return Line("paints").members(a, {"node"}).text(*paints).take();
  }
  if (tool == "set_node_rotation") return Line("rotate").members(a, {"node", "degrees"}).take();
  if (tool == "set_node_scale") return Line("scale").members(a, {"node", "x", "y"}).take();
  if (tool == "set_node_stroke" || tool == "set_node_stroke_paints") {
    const bool paints = tool == "set_node_stroke_paints";
    Line line(paints ? "strokepaints" : "stroke");
    line.members(a, {"node"});
    if (auto done = append_stroke(line, member(a, "stroke"), paints); !done) return std::unexpected(done.error());
    return line.take();
  }
  if (tool == "set_node_visibility") return Line("visible").members(a, {"node", "visible"}).take();
  if (tool == "set_note_text") return Line("notetext").members(a, {"node", "text"}).take();
  if (tool == "set_shape") return Line("setshape").members(a, {"handle"}).text(encode_shape(member(a, "shape"))).take();
  if (tool == "undo") return std::string("undo");
  if (tool == "ungroup_node") return Line("ungroup").members(a, {"node"}).take();
  // Reached when no branch matched. A tool added to the node group needs a branch above, or its
  // calls end here.
  return std::unexpected(fmt::format("internal error: entered unreachable code: unregistered node tool {}", tool));
}

}  // namespace florn::mcp::nodes
