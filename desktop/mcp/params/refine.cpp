/*
 * Appends one problem line for each broken rule to a list shared with the caller. `refine` first
 * walks the whole argument tree, then, if the root is an object, runs the checks that look only at
 * its direct members. The walk carries a single path string, extended before each descent and cut
 * back after it, so a nested check can name the place it complains about. A check whose members
 * are missing or of another kind returns without a line. The lines come out in the order the
 * checks run: nested limits, layout settings, root id, paths.
 */
#include "mcp/params/refine.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/members.hpp"
#include "base/text/format.hpp"

namespace florn::mcp::params {

namespace {

using Kind = json::Value::Kind;

// The limits are written out again as digits in the message texts, so a changed limit needs its
// message changed too.
constexpr std::size_t kMaxSegments = 1024;
constexpr std::size_t kMaxNoteBytes = 4096;
constexpr std::size_t kMaxSuffixCharacters = 32;

// The two leading spaces are part of the line format: check_layout_settings finds lines by a
// prefix that includes them.
void add_line(Messages& messages, std::string_view path, std::string_view text) {
  messages.push_back(fmt::format("  {}: {}", display_path(path), text));
}

// ---------------------------------------------------------------------------
// Nested limits

bool has_text(const json::Value& object, std::string_view name, std::string_view text) {
  // A missing member yields an empty optional, which never equals a text, so the result is then
  // false.
  return json::string_member(object, name) == text;
}

// Counts the bytes that do not continue a UTF-8 sequence (10xxxxxx). "é" is C3 A9: C3 counts and
// A9 does not, which gives 1.
std::size_t scalar_count(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Compares only when both sizes were parsed as unsigned integers; a column count of 3.0 or a
// missing one gives no line.
void check_mesh(const json::Value& object, std::string& path, Messages& messages) {
  if (!has_text(object, "type", "meshGradient")) return;
  const json::Value* columns = object.find("columns");
  const json::Value* rows = object.find("rows");
  const json::Value* points = object.find("points");
  if (columns == nullptr || columns->kind() != Kind::Unsigned) return;
  if (rows == nullptr || rows->kind() != Kind::Unsigned) return;
  if (points == nullptr || points->kind() != Kind::Array) return;
  std::uint64_t product = 0;
  // 4294967296 × 4294967296 is 2^64, one more than the product can hold. Such sizes return here,
  // so a wrapped product is never compared with the point count.
  if (__builtin_mul_overflow(columns->as_unsigned(), rows->as_unsigned(), &product)) return;
  if (product == points->as_array().size()) return;
  add_line(messages, member_path(path, "points"), "mesh point count must equal columns × rows");
}

// Applies to any object with a "subpaths" array, whatever its type tag. The limit is on the sum:
// 512 + 513 segments is 1025 and gives a line, though neither subpath is over 1024 alone.
void check_segments(const json::Value& object, std::string& path, Messages& messages) {
  const json::Value* subpaths = object.find("subpaths");
  if (subpaths == nullptr || subpaths->kind() != Kind::Array) return;
  std::size_t total = 0;
  for (const json::Value& subpath : subpaths->as_array()) {
    const json::Value* segments = subpath.find("segments");
    if (segments != nullptr && segments->kind() == Kind::Array) total += segments->as_array().size();
  }
  if (total > kMaxSegments) add_line(messages, member_path(path, "subpaths"), "must contain at most 1024 total segments");
}

void check_note(const json::Value& object, std::string& path, Messages& messages) {
  if (!has_text(object, "kind", "createNote") && !has_text(object, "kind", "setNoteText")) return;
  const std::optional<std::string_view> text = json::string_member(object, "text");
  // size() counts bytes here, unlike the export suffix limit, which counts characters.
  if (!text || text->size() <= kMaxNoteBytes) return;
  add_line(messages, member_path(path, "text"), "Note text must fit 4096 UTF-8 bytes");
}

// Visits every nested value depth first. On return `path` must hold what it held on entry, because
// the caller goes on using it for the next sibling.
void walk_nested(const json::Value& value, std::string& path, Messages& messages) {
  if (value.kind() == Kind::Array) {
    const json::Value::Array& elements = value.as_array();
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const std::size_t mark = push_element(path, i);
      walk_nested(elements[i], path, messages);
      // Drops the segment just pushed; without this the next element's path would be built on top
      // of this one's.
      path.resize(mark);
    }
    return;
  }
  if (value.kind() != Kind::Object) return;
  check_mesh(value, path, messages);
  check_segments(value, path, messages);
  check_note(value, path, messages);
  // Taken from the object's own path before a member name is added. "exports.0" qualifies, while
  // the root (an empty path) and "other.0" do not, so a "suffix" there has no limit.
  const bool under_exports = std::string_view(path).starts_with("exports.");
  for (const json::Value::Member& member : value.as_object()) {
    const std::size_t mark = push_member(path, member.name);
    if (under_exports && member.name == "suffix" && member.value.kind() == Kind::String &&
        scalar_count(member.value.as_string()) > kMaxSuffixCharacters) {
      add_line(messages, path, "An export suffix carries at most 32 Unicode characters");
    }
    walk_nested(member.value, path, messages);
    path.resize(mark);
  }
}

// ---------------------------------------------------------------------------
// Misplaced auto-layout settings

constexpr std::array<std::string_view, 6> kLayoutSettings = {"direction", "gap", "padding", "primary", "cross", "wrap"};

// Acts only when a layout setting sits beside "autoLayout" instead of inside it. It then replaces
// the earlier unrecognised-key lines with one that lists every unknown name and adds a hint for
// each misplaced one. `arguments` must be an object.
void check_layout_settings(const json::Value& arguments, Messages& messages) {
  std::vector<std::string_view> unknown;
  std::vector<std::string_view> misplaced;
  for (const json::Value::Member& member : arguments.as_object()) {
    if (member.name == "autoLayout" || member.name == "node") continue;
    unknown.push_back(member.name);
    if (std::find(kLayoutSettings.begin(), kLayoutSettings.end(), member.name) != kLayoutSettings.end()) {
      misplaced.push_back(member.name);
    }
  }
  // Returning before the erase keeps validation's own line when the unknown names are not layout
  // settings.
  if (misplaced.empty()) return;
  // The prefix stops at "key", so it matches both "Unrecognized key:" and "Unrecognized keys:". It
  // would match the new line as well, so the erase has to come before the push.
  std::erase_if(messages, [](const std::string& line) { return line.starts_with("  (root): Unrecognized key"); });
  std::string text = "  (root): Unrecognized keys: ";
  for (std::size_t i = 0; i < unknown.size(); ++i) {
    if (i > 0) text += ", ";
    fmt::format_to(std::back_inserter(text), "\"{}\"", unknown[i]);
  }
  text += ". ";
  for (std::size_t i = 0; i < misplaced.size(); ++i) {
    if (i > 0) text += ' ';
    fmt::format_to(std::back_inserter(text), "{} belongs under autoLayout.", misplaced[i]);
  }
  messages.push_back(std::move(text));
}

// ---------------------------------------------------------------------------
// Approved-root ids

// Compares a digit string without leading zeros against 4294967295.
bool fits_u32(std::string_view digits) {
  constexpr std::string_view kMax = "4294967295";
  // A shorter number is smaller, and at equal length text order is numeric order. Leading zeros
  // would break this: "00000000001" has 11 digits and would count as too large.
  if (digits.size() != kMax.size()) return digits.size() < kMax.size();
  return digits <= kMax;
}

void check_root(const json::Value& arguments, Messages& messages) {
  const std::optional<std::string_view> root = json::string_member(arguments, "root");
  if (!root) return;
  const std::string_view text = *root;
  // all_of is true for an empty text, so emptiness is tested first; that also guards front().
  // Refusing a leading '0' rules out both "0" and "007".
  const bool decimal = !text.empty() && text.front() != '0' &&
                       std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!decimal) {
    add_line(messages, "root", "must be a nonzero decimal root id");
    // fits_u32 relies on a digit string, so a malformed id stops here with one line.
    return;
  }
  if (!fits_u32(text)) add_line(messages, "root", "must fit an unsigned 32-bit root id");
}

// ---------------------------------------------------------------------------
// Project and export paths

enum class PathRules { Project, Portable };

struct PathTool {
  std::string_view tool;
  PathRules rules;
  // Accepted endings; none for a tool without an ending rule.
  std::span<const std::string_view> endings;
  // Read only when `endings` is not empty, so import_png's empty message is never shown.
  std::string_view ending_message;
};

constexpr std::array<std::string_view, 1> kFlornEnding = {".florn"};
constexpr std::array<std::string_view, 1> kPngEnding = {".png"};
constexpr std::array<std::string_view, 4> kExportEndings = {".png", ".jpeg", ".webp", ".pdf"};

// A tool that is not listed here gets no path checks at all. Endings are compared with case, so
// ".PNG" does not satisfy ".png".
constexpr std::array<PathTool, 5> kPathTools = {{
    {"open_project", PathRules::Project, kFlornEnding, "must end in .florn"},
    {"save_project", PathRules::Project, kFlornEnding, "must end in .florn"},
    {"import_png", PathRules::Portable, {}, ""},
    {"export_png", PathRules::Portable, kPngEnding, "must end in .png"},
    {"export_node", PathRules::Portable, kExportEndings, "must end in .png, .jpeg, .webp or .pdf"},
}};

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether a component between the separators is "." or "..".
template <typename Separator>
bool has_dot_component(std::string_view path, Separator separator, bool empty_counts) {
  std::size_t start = 0;
  // A path with n separators has n + 1 components. "shots/" gives "shots" and then an empty one,
  // where `start` equals the size, which substr still accepts.
  while (true) {
    std::size_t end = start;
    while (end < path.size() && !separator(path[end])) ++end;
    const std::string_view component = path.substr(start, end - start);
    // The whole component is compared, so a name that merely starts with a dot, such as ".florn",
    // passes.
    if (component == "." || component == ".." || (empty_counts && component.empty())) return true;
    if (end == path.size()) return false;
    start = end + 1;
  }
}

void check_project_path(std::string_view member, std::string_view path, Messages& messages) {
  // "C:x.florn" counts as absolute even without a separator after the colon.
  const bool absolute = (!path.empty() && is_separator(path.front())) ||
                        (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':');
  if (absolute) add_line(messages, member, "must be relative, not an absolute or drive-qualified path");
  // A NUL character is reported with the traversal message. Empty components are allowed here, so
  // "a//b.florn" passes.
  const bool traversal = path.find('\0') != std::string_view::npos || has_dot_component(path, is_separator, false);
  if (traversal) add_line(messages, member, "must not contain dot or parent traversal components");
}

bool is_portable(std::string_view path) {
  if (path.starts_with('/')) return false;
  if (path.find_first_of("\\:") != std::string_view::npos) return false;
  const bool control = std::any_of(path.begin(), path.end(), [](char c) {
    // Where char is signed, the bytes of non-ASCII characters are negative and would pass as below
    // 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  if (control) return false;
  // Backslashes were refused above, so '/' is the only separator left. Empty components count,
  // which also refuses "", "a//b" and "shots/".
  return !has_dot_component(path, [](char c) { return c == '/'; }, true);
}

void check_path(const PathTool& tool, std::string_view member, std::string_view path, Messages& messages) {
  switch (tool.rules) {
    case PathRules::Project:
      check_project_path(member, path, messages);
      break;
    case PathRules::Portable:
      if (!is_portable(path)) {
        add_line(messages, member, "expected a portable relative path using forward slashes and no dot segments");
      }
      break;
  }
  // The ending is checked even after a path rule failed, so one path can give several lines.
  if (tool.endings.empty()) return;
  const bool ends_well = std::any_of(tool.endings.begin(), tool.endings.end(),
                                     [&](std::string_view ending) { return path.ends_with(ending); });
  if (!ends_well) add_line(messages, member, tool.ending_message);
}

void check_paths(std::string_view tool_name, const json::Value& arguments, Messages& messages) {
  const auto tool = std::find_if(kPathTools.begin(), kPathTools.end(),
                                 [&](const PathTool& entry) { return entry.tool == tool_name; });
  if (tool == kPathTools.end()) return;
  for (std::string_view member : {std::string_view("path"), std::string_view("relative")}) {
    if (const std::optional<std::string_view> path = json::string_member(arguments, member)) {
      check_path(*tool, member, *path, messages);
    }
  }
}

}  // namespace

void refine_nested(const json::Value& value, std::string_view path, Messages& messages) {
  // The walk edits its path in place, so it gets a copy of the caller's.
  std::string buffer(path);
  walk_nested(value, buffer, messages);
}

void refine(std::string_view tool, const json::Value& arguments, Messages& messages) {
  refine_nested(arguments, "", messages);
  // The checks below read members of an object; the nested walk accepts any kind of value.
  if (arguments.kind() != Kind::Object) return;
  if (tool == "set_auto_layout") check_layout_settings(arguments, messages);
  check_root(arguments, messages);
  check_paths(tool, arguments, messages);
}

}  // namespace florn::mcp::params
