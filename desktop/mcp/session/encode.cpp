/*
 * Turns a tool name or batch edit kind and its JSON arguments into one request line, or into the
 * text of a refusal. `encode` looks the name up in constant tables: some rows only list members to
 * copy, others point to an encoder function. Both kinds build a `Line`, which gathers fields in
 * wire order and remembers the first refusal; its `finish` then yields the joined text or that
 * refusal. A batch calls `encode` again for its edits and joins the results as records. Nothing is
 * kept between calls, and the order in which an encoder adds fields is the order on the wire.
 */
#include "mcp/session/encode.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "base/text/format.hpp"
#include "mcp/session/argument_values.hpp"
#include "mcp/session/value_encoders.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/override_fields.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::mcp::session {
namespace {

using Kind = json::Value::Kind;
using Encoded = std::expected<std::string, std::string>;

// The shared null that `at` hands out for a member that is not there. It lives as long as the
// program, so a reference to it can be returned.
const json::Value kAbsent;

// The member at `path` ("a/b" is member b of the object in a); null when any
// step is absent or not an object.
const json::Value& at(const json::Value& value, std::string_view path) {
  // Walks one step per turn: for "target/scene" the first step is "target", then `path` shrinks to
  // "scene" and the missing slash ends the loop. The result refers into `value` or to `kAbsent`,
  // so the value passed in must outlive it.
  const json::Value* current = &value;
  while (true) {
    const auto slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    // The kind is tested before `find`, so a path through a null or a number, such as
    // "stroke/width" with a null stroke, ends as absent.
    if (current->kind() != Kind::Object) return kAbsent;
    current = current->find(step);
    if (current == nullptr) return kAbsent;
    if (slash == std::string_view::npos) return *current;
    path.remove_prefix(slash + 1);
  }
}

// Tells an explicit null from an absent member, which `at` cannot do since it gives null for both.
// It takes a single name and not a path: a slash would be looked up as part of the name.
bool has(const json::Value& value, std::string_view name) {
  return value.kind() == Kind::Object && value.find(name) != nullptr;
}

bool holds_separator(std::string_view text) {
  return text.find(protocol::kUnitSeparator) != std::string_view::npos ||
         text.find(protocol::kRecordSeparator) != std::string_view::npos;
}

// One request line being built: the verb and its fields. The first
// refusal sticks; later additions are ignored.
class Line {
 public:
  // The verb becomes field 0, so the fields the encoder adds start at index 1.
  explicit Line(std::string_view verb) { fields_.push_back(json::Value::string(std::string(verb))); }

  // An absent member is added as null and still takes its place, which keeps later fields in
  // position: `rename_node` without a name gives "rename", the node and an empty last field.
  Line& copy(const json::Value& args, std::string_view path) { return add(at(args, path)); }
  Line& copy_all(const json::Value& args, std::initializer_list<std::string_view> paths) {
    for (const auto path : paths) copy(args, path);
    return *this;
  }
  // Only when the member exists (null included).
  Line& copy_present(const json::Value& args, std::string_view name) {
    if (has(args, name)) copy(args, name);
    return *this;
  }
  // Fields go on being stored after a refusal; `finish` returns the refusal before it looks at
  // them, so callers may chain on without testing.
  Line& add(json::Value value) {
    fields_.push_back(std::move(value));
    return *this;
  }
  Line& add_all(std::vector<json::Value> values) {
    for (auto& value : values) fields_.push_back(std::move(value));
    return *this;
  }
  // Takes a text that has already been escaped; it does no escaping itself. The index is noted
  // before the push because the size at that moment is the index the new field gets: with 3 fields
  // stored, the text becomes field 3. Noting it afterwards would exempt the next field instead.
  Line& text(std::string value) {
    escaped_.push_back(fields_.size());
    fields_.push_back(json::Value::string(std::move(value)));
    return *this;
  }
  // Unlike `copy`, this refuses an absent or null member, since there is no text to escape. A
  // required path therefore cannot go out as an empty field.
  Line& escaped(const json::Value& args, std::string_view path) {
    const json::Value& value = at(args, path);
    if (value.kind() != Kind::String) return refuse(fmt::format("The member \"{}\" must be a text.", path));
    return text(protocol::escape_field(value.as_string()));
  }
  // Writes only the array's size; the caller adds the elements after it. Because anything but an
  // array is refused here, callers that use `count` first may skip their loop on a null `array_at`
  // and still end in a refusal.
  Line& count(const json::Value& args, std::string_view path) {
    const json::Value& value = at(args, path);
    if (value.kind() != Kind::Array) return refuse(fmt::format("The member \"{}\" must be an array.", path));
    return add(json::Value::unsigned_integer(value.as_array().size()));
  }
  Line& refuse(std::string reason) {
    if (!error_) error_ = std::move(reason);
    return *this;
  }
  bool refused() const { return error_.has_value(); }

  // Checks that no text written unescaped would split the line.
  Encoded finish() const {
    // The refusal goes out before any field is examined, so a line that was refused halfway is
    // never joined.
    if (error_) return std::unexpected(*error_);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const json::Value& field = fields_[i];
      // Only texts can carry a separator, so other kinds pass untested. A name holding U+001F
      // would otherwise be read as two fields and shift those behind it.
      if (field.kind() != Kind::String || !holds_separator(field.as_string())) continue;
      // Fields added through `text` are exempt by index, not by content, so an equal text added
      // through `add` is still checked.
      if (std::find(escaped_.begin(), escaped_.end(), i) != escaped_.end()) continue;
      return std::unexpected(fmt::format("The text {} holds a control separator (U+001E or U+001F) and cannot be sent.",
                                         json_quote_text(field.as_string())));
    }
    return join_fields(fields_);
  }

 private:
  // Wire order, with the verb first. Entries are only appended, which keeps the indices in
  // `escaped_` valid.
  std::vector<json::Value> fields_;
  // Fields made by the encoder itself (escaped texts, inner syntaxes).
  std::vector<std::size_t> escaped_;
  // Empty until the first refusal, and not replaced after that.
  std::optional<std::string> error_;
};

// The pointer refers into `args`. An empty array gives a pointer to an array of size 0, while an
// absent member or another kind gives null, so callers can tell "no elements" from "wrong shape".
const json::Value::Array* array_at(const json::Value& args, std::string_view path) {
  const json::Value& value = at(args, path);
  return value.kind() == Kind::Array ? &value.as_array() : nullptr;
}

// The schema admits four paint types; anything else is refused before a
// paints text is written.
bool paints_well_formed(const json::Value& paints) {
  // Checks only the shapes listed here, ahead of the call to `paints_text`; colours, numbers and
  // other members are not examined. An empty list passes.
  if (paints.kind() != Kind::Array) return false;
  for (const auto& paint : paints.as_array()) {
    const json::Value& type = at(paint, "type");
    if (type.kind() != Kind::String) return false;
    const std::string_view word = type.as_string();
    if (word != "solid" && word != "image" && word != "gradient" && word != "meshGradient") return false;
    // A gradient must bring its stops as an array, though the array may be empty.
    if (word == "gradient" && at(paint, "stops").kind() != Kind::Array) return false;
    if (word == "meshGradient") {
      const json::Value& points = at(paint, "points");
      if (points.kind() != Kind::Array) return false;
      for (const auto& point : points.as_array()) {
        // Each entry of "points" must be a non-empty array that itself starts with an array. The
        // test for empty comes before the index 0 access, which would be out of range otherwise.
        if (point.kind() != Kind::Array || point.as_array().empty() || point.as_array()[0].kind() != Kind::Array) {
          return false;
        }
      }
    }
  }
  return true;
}

// The whole list becomes a single field, so an empty list still writes an empty one: "paints", the
// node, then nothing. `path` serves only the refusal text; the value comes in through `paints`.
Line& paints_field(Line& line, const json::Value& paints, std::string_view path) {
  if (!paints_well_formed(paints)) return line.refuse(fmt::format("The member \"{}\" must be a list of paints.", path));
  return line.add(json::Value::string(paints_text(paints)));
}

// Adds the style's values with the family first. The family must be a text because its value is
// read with `as_string` below; `path` is used only in the refusal.
Line& text_style_fields(Line& line, const json::Value& style, std::string_view path) {
  if (at(style, "family").kind() != Kind::String) {
    return line.refuse(fmt::format("The member \"{}\" must hold a \"family\" text.", path));
  }
  std::vector<json::Value> values = text_style_values(style);
  // The family comes out of `text_style_values` already escaped, so it goes in through `text` and
  // skips the separator check. It is copied before the erase, which would otherwise overwrite the
  // string being read.
  line.text(std::string(values[0].as_string()));
  values.erase(values.begin());
  // The remaining values are added as ordinary fields, so `finish` does check their texts for
  // separators.
  return line.add_all(std::move(values));
}

// Writes the style's kind and then the fields that belong to it. A kind that is absent or not a
// text becomes the empty word, matches no branch and ends in the refusal at the bottom.
Line& style_value_fields(Line& line, const json::Value& value) {
  const json::Value& kind = at(value, "kind");
  const std::string_view word = kind.kind() == Kind::String ? std::string_view(kind.as_string()) : "";
  if (word == "color") {
    line.add(kind);
    return paints_field(line, at(value, "paints"), "value/paints");
  }
  if (word == "text") {
    line.add(kind);
    return text_style_fields(line, at(value, "text"), "value/text");
  }
  if (word == "effect") {
    // The shape is tested before `style_value_values` runs. That call gives the kind and one text
    // for all effects, so an effect style adds two fields however many effects it holds.
    if (at(value, "effects").kind() != Kind::Array) return line.refuse("The member \"value/effects\" must be an array.");
    std::vector<json::Value> values = style_value_values(value);
    line.add(values[0]);
    return line.add(std::move(values[1]));
  }
  return line.refuse("The member \"value/kind\" must be \"color\", \"text\" or \"effect\".");
}

// --- tools whose fields are copies of members

struct CopyRow {
  std::string_view tool;
  std::string_view verb;
  // A trailing "!" marks an escaped member, "?" one written only when present.
  std::vector<std::string_view> fields;
};

// Members are written in the order listed, and a slash reaches into nested objects. The array
// length must match the rows: a larger one would leave a row with an empty tool name, which an
// empty name would match. The rows hold vectors and are built at program start, so `encode` must
// not be called from another source file's static initializer.
const std::array<CopyRow, 17> kCopyTools = {{
    {"get_styles", "styles", {}},
    {"new_project", "new", {"discard", "name"}},
    {"open_project", "open", {"discard", "root", "path!"}},
    {"save_project", "save", {"overwrite", "root", "path!"}},
    {"import_png", "importpng", {"root", "relative!", "parent", "index", "x", "y", "name"}},
    {"export_node", "exportnode",
     {"scene", "node", "setting", "background/type", "background/color/red", "background/color/green",
      "background/color/blue", "root", "overwrite", "path!", "format?"}},
    {"create_scene", "newscene2d", {"index", "name"}},
    {"rename_scene", "renamescene", {"scene", "name"}},
    {"create_scene_instance", "newinstance", {"target", "parent", "index", "x", "y", "width", "height", "name"}},
    {"create_frame", "newframe", {"parent", "x", "y", "width", "height", "name"}},
    {"create_text", "newtext", {"parent", "x", "y", "size", "content"}},
    {"rename_node", "rename", {"node", "name"}},
    {"delete_node", "erase", {"node"}},
    {"restack_node", "restack", {"node", "order"}},
    {"set_node_text", "retext", {"node", "content"}},
    {"set_frame_scroll", "framescroll", {"node", "scroll"}},
    {"set_node_style", "setnodestyle", {"node", "style", "slot?"}},
}};

// Batch kinds with a verb and member list of their own.
const std::array<CopyRow, 13> kCopyKinds = {{
    {"moveNode", "move", {"node", "x", "y"}},
    {"resizeNode", "resize", {"node", "width", "height"}},
    {"setNodeRotation", "rotate", {"node", "degrees"}},
    {"setNodeScale", "scale", {"node", "x", "y"}},
    {"setNodeOpacity", "opacity", {"node", "opacity"}},
    {"setNodeVisibility", "visible", {"node", "visible"}},
    {"setNodeLocked", "locked", {"node", "locked"}},
    {"setNodeMask", "mask", {"node", "mask"}},
    {"setNodeClipsContent", "clips", {"node", "clipsContent"}},
    {"reparentNode", "adopt", {"node", "parent", "index"}},
    {"createGroup", "newgroup", {"parent", "index", "x", "y", "name"}},
    {"createNote", "newnote", {"parent", "noteKind", "x", "y", "text"}},
    {"setNoteText", "notetext", {"node", "text"}},
}};

// Takes the marker off before the lookup: "path!" reads "path" and escapes it. "format?" adds
// nothing when the member is absent but an empty field when it is null, so it changes the number
// of fields. That is why such members stand last in their rows.
Encoded encode_copies(const CopyRow& row, const json::Value& args) {
  Line line(row.verb);
  for (std::string_view field : row.fields) {
    if (field.ends_with('!')) {
      line.escaped(args, field.substr(0, field.size() - 1));
    } else if (field.ends_with('?')) {
      line.copy_present(args, field.substr(0, field.size() - 1));
    } else {
      line.copy(args, field);
    }
  }
  return line.finish();
}

// --- tools with rules of their own

Encoded export_png(const json::Value& args) {
  Line line("exportpng");
  const json::Value& type = at(args, "target/type");
  // Anything but the text "scene" is written as "node", an absent type included. Both target
  // members follow, so the one not given leaves an empty field: a scene S gives "scene", "S" and
  // an empty field.
  line.add(json::Value::string(type.kind() == Kind::String && type.as_string() == "scene" ? "scene" : "node"));
  line.copy_all(args, {"target/scene", "target/node", "width", "height", "background/type", "background/color/red",
                       "background/color/green", "background/color/blue", "root", "overwrite"});
  // The format comes last because it may be left out altogether; ahead of the path it would move
  // the path's position.
  line.escaped(args, "path").copy_present(args, "format");
  return line.finish();
}

Encoded clear_node_style(const json::Value& args) {
  // Tested before the line is built. An absent slot reads as null here and passes with any kind.
  if (auto refusal = style_slot_refusal(at(args, "kind"), at(args, "slot"))) return std::unexpected(*refusal);
  Line line("clearnodestyle");
  line.copy_all(args, {"node", "kind"}).copy_present(args, "slot");
  return line.finish();
}

Encoded combine_paths(const json::Value& args) {
  Line line("boolean");
  // The count goes ahead of the nodes because the name follows them: with 3 nodes, the fourth
  // field after the count is the name.
  line.copy(args, "operation").count(args, "nodes");
  if (const auto* nodes = array_at(args, "nodes")) {
    for (const auto& node : *nodes) line.add(node);
  }
  line.copy(args, "name");
  return line.finish();
}

Encoded set_style(const json::Value& args) {
  Line line("setstyle");
  line.copy(args, "style");
  // The returned line can be ignored because a refusal is kept inside `line` and comes out of
  // `finish`.
  style_value_fields(line, at(args, "value"));
  return line.finish();
}

// Here the name comes after the value's fields, whereas `set_style` puts the style handle before
// them.
Encoded create_style(const json::Value& args) {
  Line line("newstyle");
  style_value_fields(line, at(args, "value"));
  line.copy(args, "name");
  return line.finish();
}

// No count is written, since the colours run to the end of the line; an empty list gives just the
// verb and the node. For the same reason a wrong kind has to be refused here by hand, with no
// `count` to do it.
Encoded set_node_fill(const json::Value& args) {
  Line line("fill");
  line.copy(args, "node");
  const auto* colors = array_at(args, "colors");
  if (colors == nullptr) return line.refuse("The member \"colors\" must be an array.").finish();
  for (const auto& color : *colors) line.add_all(color_values(color));
  return line.finish();
}

Encoded set_node_strokes(const json::Value& args) {
  Line line("strokes");
  line.copy(args, "node").count(args, "strokes");
  const auto* strokes = array_at(args, "strokes");
  // `count` has already refused in this case, so `finish` returns that refusal and not a line.
  if (strokes == nullptr) return line.finish();
  for (const auto& stroke : *strokes) {
    line.copy_all(stroke, {"width", "alignment", "cap", "join", "miterLimit", "dashOffset"});
    const auto* dashes = array_at(stroke, "dashes");
    if (dashes == nullptr) return line.refuse("The member \"dashes\" of a stroke must be an array.").finish();
    // The dashes are packed into one field so that a stroke has the same number of fields whatever
    // its pattern: [4, 2] becomes "4;2" and an empty array an empty field.
    std::string text;
    for (std::size_t i = 0; i < dashes->size(); ++i) {
      if (i > 0) text += ';';
      text += field_text((*dashes)[i]);
    }
    line.add(json::Value::string(std::move(text)));
    // A refused paint list does not end the loop. The refusal stays in `line`, and whatever later
    // strokes add is dropped with it.
    paints_field(line, at(stroke, "paints"), "paints");
  }
  return line.finish();
}

Encoded set_node_effects(const json::Value& args) {
  Line line("effects");
  line.copy(args, "node").count(args, "effects");
  const auto* effects = array_at(args, "effects");
  if (effects == nullptr) return line.finish();
  for (const auto& effect : *effects) {
    line.copy_all(effect, {"kind", "enabled"});
    // The member's presence chooses the form, not the effect's kind. With a radius the effect has
    // three fields: kind, enabled and radius. Without one it has the offsets, blur, spread and
    // colour after the first two.
    if (has(effect, "radius")) {
      line.copy(effect, "radius");
      continue;
    }
    line.copy_all(effect, {"offsetX", "offsetY", "blur", "spread"}).add_all(color_values(at(effect, "color")));
  }
  return line.finish();
}

Encoded set_node_corner_radius(const json::Value& args) {
  Line line("radius");
  line.copy(args, "node");
  const json::Value& radius = at(args, "radius");
  // An array is written entry by entry in the given order. Any other value stands for all corners
  // and is repeated: 8 becomes 8, 8, 8, 8.
  if (radius.kind() == Kind::Array) {
    for (const auto& corner : radius.as_array()) line.add(corner);
  } else {
    for (int i = 0; i < 4; ++i) line.add(radius);
  }
  return line.finish();
}

Encoded set_override(const json::Value& args) {
  Line line("setoverride");
  line.copy(args, "instance").count(args, "path");
  if (const auto* path = array_at(args, "path")) {
    // The line's path field holds 1 or 2 steps; a longer path is refused
    // here in the editor's words, not sent as a line it cannot read.
    if (auto refusal = protocol::override_path_length_refusal(path->size())) return std::unexpected(*refusal);
    for (const auto& node : *path) line.add(node);
  }
  // The key tells which payload follows it. A key that is not a text turns into the empty word
  // below and is refused by the last branch.
  line.copy(args, "value/key");
  const json::Value& key = at(args, "value/key");
  const std::string_view word = key.kind() == Kind::String ? std::string_view(key.as_string()) : "";
  if (word == "text") {
    line.escaped(args, "value/content");
  } else if (word == "fill") {
    paints_field(line, at(args, "value/paints"), "value/paints");
  } else if (word == "visible") {
    line.copy(args, "value/visible");
  } else if (word == "opacity") {
    line.copy(args, "value/opacity");
  } else if (word == "corner radius") {
    const auto* corners = array_at(args, "value/corners");
    if (corners == nullptr) return line.refuse("The member \"value/corners\" must be an array.").finish();
    // The corners share one field and are joined by commas, unlike the semicolons between a
    // stroke's dashes: [2, 2, 0, 0] becomes "2,2,0,0".
    std::string text;
    for (std::size_t i = 0; i < corners->size(); ++i) {
      if (i > 0) text += ',';
      text += field_text((*corners)[i]);
    }
    line.add(json::Value::string(std::move(text)));
  } else {
    line.refuse("The member \"value/key\" must name an override.");
  }
  return line.finish();
}

Encoded set_text_style(const json::Value& args) {
  Line line("textstyle");
  line.copy_all(args, {"node", "style/lineHeight/kind"});
  const json::Value& height = at(args, "style/lineHeight");
  // A line height without a "value" member sends 0 in its place. An explicit null is kept and
  // sends an empty field.
  line.add(has(height, "value") ? at(height, "value") : json::Value::unsigned_integer(0));
  line.copy_all(args, {"style/paragraphSpacing", "style/align", "style/verticalAlign", "style/resize", "style/truncate"});
  return line.finish();
}

Encoded set_text_spans(const json::Value& args) {
  Line line("textspans");
  line.copy(args, "node").count(args, "spans");
  if (const auto* spans = array_at(args, "spans")) {
    for (const auto& span : *spans) {
      // A span holds its text and its style members side by side, so the span itself is passed as
      // the style. The word "spans" only names the place in a refusal.
      line.escaped(span, "text");
      text_style_fields(line, span, "spans");
    }
  }
  return line.finish();
}

Encoded set_sizing(const json::Value& args) {
  Line line("sizing");
  // Bounds that are not given leave empty fields, so height's fields keep their positions whatever
  // width holds.
  line.copy_all(args, {"node", "sizing/width/mode", "sizing/width/min", "sizing/width/max", "sizing/height/mode",
                       "sizing/height/min", "sizing/height/max"});
  return line.finish();
}

Encoded set_auto_layout(const json::Value& args) {
  Line line("autolayout");
  line.copy(args, "node");
  // A null or absent layout is written as a single empty field after the node, in place of the
  // nine layout fields.
  if (at(args, "autoLayout").is_null()) return line.add(json::Value::null()).finish();
  line.copy_all(args, {"autoLayout/direction", "autoLayout/gap", "autoLayout/padding/top", "autoLayout/padding/right",
                       "autoLayout/padding/bottom", "autoLayout/padding/left", "autoLayout/primary",
                       "autoLayout/cross", "autoLayout/wrap"});
  return line.finish();
}

Encoded set_constraints(const json::Value& args) {
  Line line("constraints");
  // The position may be absent, so it stands last; without it the line ends after the vertical
  // constraint.
  line.copy_all(args, {"node", "constraints/horizontal", "constraints/vertical"}).copy_present(args, "position");
  return line.finish();
}

// Control characters, the quote, / \ < > : | ? *, or a trailing space or
// full stop make a suffix unusable in a file name.
bool usable_suffix(std::string_view suffix) {
  for (const char c : suffix) {
    // A plain char may be signed, and then every byte from 0x80 up would compare as below 32. The
    // cast lets the bytes of a letter such as "é" through.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return false;
    if (std::string_view("\"/\\<>:|?*").find(c) != std::string_view::npos) return false;
  }
  // An empty suffix is accepted first, because `back` must not be called on an empty text. Spaces
  // and full stops are refused only at the end, so "a.b" passes.
  return suffix.empty() || (suffix.back() != ' ' && suffix.back() != '.');
}

Encoded set_node_exports(const json::Value& args) {
  Line line("nodeexports");
  line.copy(args, "node").count(args, "exports");
  const auto* exports = array_at(args, "exports");
  if (exports == nullptr) return line.finish();
  for (const auto& setting : *exports) {
    const json::Value& suffix = at(setting, "suffix");
    // A setting without a suffix exports without one.
    if (!suffix.is_null() && suffix.kind() != Kind::String) {
      return line.refuse("The member \"suffix\" of an export setting must be a text.").finish();
    }
    const std::string text = suffix.is_null() ? std::string() : std::string(suffix.as_string());
    if (!usable_suffix(text)) {
      // Stops at the first unusable suffix, quoting it; later settings are not looked at.
      return std::unexpected(fmt::format("export suffix {} is not usable in a file name: \"request:setNodeExports\"",
                                         json_quote_text(text)));
    }
    // Each setting gives three fields, and one without a suffix ends in an empty field, so the
    // count written above tells the reader where the settings end.
    line.copy_all(setting, {"format", "scale"}).text(protocol::escape_field(text));
  }
  return line.finish();
}

// A point that is not there gives two empty fields, so the coordinates after it keep their places.
void point_fields(Line& line, const json::Value& point) { line.copy_all(point, {"x", "y"}); }

Encoded create_path(const json::Value& args) {
  Line line("newpath");
  line.copy_all(args, {"parent", "index", "x", "y"});
  // An absent fill reads the same as a null one. The "1" or "0" written next tells the reader
  // whether colour fields follow, as does the one for the stroke.
  const bool fill = !at(args, "fill").is_null();
  line.add(json::Value::string(fill ? "1" : "0"));
  if (fill) line.add_all(color_values(at(args, "fill")));
  const bool stroke = !at(args, "stroke").is_null();
  line.add(json::Value::string(stroke ? "1" : "0"));
  if (stroke) line.copy(args, "stroke/width").add_all(color_values(at(args, "stroke/color")));
  line.count(args, "subpaths");
  if (const auto* subpaths = array_at(args, "subpaths")) {
    for (const auto& subpath : *subpaths) {
      // Both the subpaths and the segments are preceded by their count, because segments differ in
      // length and the name comes after all of them.
      line.copy_all(subpath, {"start/x", "start/y", "closed"}).count(subpath, "segments");
      const auto* segments = array_at(subpath, "segments");
      // Leaving the loop is enough, since `count` has just refused this member.
      if (segments == nullptr) break;
      for (const auto& segment : *segments) {
        const json::Value& type = at(segment, "type");
        // Only the type's first byte is sent. An empty text has none, and a byte from 0x80 up
        // would be a piece of a longer UTF-8 character.
        if (type.kind() != Kind::String || type.as_string().empty() ||
            static_cast<unsigned char>(type.as_string()[0]) >= 0x80) {
          return line.refuse("The member \"type\" of a segment must name a segment.").finish();
        }
        const std::string_view word = type.as_string();
        // "line" is sent as "l", "quadratic" as "q" and "cubic" as "c". A line to (3, 4) thus
        // becomes l, 3, 4.
        line.add(json::Value::string(word.substr(0, 1)));
        if (word == "line") {
          point_fields(line, at(segment, "to"));
        } else if (word == "quadratic") {
          point_fields(line, at(segment, "control"));
          point_fields(line, at(segment, "to"));
        } else {
          // Every word other than the two above takes this form with two control points, six
          // coordinates in all.
          point_fields(line, at(segment, "control1"));
          point_fields(line, at(segment, "control2"));
          point_fields(line, at(segment, "to"));
        }
      }
    }
  }
  line.copy(args, "name");
  return line.finish();
}

Encoded add_interaction(const json::Value& args) {
  Line line("addinteraction");
  line.copy_all(args, {"node", "index"});
  const json::Value& trigger = at(args, "trigger");
  const json::Value& trigger_type = at(trigger, "type");
  if (trigger_type.kind() != Kind::String) return line.refuse("The member \"trigger/type\" must be a text.").finish();
  // "afterDelay" is the one trigger whose wire name differs from its JSON name; the rest are
  // copied as they stand.
  line.add(trigger_type.as_string() == "afterDelay" ? json::Value::string("after delay") : trigger_type);
  // At most one of the two is written, and the phase wins if both exist. A trigger with neither
  // adds no field.
  if (has(trigger, "phase")) {
    line.copy(trigger, "phase");
  } else if (has(trigger, "ms")) {
    line.copy(trigger, "ms");
  }
  const json::Value& action = at(args, "action");
  const json::Value& action_type = at(action, "type");
  if (action_type.kind() != Kind::String) return line.refuse("The member \"action/type\" must be a text.").finish();
  const std::string_view action_word = action_type.as_string();
  if (action_word == "navigate") {
    line.add(json::Value::string("navigate")).copy(action, "to/type");
    const json::Value& to = at(action, "to");
    // A node takes precedence over a scene. The destination's type has already been written, so
    // the reader knows what the handle means.
    if (has(to, "node")) {
      line.copy(to, "node");
    } else if (has(to, "scene")) {
      line.copy(to, "scene");
    }
  } else if (action_word == "scrollTo") {
    line.add(json::Value::string("scroll to")).copy(action, "to");
  } else if (action_word == "openOverlay") {
    line.add(json::Value::string("open overlay")).copy(action, "overlay");
  } else {
    // Every action type not matched above is written as "close overlay", which takes no target.
    line.add(json::Value::string("close overlay"));
  }
  line.copy_all(args, {"transition/durationMs", "transition/easing"});
  const json::Value& transition = at(args, "transition");
  const json::Value& kind = at(transition, "kind");
  const json::Value& direction = at(transition, "direction");
  // Absent or non-text members count as "dissolve" and "left" for the test below.
  const std::string k = kind.kind() == Kind::String ? std::string(kind.as_string()) : "dissolve";
  const std::string d = direction.kind() == Kind::String ? std::string(direction.as_string()) : "left";
  // The pair of defaults is left off the line, even when both were spelled out in the arguments.
  if (k == "dissolve" && d == "left") return line.finish();
  // Once one of the two differs from its default, both are written, because the direction is found
  // by its place after the kind. A "push" without a direction gives "push" and "left".
  line.add(has(transition, "kind") ? kind : json::Value::string("dissolve"));
  line.add(has(transition, "direction") ? direction : json::Value::string("left"));
  return line.finish();
}

// Registered only under the batch spelling "setNodePaints"; there is no "set_node_paints" name.
Encoded set_node_paints(const json::Value& args) {
  Line line("paints");
  line.copy(args, "node");
  paints_field(line, at(args, "paints"), "paints");
  return line.finish();
}

// Declared ahead because `kOwnTools` needs its address, while the body uses a table that comes
// after that one.
Encoded apply_edits(const json::Value& args);

struct OwnRow {
  std::string_view name;
  Encoded (*encode)(const json::Value& args);
};

// Searched after `kCopyTools`, so a name present in both would never reach its function here.
const std::array<OwnRow, 20> kOwnTools = {{
    {"export_png", export_png},
    {"clear_node_style", clear_node_style},
    {"combine_paths", combine_paths},
    {"set_style", set_style},
    {"create_style", create_style},
    {"set_node_fill", set_node_fill},
    {"set_node_strokes", set_node_strokes},
    {"set_node_effects", set_node_effects},
    {"set_node_corner_radius", set_node_corner_radius},
    {"set_override", set_override},
    {"set_text_style", set_text_style},
    {"set_text_spans", set_text_spans},
    {"set_sizing", set_sizing},
    {"set_auto_layout", set_auto_layout},
    {"set_constraints", set_constraints},
    {"set_node_exports", set_node_exports},
    {"create_path", create_path},
    {"add_interaction", add_interaction},
    {"apply_edits", apply_edits},
    {"setNodePaints", set_node_paints},
}};

// Batch kinds that reuse a tool's encoding.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kReusedKinds = {{
    {"setNodeStyle", "set_node_style"},
    {"setOverride", "set_override"},
    {"setNodeText", "set_node_text"},
    {"setNodeFill", "set_node_fill"},
    {"setNodeStrokes", "set_node_strokes"},
    {"setNodeEffects", "set_node_effects"},
    {"setTextStyle", "set_text_style"},
    {"setTextSpans", "set_text_spans"},
    {"setSizing", "set_sizing"},
    {"setAutoLayout", "set_auto_layout"},
    {"setConstraints", "set_constraints"},
    {"createPath", "create_path"},
}};

// Kinds that only a batch translates into tool names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kBatchNames = {{
    {"createFrame", "create_frame"},
    {"createText", "create_text"},
    {"createSceneInstance", "create_scene_instance"},
    {"setNodeCornerRadius", "set_node_corner_radius"},
    {"setNodeName", "rename_node"},
}};

Encoded apply_edits(const json::Value& args) {
  const auto* edits = array_at(args, "edits");
  if (edits == nullptr) return std::unexpected(std::string("The member \"edits\" must be an array."));
  // The batch opens with the number of edits. An empty list gives the verb and 0 with no record
  // after it.
  std::string line = fmt::format("batch{}{}", protocol::kUnitSeparator, edits->size());
  for (const auto& edit : *edits) {
    const json::Value& kind = at(edit, "kind");
    if (kind.kind() != Kind::String) return std::unexpected(std::string("Every edit needs a \"kind\" text."));
    // The view refers to the text inside `edit`, not to the copy made below, so removing "kind"
    // from that copy leaves it valid.
    std::string_view name = kind.as_string();
    for (const auto& [batch_kind, tool] : kBatchNames) {
      // The loop runs on after a match, which does no harm: no tool name in this table is also a
      // batch kind in it, so a name is translated once at most.
      if (batch_kind == name) name = tool;
    }
    // "kind" is taken out of a copy, since the caller's arguments are const and the encoder should
    // get only the edit's own members.
    json::Value rest = edit;
    (void)rest.remove("kind");
    auto record = encode(name, rest);
    // One refused edit refuses the whole batch. Its message is passed on unchanged, and the
    // records built so far are dropped.
    if (!record) return record;
    // The separator goes before each record, so the first one is split from the count as well.
    // `finish` refuses unescaped texts holding this character, which keeps a name from starting a
    // record of its own.
    line += protocol::kRecordSeparator;
    line += *record;
  }
  return line;
}

}  // namespace

std::optional<std::string> style_slot_refusal(const json::Value& kind, const json::Value& slot) {
  // An absent slot reaches this as null and fits any kind. The kind is compared as a JSON value,
  // so one that is not a text simply differs from "color".
  if (slot.kind() == Kind::Null || kind == json::Value::string("color")) return std::nullopt;
  // The line's reader takes a slot after the colour kind only.
  return fmt::format(
      "The member \"slot\" names a colour slot and goes only with the kind \"color\"; leave it out for the kind {}.",
      json_quote_text(field_text(kind)));
}

// The first table that holds the name decides. Batch kinds are accepted outside a batch too,
// except those in `kBatchNames`, which only `apply_edits` translates: "createFrame" on its own is
// refused, but works as an edit.
std::expected<std::string, std::string> encode(std::string_view tool, const json::Value& arguments) {
  for (const auto& row : kCopyTools) {
    if (row.tool == tool) return encode_copies(row, arguments);
  }
  for (const auto& row : kOwnTools) {
    if (row.name == tool) return row.encode(arguments);
  }
  for (const auto& [kind, reused] : kReusedKinds) {
    // Goes one call deep at most, because every reused name is a tool in one of the two tables
    // searched before this one.
    if (kind == tool) return encode(reused, arguments);
  }
  for (const auto& row : kCopyKinds) {
    if (row.tool == tool) return encode_copies(row, arguments);
  }
  return std::unexpected(fmt::format("Unsupported batch edit {}", tool));
}

}  // namespace florn::mcp::session
