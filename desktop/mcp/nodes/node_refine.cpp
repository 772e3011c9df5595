/*
 * Works on the problem lines of one tool call: it adds rules the schema left untested and rewords
 * or withdraws lines already there. `refine` picks the checks by tool name, and each check reads
 * the arguments and edits the one shared message list in place. Lines are recognised by their text
 * alone, two spaces and then a member path or `(root)`, so the prefixes used here must match the
 * lines that arrive. Order matters: enum names are listed before the checks run, and scale_nodes
 * settles its origin before it looks at its factors.
 */
#include "mcp/nodes/node_refine.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "base/text/format.hpp"
#include "mcp/params/enum_options.hpp"
#include "mcp/params/message_predicates.hpp"

namespace florn::mcp::nodes {

namespace {

using json::Value;
using params::Messages;

// The size is fixed at 33: one name too many fails to compile, while one too few leaves an empty
// entry that would match an empty tool name. A node tool missing from this list passes `refine`
// without any of the checks below.
constexpr std::array<std::string_view, 33> kNodeTools = {
    "add_to_selection", "clear_selection",   "get_selection",    "align_nodes",         "distribute_nodes",
    "copy_node",        "paste_node",        "duplicate_node",   "create_group",        "group_nodes",
    "ungroup_node",     "move_node",         "resize_node",      "reparent_node",       "scale_nodes",
    "set_node_blend_mode", "set_node_clips_content", "set_node_locked", "set_node_mask", "set_node_opacity",
    "set_node_paints",  "set_node_rotation", "set_node_scale",   "set_node_stroke",     "set_node_stroke_paints",
    "set_node_visibility", "undo",           "redo",             "create_shape",        "set_shape",
    "create_note",      "set_note_text",     "set_document_grid"};

// Counts bytes, not characters: 2049 two-byte letters make 4098 and are refused. The message in
// check_note_text spells the number out, so the two must change together.
constexpr std::size_t kNoteTextBytes = 4096;

bool is_node_tool(std::string_view tool) {
  return std::find(kNodeTools.begin(), kNodeTools.end(), tool) != kNodeTools.end();
}

bool starts_with_any(const std::string& line, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view prefix) { return line.starts_with(prefix); });
}

// Inserts `line` before the first line that begins with one of `prefixes`,
// or at the end.
void insert_before(Messages& messages, std::string line, std::initializer_list<std::string_view> prefixes) {
  const auto at = std::find_if(messages.begin(), messages.end(),
                               [&](const std::string& existing) { return starts_with_any(existing, prefixes); });
  messages.insert(at, std::move(line));
}

// Matches the bare prefix, so the colon decides the reach: `  origin` also drops lines about `
// origin.x`, while `  shape:` keeps those about members such as `  shape.kind`.
void remove_starting(Messages& messages, std::string_view prefix) {
  std::erase_if(messages, [&](const std::string& line) { return line.starts_with(prefix); });
}

// The three numeric kinds share one name because JSON has a single number type. The switch has no
// default, so a kind added without a case here would run into std::unreachable, which is undefined
// behaviour.
std::string_view kind_name(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Bool:
      return "boolean";
    case Value::Kind::Unsigned:
    case Value::Kind::Negative:
    case Value::Kind::Double:
      return "number";
    case Value::Kind::String:
      return "string";
    case Value::Kind::Array:
      return "array";
    case Value::Kind::Object:
      return "object";
  }
  std::unreachable();
}

// Callers test is_number first, since the default branch reads whatever kind is left as a double.
double number_of(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Unsigned:
      return static_cast<double>(value.as_unsigned());
    case Value::Kind::Negative:
      return static_cast<double>(value.as_negative());
    default:
      return value.as_double();
  }
}

// The shape object of create_shape and set_shape: its type, and the two
// numbers whose forms have no upper bound must fit an f32.
void check_shape(const Value& arguments, Messages& messages) {
  const Value* shape = arguments.find("shape");
  if (shape == nullptr) return;
  if (shape->kind() != Value::Kind::Object) {
    const std::string line = fmt::format("  shape: Invalid input: expected object, received {}", kind_name(*shape));
    // Only rewords lines that exist: with a shape of 5, a `  shape:` line comes to end in
    // `received number`, and with no such line nothing is added.
    for (std::string& existing : messages) {
      if (existing.starts_with("  shape:")) existing = line;
    }
    return;
  }
  const Value* kind = shape->find("kind");
  if (kind == nullptr || kind->kind() != Value::Kind::String) return;
  std::string_view member;
  if (kind->as_string() == "ellipse") member = "start";
  if (kind->as_string() == "polygon") member = "radius";
  if (member.empty()) return;
  const Value* number = shape->find(member);
  if (number == nullptr || !number->is_number()) return;
  // Tests the narrowed value: 1e39 is a finite double but lies above the f32 limit of about 3.4e38
  // and turns into infinity, while 50 passes.
  if (!std::isinf(static_cast<float>(number_of(*number)))) return;
  // The result is an optional index, not a line: the new message goes in front of the line found
  // for this member, or last when there is none.
  const auto at = params::find_shape_message(messages, member);
  const auto position = at ? messages.begin() + static_cast<std::ptrdiff_t>(*at) : messages.end();
  messages.insert(position, fmt::format("  shape.{}: must fit a finite 32-bit number", member));
}

// A missing origin is unacceptable too, so it ends in the same message as a malformed one. A
// string must be exactly `centre`; in an object, x and y are tested together.
bool acceptable_origin(const Value* origin) {
  if (origin == nullptr) return false;
  if (origin->kind() == Value::Kind::String) return origin->as_string() == "centre";
  if (origin->kind() != Value::Kind::Object) return false;
  constexpr std::string_view kPoint[] = {"x", "y"};
  return !params::any_member_not_number(*origin, kPoint);
}

bool explains_a_fault(const Messages& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const std::string& line) {
    return line.find(": Invalid input") != std::string::npos || line.find(": Invalid option") != std::string::npos ||
           line.find(": Invalid discriminator") != std::string::npos;
  });
}

void check_scale(const Value& arguments, Messages& messages) {
  if (!acceptable_origin(arguments.find("origin"))) {
    // The place is looked up before the origin lines go, as it could not be found afterwards. If
    // it is 1 in a list of a handles line and two origin lines, removal leaves one line and the
    // new one goes in at 1, after it.
    std::size_t at = params::find_origin_message(messages).value_or(messages.size());
    remove_starting(messages, "  origin");
    // Removal can leave the list shorter than the place found; without the clamp the insertion
    // could lie past the end.
    at = std::min(at, messages.size());
    messages.insert(messages.begin() + static_cast<std::ptrdiff_t>(at), "  origin: Invalid input");
  }
  // An origin line inserted just above counts as a fault here, so a call with a bad origin hears
  // nothing about its factors yet.
  if (explains_a_fault(messages)) return;
  const bool factor = arguments.find("factor") != nullptr;
  const bool factors = arguments.find("factors") != nullptr;
  // Equal flags mean both members are present or both absent; a lone factor gives true and false
  // and passes.
  if (factor == factors) messages.push_back("  (root): Supply exactly one of factor or factors");
}

void check_note_text(const Value& arguments, Messages& messages) {
  const Value* text = arguments.find("text");
  if (text == nullptr || text->kind() != Value::Kind::String || text->as_string().size() <= kNoteTextBytes) return;
  insert_before(messages, "  text: Note text must fit 4096 UTF-8 bytes", {"  (root):"});
}

void check_dashes(const Value& arguments, Messages& messages) {
  const Value* stroke = arguments.find("stroke");
  if (stroke == nullptr || stroke->kind() != Value::Kind::Object) return;
  const Value* dashes = stroke->find("dashes");
  if (dashes == nullptr || dashes->kind() != Value::Kind::Array || dashes->as_array().empty()) return;
  for (const Value& run : dashes->as_array()) {
    // A single run above zero settles it, and a run that is no number ends the check. So [0, 0]
    // gets the message, while [0, 4] does not.
    if (!run.is_number() || number_of(run) > 0) return;
  }
  insert_before(messages, "  stroke.dashes: a dash pattern needs at least one run with a length",
                {"  stroke:", "  (root):"});
}

}  // namespace

void refine(std::string_view tool, const json::Value& arguments, const json::Value& schema,
            params::Messages& messages) {
  if (!is_node_tool(tool)) return;
  params::list_enum_options(schema, &arguments, "", messages);
  if (tool == "set_shape") {
    const Value* shape = arguments.find("shape");
    // Null is a legal value here, so lines about the shape as a whole are withdrawn. The return
    // also keeps check_shape from treating null as a wrong type.
    if (shape != nullptr && shape->is_null()) {
      remove_starting(messages, "  shape:");
      return;
    }
  }
  if (tool == "create_shape" || tool == "set_shape") check_shape(arguments, messages);
  if (tool == "scale_nodes") check_scale(arguments, messages);
  if (tool == "create_note" || tool == "set_note_text") check_note_text(arguments, messages);
  // Looks for presence, not truth: a lone pixel_grid of false is enough.
  if (tool == "set_document_grid" && arguments.find("pixel_grid") == nullptr &&
      arguments.find("snap_to_pixel") == nullptr) {
    messages.push_back("  (root): provide pixel_grid or snap_to_pixel");
  }
  if (tool == "set_node_stroke" || tool == "set_node_stroke_paints") check_dashes(arguments, messages);
}

}  // namespace florn::mcp::nodes
