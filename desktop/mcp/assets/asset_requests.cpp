/*
 * Builds the single text line that an asset tool sends to the editor. encode compares the tool
 * name with each known name and writes a verb followed by fields joined with kFieldSeparator,
 * mostly through request_with_fields, with helpers for the longer theme, import and icon lines.
 * Fields count by position, so an absent argument usually leaves an empty field. Defaults must be
 * filled in with the separate function defaults beforehand, as encode does not add them. Refusals
 * come back as the error text instead of a line.
 */
#include "mcp/assets/asset_requests.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "mcp/assets/js_trim.hpp"
#include "mcp/nodes/node_requests.hpp"
#include "mcp/session/encode.hpp"
#include "protocol/wire/escape.hpp"
#include "protocol/wire/override_fields.hpp"

namespace florn::mcp::assets {

namespace {

using json::Value;
using nodes::field_text;
using nodes::kFieldSeparator;

// Gives a shared null for an absent member, so callers can pass the result on without a pointer
// check. A found member is returned by reference and lives only as long as the object.
const Value& member(const Value& object, std::string_view name) {
  static const Value null;
  const Value* found = object.find(name);
  return found == nullptr ? null : *found;
}

// A value of another kind reads as empty text. The view owns nothing, so the value must outlive
// it.
std::string_view text_of(const Value& value) {
  return value.kind() == Value::Kind::String ? std::string_view(value.as_string()) : std::string_view();
}

// An unsigned 64-bit decimal: an optional "+" and digits only.
bool fits_u64(std::string_view view) {
  // from_chars accepts no plus sign, so one is taken off first. A second one, as in "++1", then
  // fails to parse.
  if (view.starts_with('+')) view.remove_prefix(1);
  if (view.empty()) return false;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  // Both tests are needed: the error code catches 18446744073709551616, which is one too large,
  // and the end position catches trailing text as in "12a".
  return error == std::errc() && end == view.data() + view.size();
}

// Writes four fields: "property", the action, the view stamp and a third that depends on the tool.
// The view is checked before the package, so a call with both wrong is refused for its view.
std::expected<std::string, std::string> theme_line(std::string_view tool, const Value& arguments) {
  const std::string_view view = text_of(member(arguments, "view"));
  if (!fits_u64(view)) return std::unexpected(fmt::format("theme view exceeds u64: {}", json::to_text(member(arguments, "view"))));
  // Cuts the six bytes of "_theme" off the end, so "apply_theme" gives "apply". The name must
  // therefore end in that suffix, as the four names that encode passes here do.
  const std::string_view action = tool.substr(0, tool.size() - std::string_view("_theme").size());
  std::string third;
  if (tool == "apply_theme" || tool == "export_theme") third = field_text(member(arguments, "index"));
  if (tool == "create_theme") third = protocol::escape_field(text_of(member(arguments, "name")));
  if (tool == "import_theme") {
    const std::string_view package = text_of(member(arguments, "package"));
    // The limit counts the bytes of the package before escaping, so a package of exactly 262144
    // bytes passes even if its escaped form is longer.
    if (package.size() > kMaxThemePackageBytes) return std::unexpected(std::string("theme payload exceeds limit: \"importTheme\""));
    third = protocol::escape_field(package);
  }
  std::string line = "property";
  line += kFieldSeparator;
  line += fmt::format("theme {}", action);
  line += kFieldSeparator;
  // The stamp goes out as it was given, including a leading plus or zeros; the parsed number
  // served only for the check.
  line += view;
  line += kFieldSeparator;
  line += third;
  return line;
}

void append(std::string& line, std::string_view field) {
  line += kFieldSeparator;
  line += field;
}

std::string import_line(std::string_view verb, const Value& arguments) {
  std::string line(verb);
  append(line, field_text(member(arguments, "root")));
  append(line, protocol::escape_field(text_of(member(arguments, "relative"))));
  // An import without a parent still writes an empty field, as in
  // importpng|1|a.png||0|1.0|2.0|Image with | for the separator. Without it, the index would slide
  // into the parent's place.
  for (std::string_view name : {"parent", "index", "x", "y", "name"}) append(line, field_text(member(arguments, name)));
  return line;
}

std::string icon_line(const Value& arguments) {
  // The presence of "style" alone picks the verb, whatever its value. Only a string is then added
  // as the last field.
  const bool styled = arguments.find("style") != nullptr;
  std::string line = request_with_fields(arguments, styled ? "newiconstyle" : "newicon",
                                         {"parent", "index", "x", "y", "size"});
  const Value& color = member(arguments, "color");
  // The channel order is part of the line: red, green, blue, alpha, between the size and the
  // stroke width.
  for (std::string_view channel : {"red", "green", "blue", "alpha"}) append(line, field_text(member(color, channel)));
  append(line, field_text(member(arguments, "strokeWidth")));
  append(line, protocol::escape_field(text_of(member(arguments, "icon"))));
  const Value& name = member(arguments, "name");
  append(line, styled ? protocol::escape_field(text_of(name)) : field_text(name));
  const Value& style = member(arguments, "style");
  if (styled && style.kind() == Value::Kind::String) append(line, style.as_string());
  return line;
}

}  // namespace

// Walks schema and arguments side by side and changes the arguments in place. A schema without a
// "properties" object ends the recursion.
void defaults(const json::Value& schema, json::Value& arguments) {
  const Value* properties = schema.find("properties");
  if (properties == nullptr || properties->kind() != Value::Kind::Object) return;
  for (const Value::Member& property : properties->as_object()) {
    if (arguments.kind() == Value::Kind::Object) {
      if (Value* present = arguments.find_mutable(property.name)) {
        defaults(property.value, *present);
        continue;
      }
    }
    const Value* fallback = property.value.find("default");
    // An absent member without a default stays absent, even when its own members have defaults
    // further down.
    if (fallback == nullptr) continue;
    // Reached with null when a present member is null but its schema has members with defaults:
    // the null then becomes an object to hold them. A null with no such members stays null.
    if (arguments.is_null()) arguments = Value::object({});
    if (arguments.kind() != Value::Kind::Object) continue;
    arguments.set(property.name, *fallback);
    // A default may itself be incomplete: {"x":1} becomes {"x":1,"y":2} when the member schema
    // gives y the default 2. The lookup cannot fail, since the member was set just above.
    defaults(property.value, *arguments.find_mutable(property.name));
  }
}

std::string request_with_fields(const json::Value& arguments, std::string_view verb,
                                std::initializer_list<std::string_view> names) {
  std::string line(verb);
  // The order of the names is the order of the fields on the line, so changing it changes the
  // request's meaning.
  for (std::string_view name : names) append(line, field_text(member(arguments, name)));
  return line;
}

json::Value point_json(float x, float y) {
  const auto coordinate = [](float value) {
    return std::isfinite(value) ? Value::floating(static_cast<double>(value)) : Value::null();
  };
  return Value::object({{"x", coordinate(x)}, {"y", coordinate(y)}});
}

// The verb often differs from the tool's name: delete_scene sends erasescene and import_image
// sends importpng. Apart from the refusals below, nothing is validated here, so a missing argument
// shows up only as an empty field.
std::expected<std::string, std::string> encode(std::string_view tool, const json::Value& arguments) {
  const Value& a = arguments;
  if (tool == "apply_theme" || tool == "export_theme" || tool == "create_theme" || tool == "import_theme") {
    return theme_line(tool, a);
  }
  if (tool == "add_path_point") return request_with_fields(a, "addpathpoint", {"node", "subpath", "point", "x", "y"});
  if (tool == "move_path_point") return request_with_fields(a, "pathpoint", {"node", "subpath", "point", "x", "y"});
  if (tool == "attach_library") {
    const Value& source = member(a, "source");
    std::string line = "attachlibrary";
    append(line, protocol::escape_field(text_of(member(a, "name"))));
    append(line, field_text(member(source, "type")));
    append(line, protocol::escape_field(text_of(member(source, "value"))));
    return line;
  }
  if (tool == "clear_override") {
    const Value& path = member(a, "path");
    std::string line = request_with_fields(a, "clearoverride", {"instance"});
    const Value::Array none;
    // A path that is not an array counts as empty. The named empty array is there so that the
    // reference has something to bind to until the line is finished.
    const Value::Array& handles = path.kind() == Value::Kind::Array ? path.as_array() : none;
    // Checked before any handle is written, so a path that is too long is refused as a whole and
    // never shortened.
    if (auto refusal = protocol::override_path_length_refusal(handles.size())) return std::unexpected(*refusal);
    // The count comes before the handles because the key follows them: in
    // clearoverride|I|2|A|B|corner radius it tells where the path ends.
    append(line, std::to_string(handles.size()));
    for (const Value& handle : handles) append(line, field_text(handle));
    append(line, field_text(member(a, "key")));
    return line;
  }
  if (tool == "connect_points") {
    return request_with_fields(a, "connect_points", {"node", "subpath", "point", "otherSubpath", "otherPoint"});
  }
  if (tool == "create_icon") return icon_line(a);
  if (tool == "delete_scene") return request_with_fields(a, "erasescene", {"scene"});
  if (tool == "delete_style") return request_with_fields(a, "erasestyle", {"style"});
  if (tool == "detach_library") {
    const std::string_view name = text_of(member(a, "name"));
    // Trimming serves only this test. The name is sent with its white space, so " a " stays " a ".
    if (js_trim(name).empty()) return std::unexpected(std::string("invalid library name: \"detachlibrary\""));
    std::string line = "detachlibrary";
    append(line, protocol::escape_field(name));
    return line;
  }
  if (tool == "detach_style") {
    if (auto refusal = session::style_slot_refusal(member(a, "kind"), member(a, "slot"))) {
      return std::unexpected(*refusal);
    }
    std::string line = request_with_fields(a, "detachstyle", {"node", "kind"});
    const Value& slot = member(a, "slot");
    // Without a slot the line ends after the kind, with no empty field: detachstyle|N|color
    // against detachstyle|N|color|fill.
    if (slot.kind() == Value::Kind::String) append(line, slot.as_string());
    return line;
  }
  if (tool == "export_html") {
    std::string line = request_with_fields(a, "exporthtml", {"node", "root"});
    append(line, protocol::escape_field(text_of(member(a, "path"))));
    return line;
  }
  if (tool == "get_asset_status") return request_with_fields(a, "asset", {"asset"});
  if (tool == "get_instance_nodes") {
    std::string line = "instancenodes";
    const Value& path = member(a, "path");
    if (path.kind() == Value::Kind::Array) {
      // No count is needed here, unlike in clear_override, because the handles are the last thing
      // on the line.
      for (const Value& handle : path.as_array()) append(line, field_text(handle));
    }
    return line;
  }
  if (tool == "get_path") return request_with_fields(a, "path", {"node"});
  if (tool == "get_scene_instances") return request_with_fields(a, "sceneinstances", {"scene"});
  if (tool == "import_image") return import_line("importpng", a);
  if (tool == "import_svg") return import_line("importsvg", a);
  if (tool == "import_zqv") {
    std::string line = request_with_fields(a, "importzqv", {"discard", "root"});
    append(line, protocol::escape_field(text_of(member(a, "path"))));
    return line;
  }
  if (tool == "insert_path_point") return request_with_fields(a, "insert_path_point", {"node", "subpath", "segment", "t"});
  if (tool == "list_icons") {
    std::string line = "icons";
    append(line, protocol::escape_field(text_of(member(a, "query"))));
    append(line, field_text(member(a, "offset")));
    append(line, field_text(member(a, "limit")));
    return line;
  }
  if (tool == "list_libraries") return std::string("libraries");
  // The closing separator leaves an empty last field and belongs to the request, which is 20 bytes
  // long in all.
  if (tool == "list_themes") return fmt::format("property{}theme list{}", kFieldSeparator, kFieldSeparator);
  if (tool == "move_path_handle") {
    return request_with_fields(a, "pathhandle", {"node", "subpath", "segment", "handle", "x", "y"});
  }
  if (tool == "remove_path_point") return request_with_fields(a, "delpathpoint", {"node", "subpath", "point"});
  if (tool == "rename_style") return request_with_fields(a, "renamestyle", {"style", "name"});
  if (tool == "set_point_kind") return request_with_fields(a, "set_point_kind", {"node", "subpath", "point", "smooth"});
  if (tool == "swap_instance") return request_with_fields(a, "swapinstance", {"node", "scene"});
  return std::unexpected(fmt::format("internal error: entered unreachable code: unknown asset tool {}", tool));
}

}  // namespace florn::mcp::assets
