/*
 * Collects the problem lines of a tool call by letting the schema validation and then each
 * refinement append to one shared list. Tool-specific steps follow: a width limit for framed
 * screenshots and, last of all, a rewrite of batch lines that names each member and its kind.
 * Member kinds come from the caller's arguments, so they are checked before they are put into a
 * message.
 */
#include "mcp/lib/tool_call_check.hpp"

#include <charconv>
#include <optional>
#include <cstdint>

#include "base/text/format.hpp"
#include "mcp/assets/asset_refine.hpp"
#include "mcp/interaction/interaction_refine.hpp"
#include "mcp/nodes/node_refine.hpp"
#include "mcp/params/refine.hpp"
#include "mcp/params/validate.hpp"

namespace florn::mcp {

namespace tool_call_check_detail {

// The problem line in check_tool_arguments spells this number out, so the two must change
// together.
constexpr std::uint64_t kFramedMaxWidth = 1024;
// The final dot limits the match to lines about a member; a line about the array itself starts
// with "  edits:" and is left alone.
constexpr std::string_view kEditsPrefix = "  edits.";
constexpr std::size_t kMaxKindLabel = 64;

// A whole non-negative JSON number past the framed width (a fraction or an
// exponent in the text makes it a double, which the schema judges).
bool past_framed_width(const json::Value* width) {
  return width != nullptr && width->kind() == json::Value::Kind::Unsigned && width->as_unsigned() > kFramedMaxWidth;
}

// Plain comparisons do not depend on the locale and reject every byte of a multi-byte UTF-8
// character.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// A batch member's kind as a label: a word of ASCII letters and digits
// starting with a letter, else "unknown".
std::string_view kind_label(const json::Value& arguments, std::uint64_t index) {
  // The result is a view into the arguments or of a literal, so it must be used while the
  // arguments are alive.
  const json::Value* edits = arguments.find("edits");
  if (edits == nullptr || edits->kind() != json::Value::Kind::Array || index >= edits->as_array().size()) {
    return "unknown";
  }
  const json::Value* kind = edits->as_array()[index].find("kind");
  if (kind == nullptr || kind->kind() != json::Value::Kind::String) return "unknown";
  const std::string_view text = kind->as_string();
  if (text.empty() || text.size() > kMaxKindLabel || !is_ascii_letter(text.front())) return "unknown";
  for (const char c : text) {
    if (!is_ascii_letter(c) && !is_ascii_digit(c)) return "unknown";
  }
  return text;
}

// The member index a batch line names: digits with at most one leading "+",
// within 64 bits.
std::optional<std::uint64_t> member_index(std::string_view line) {
  // The caller must have checked the prefix. From "  edits.12.x: bad" the rest is "12.x: bad" and
  // the digits are "12".
  std::string_view rest = line.substr(kEditsPrefix.size());
  std::string_view digits = rest.substr(0, rest.find_first_of(":."));
  // from_chars does not accept a plus sign, so one is removed here; with "++1" the second stays
  // and the parse fails.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // Both tests are needed: a number beyond 64 bits sets the error, while "1a" parses as 1 and only
  // shows by stopping before the end.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

}  // namespace tool_call_check_detail

void label_batch_members(const json::Value& arguments, params::Messages& lines) {
  using namespace tool_call_check_detail;
  for (std::string& line : lines) {
    if (!line.starts_with(kEditsPrefix)) continue;
    const auto index = member_index(line);
    if (!index) continue;
    // The view points into line itself, which works because format builds the new string
    // completely before it is assigned.
    const std::string_view trimmed = std::string_view(line).substr(line.find_first_not_of(" \t"));
    line = fmt::format("  member {} ({}) {}", *index, kind_label(arguments, *index), trimmed);
  }
}

params::Messages check_tool_arguments(std::string_view tool, const json::Value& arguments,
                                      const json::Value& schema) {
  using namespace tool_call_check_detail;
  params::Messages lines;
  params::validate(schema, arguments, "", lines);
  params::refine(tool, arguments, lines);
  interaction::refine(tool, arguments, lines);
  nodes::refine(tool, arguments, schema, lines);
  assets::refine(tool, arguments, lines);
  // A member that is present but null also counts as a frame here, as only its presence is tested.
  if (tool == "screenshot" && arguments.find("frame") != nullptr && past_framed_width(arguments.find("maxWidth"))) {
    lines.push_back("  maxWidth: framed screenshot maxWidth must be at most 1024");
  }
  // Runs after every other step, so batch lines from the refinements are labelled as well as those
  // from the schema.
  if (tool == "apply_edits") label_batch_members(arguments, lines);
  return lines;
}

std::string refusal_text(std::string_view tool, const params::Messages& lines) {
  return fmt::format("{} was called with arguments it cannot use:\n{}", tool, fmt::join(lines, "\n"));
}

}  // namespace florn::mcp
