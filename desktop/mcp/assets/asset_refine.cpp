/*
 * Edits the list of messages gathered for a tool's arguments: `refine` picks the checks by tool
 * name, and they append a line for a broken rule. The checks for attach_library also erase earlier
 * lines, found by their text prefix, so those prefixes must stay in step with the validator's
 * wording. Where `string_member` yields nothing, the plain string checks stay silent.
 */
#include "mcp/assets/asset_refine.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/json/members.hpp"
#include "base/text/format.hpp"
#include "base/text/unicode.hpp"
#include "base/text/utf8.hpp"
#include "mcp/assets/js_trim.hpp"
#include "mcp/params/validate.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::assets {

namespace {

using json::string_member;
using json::Value;
using params::Messages;

// The unit depends on the caller: theme names are counted in characters, library names in UTF-16
// units.
constexpr std::size_t kMaxName = 256;

// These four tools carry a view stamp; a new tool with one must be added here to have it checked.
bool is_theme_tool(std::string_view tool) {
  return tool == "apply_theme" || tool == "create_theme" || tool == "import_theme" || tool == "export_theme";
}

// One or more ASCII digits, without a leading zero unless exactly "0".
bool is_view_stamp(std::string_view view) {
  if (view.empty()) return false;
  if (view.size() > 1 && view.front() == '0') return false;
  return std::all_of(view.begin(), view.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps empty parts: "a//b" at "/" gives "a", "" and "b", and an empty text gives one empty part.
// The parts are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find_first_of(separators, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

bool has_dot_or_empty_part(std::string_view text, std::string_view separators) {
  const auto parts = split(text, separators);
  return std::any_of(parts.begin(), parts.end(),
                     [](std::string_view part) { return part.empty() || part == "." || part == ".."; });
}

bool is_portable_relative(std::string_view path) {
  if (path.starts_with('/')) return false;
  for (const char c : path) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // fall below 0x20 and be refused.
    if (c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  // Also refuses the empty path, which splits into one empty part, and a trailing slash.
  return !has_dot_or_empty_part(path, "/");
}

bool is_portable_folder(std::string_view path) {
  for (std::string_view part : split(path, "/")) {
    if (part.find_first_of("<>\"*?|") != std::string_view::npos) return false;
    // The empty test guards back(), which is undefined on an empty view; `refine` reports empty
    // parts through the relative rule.
    if (!part.empty() && (part.back() == ' ' || part.back() == '.')) return false;
  }
  return true;
}

bool is_document_path(std::string_view path) {
  if (!path.ends_with(".zqv")) return false;
  if (path.find('\0') != std::string_view::npos || path.find(':') != std::string_view::npos) return false;
  // Splits at both slashes, so "a\..\b.zqv" is refused as well as "a/../b.zqv".
  return !has_dot_or_empty_part(path, "/\\");
}

void check_builtin_source(const Value& arguments, Messages& messages) {
  const Value* source = arguments.find("source");
  if (source == nullptr || source->kind() != Value::Kind::Object) return;
  const std::optional<std::string_view> type = string_member(*source, "type");
  if (!type || *type != "builtIn") return;
  const std::optional<std::string_view> value = string_member(*source, "value");
  if (value.has_value() && *value == "lucide") return;
  // The general findings on type and value give way to the one precise line added below; other
  // messages stay.
  std::erase_if(messages, [](const std::string& line) {
    return line.starts_with("  source.type: Invalid discriminator") || line.starts_with("  source.value:");
  });
  messages.push_back("  source.value: Invalid input: expected \"lucide\"");
  static const auto builtin = params::input_schema_for<session_params::AttachLibrarySourceV0>();
  Messages own;
  params::validate(*builtin, *source, "source", own);
  for (std::string& line : own) {
    // The value has been reported already, so its line is skipped and the rest of the built-in
    // schema's findings are kept.
    if (!line.starts_with("  source.value:")) messages.push_back(std::move(line));
  }
}

void check_theme_name(const Value& arguments, Messages& messages) {
  const std::optional<std::string_view> name = string_member(arguments, "name");
  if (!name) return;
  // Blankness is judged after trimming but length before it: 255 letters with a space at either
  // end make 257 and are refused.
  if (js_trim(*name).empty() || base::char_count(*name) > kMaxName) {
    messages.push_back("  name: theme name must contain 1–256 Unicode characters");
  }
}

void check_library_name(std::string_view tool, const Value& arguments, Messages& messages) {
  const std::optional<std::string_view> given = string_member(arguments, "name");
  if (!given) return;
  std::string_view name = *given;
  const bool attach = tool == "attach_library";
  if (attach) {
    // Earlier length findings may rest on the untrimmed name, so they are dropped and the length
    // is measured again after trimming.
    std::erase_if(messages, [](const std::string& line) { return line.starts_with("  name: Too "); });
    name = js_trim(name);
    if (name.empty()) messages.push_back("  name: Too small: expected string to have >=1 characters");
    // A character outside the basic plane takes two units, so 128 of them fit and 129 make 258.
    if (utf16_length(name) > kMaxName) messages.push_back("  name: Too big: expected string to have <=256 characters");
  }
  // An empty name to attach gets this line besides the "Too small" one; for detaching, this is the
  // one line added here.
  if (name.empty() || base::holds_control_character(name)) {
    messages.push_back("  name: Invalid string: must match pattern /^[^\\p{Cc}]+$/u");
  }
  // Compared in lower case after trimming, so " This File " is refused too.
  if (attach && base::to_lower(name) == "this file") messages.push_back("  name: Invalid input");
}

void check_file_source(const Value& arguments, Messages& messages) {
  const Value* source = arguments.find("source");
  if (source == nullptr || source->kind() != Value::Kind::Object) return;
  const std::optional<std::string_view> type = string_member(*source, "type");
  const std::optional<std::string_view> value = string_member(*source, "value");
  if (!type || *type != "file" || !value) return;
  // ".florn" is itself six bytes long, so a longer value has at least one byte before the
  // extension.
  if (base::holds_control_character(*value) || value->size() <= 6 || !value->ends_with(".florn")) {
    messages.push_back("  source.value: Invalid string: must match pattern /^[^\\p{Cc}]+\\.florn$/u");
  }
}

}  // namespace

void refine(std::string_view tool, const json::Value& arguments, params::Messages& messages) {
  if (arguments.kind() != Value::Kind::Object) return;
  // Runs ahead of the other checks because it may erase lines; it touches "source" lines only,
  // never theirs.
  if (tool == "attach_library") check_builtin_source(arguments, messages);
  if (is_theme_tool(tool)) {
    const std::optional<std::string_view> view = string_member(arguments, "view");
    if (view.has_value() && !is_view_stamp(*view)) {
      messages.push_back("  view: Invalid string: must match pattern /^(0|[1-9][0-9]*)$/u");
    }
  }
  if (tool == "create_theme") check_theme_name(arguments, messages);
  // export_html calls its relative path "path", and the message must name the member the caller
  // wrote.
  const std::string_view relative_member = tool == "export_html" ? "path" : "relative";
  if (tool == "import_image" || tool == "import_svg" || tool == "export_html") {
    const std::optional<std::string_view> path = string_member(arguments, relative_member);
    if (path.has_value() && !is_portable_relative(*path)) {
      messages.push_back(fmt::format("  {}: expected a portable relative path using forward slashes and no dot segments",
                                     relative_member));
    }
  }
  if (tool == "export_html") {
    const std::optional<std::string_view> path = string_member(arguments, "path");
    // Adds to the relative check and does not replace it: "a/../b" breaks both rules and gets two
    // lines.
    if (path.has_value() && !is_portable_folder(*path)) messages.push_back("  path: expected a portable folder path");
  }
  if (tool == "import_zqv") {
    const std::optional<std::string_view> path = string_member(arguments, "path");
    if (path.has_value() && !is_document_path(*path)) {
      messages.push_back("  path: A relative .zqv path beneath an approved root");
    }
  }
  if (tool == "attach_library" || tool == "detach_library") check_library_name(tool, arguments, messages);
  // Silent unless the type is "file", so it and the built-in check never both speak on one source.
  if (tool == "attach_library") check_file_source(arguments, messages);
}

}  // namespace florn::mcp::assets
