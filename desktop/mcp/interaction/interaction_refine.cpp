/*
 * Finishes the list of argument problems collected for one tool call. A table gives each tool its
 * members in order; a tool that is not in it leaves the list untouched. For the others, `refine`
 * first drops or rewords lines already in the list, then appends its own findings, and last sorts
 * everything by member. Lines are plain text both ways: they are recognised by how they start, and
 * sorted by the path before their colon, so the wording of the constants is part of the logic. The
 * key name functions share one folding step, so a key accepted in any case maps to one spelling.
 */
#include "mcp/interaction/interaction_refine.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "base/json/members.hpp"
#include "mcp/interaction/request_text.hpp"

namespace florn::mcp::interaction {

namespace {

using Members = std::span<const std::string_view>;

// The spans point at the constant arrays below, which live as long as the program, so a list
// handed out by tool_members never dangles.
struct ToolMembers {
  std::string_view tool;
  Members members;
};

// The order inside each list is the order the problem lines come out in: for click, a line about
// "y" ranks 1 and one about "count" ranks 2. A member missing from its list sorts behind all the
// listed ones.
constexpr std::string_view kClick[] = {"x", "y", "count"};
constexpr std::string_view kScroll[] = {"x", "y", "dx", "dy"};
constexpr std::string_view kPressKey[] = {"key", "modifiers", "action"};
constexpr std::string_view kTypeText[] = {"text"};
constexpr std::string_view kMoveCursor[] = {"x", "y", "modifiers"};
constexpr std::string_view kPressPointer[] = {"pressed", "modifiers"};
constexpr std::string_view kToken[] = {"prototypeSession", "prototypeRevision"};
constexpr std::string_view kStart[] = {"screen"};
constexpr std::string_view kTrigger[] = {"prototypeSession", "prototypeRevision", "trigger", "phase", "activation"};
constexpr std::string_view kOverlay[] = {"prototypeSession", "prototypeRevision", "overlay"};
constexpr std::string_view kScrollTo[] = {"prototypeSession", "prototypeRevision", "to"};
constexpr std::string_view kAdvance[] = {"prototypeSession", "prototypeRevision", "ms"};
constexpr std::string_view kInteractions[] = {"node"};
constexpr std::string_view kRemove[] = {"node", "index"};
constexpr std::string_view kAdopt[] = {"recovery", "discard", "detached"};
constexpr std::string_view kDiscard[] = {"recovery"};

// get_prototype sorts by no member although its record has "authored".
constexpr std::array<ToolMembers, 19> kTools = {{
    {"click", kClick},
    {"scroll", kScroll},
    {"press_key", kPressKey},
    {"type_text", kTypeText},
    {"move_cursor", kMoveCursor},
    {"press_pointer", kPressPointer},
    {"get_recovery", {}},
    {"get_prototype", {}},
    {"prototype_back", kToken},
    {"stop_prototype", kToken},
    {"start_prototype", kStart},
    {"trigger_prototype", kTrigger},
    {"open_prototype_overlay", kOverlay},
    {"scroll_prototype_to", kScrollTo},
    {"advance_prototype_clock", kAdvance},
    {"get_interactions", kInteractions},
    {"remove_interaction", kRemove},
    {"adopt_recovery", kAdopt},
    {"discard_recovery", kDiscard},
}};

// These three lists rank the second part of a path: "activation.type" gets 0 and "activation.x"
// gets 2, so the type problem is shown first.
constexpr std::string_view kScreenMembers[] = {"type", "scene", "node"};
constexpr std::string_view kActivationMembers[] = {"type", "node", "x", "y"};
constexpr std::string_view kModifierMembers[] = {"command", "shift", "alt", "control"};

// Has to be in lower case, because keys are folded before they are compared. The same ten names
// are spelled out in kKeyLine, so a change here needs one there.
constexpr std::string_view kKeyNames[] = {"space",   "escape",    "enter",      "backspace", "delete",
                                          "tab",     "arrowleft", "arrowright", "arrowup",   "arrowdown"};

constexpr std::string_view kSessionLine = "  prototypeSession: must be prototype session UUID returned by a prototype tool";
// Just the start of the line, since what follows differs. The two leading blanks belong to the
// match.
constexpr std::string_view kSessionHandlePrefix = "  prototypeSession: must be a node handle";
constexpr std::string_view kCountLine = "  count: Invalid input";
constexpr std::string_view kRevisionFormLine = "  prototypeRevision: must be canonical unsigned decimal";
constexpr std::string_view kRevisionRangeLine = "  prototypeRevision: must fit unsigned 64-bit prototype revision";
constexpr std::string_view kRecoveryLine = "  recovery: must be a recovery id from get_recovery";
constexpr std::string_view kKeyLine =
    "  key: must be a single character or one of: space, escape, enter, backspace, delete, tab, arrowleft, "
    "arrowright, arrowup, arrowdown";
// Stops at the colon, so it matches whatever limit the rest of the line names.
constexpr std::string_view kTextTooBig = "  text: Too big:";
constexpr std::size_t kTextLimit = 4096;

std::size_t position_in(Members list, std::string_view name) {
  const auto found = std::find(list.begin(), list.end(), name);
  return found == list.end() ? kNotFound : static_cast<std::size_t>(found - list.begin());
}

// Unicode scalar values in valid UTF-8 (JSON strings are).
std::size_t char_count(std::string_view text) {
  // Counts the bytes that do not continue a character (continuation bytes have the form 10xxxxxx).
  // "a😀" is five bytes, three of them continuations, which gives 2.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The key in lower case as far as it can match a key name: ASCII letters
// fold, the Kelvin sign folds to "k", any other non-ASCII character cannot
// be part of a name.
std::optional<std::string> folded_key(std::string_view key) {
  constexpr std::string_view kKelvin = "\xE2\x84\xAA";
  std::string out;
  for (std::size_t i = 0; i < key.size();) {
    const auto c = static_cast<unsigned char>(key[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      ++i;
      continue;
    }
    if (key.substr(i).starts_with(kKelvin)) {
      out += 'k';
      i += kKelvin.size();
      continue;
    }
    return std::nullopt;
  }
  return out;
}

bool count_passes(const json::Value& count) {
  // Strings and null stop here, before a number is read from them. The comparison is on the double
  // value, so 2 and 2.0 both pass while 1.5 and 4 do not.
  if (!count.is_number()) return false;
  const double value = number_value(count);
  return value == 1 || value == 2 || value == 3;
}

std::optional<std::string_view> revision_problem(std::string_view revision) {
  // The test for empty is needed because all_of is true for an empty range.
  const bool digits = !revision.empty() && std::all_of(revision.begin(), revision.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
  // A lone "0" is canonical, "007" is not. This comes before the conversion, which would read
  // "007" as 7 without complaint.
  if (!digits || (revision.size() > 1 && revision.front() == '0')) return kRevisionFormLine;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(revision.data(), revision.data() + revision.size(), value);
  // With nothing but digits left, the conversion can fail only by overflow: 18446744073709551615
  // passes, one more does not.
  if (error != std::errc{} || end != revision.data() + revision.size()) return kRevisionRangeLine;
  return std::nullopt;
}

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Checks the 8-4-4-4-12 layout in either case of letters. The version and variant digits are not
// looked at, and the form without hyphens fails on its length.
bool is_hyphenated_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? text[i] != '-' : !is_hex(text[i])) return false;
  }
  return true;
}

void collect_new_lines(std::string_view tool, const json::Value& arguments, params::Messages& found) {
  const bool object = arguments.kind() == json::Value::Kind::Object;
  if (tool == "click" && object) {
    // A missing count is fine, but a count that is present and null is a problem, so the pointer
    // is tested first and the value after.
    if (const json::Value* count = arguments.find("count"); count != nullptr && !count_passes(*count)) {
      found.emplace_back(kCountLine);
    }
  }
  // These two rules go by the member's name and not by the tool. A member that is not a string
  // adds no line here: "prototypeRevision": 5 is left to the schema's own check.
  if (const std::optional<std::string_view> revision = json::string_member(arguments, "prototypeRevision")) {
    if (const auto problem = revision_problem(*revision)) found.emplace_back(*problem);
  }
  if (const auto recovery = json::string_member(arguments, "recovery"); recovery && !is_hyphenated_uuid(*recovery)) {
    found.emplace_back(kRecoveryLine);
  }
  if (tool == "press_key") {
    if (const auto key = json::string_member(arguments, "key"); key && !is_key_name(*key)) {
      found.emplace_back(kKeyLine);
    }
  }
}

}  // namespace

bool is_key_name(std::string_view key) {
  // Any single character is accepted, listed or not. An empty key counts 0, falls through to the
  // names and matches none of them.
  if (!key.empty() && char_count(key) == 1) return true;
  const auto folded = folded_key(key);
  return folded && std::find(std::begin(kKeyNames), std::end(kKeyNames), *folded) != std::end(kKeyNames);
}

std::string editor_key_name(std::string_view key) {
  // One character goes back untouched, so "A" stays "A". Of longer keys only the listed names
  // change: "TAB" becomes "tab", while "ctrl" comes back as it was.
  if (char_count(key) == 1) return std::string(key);
  const auto folded = folded_key(key);
  if (folded && std::find(std::begin(kKeyNames), std::end(kKeyNames), *folded) != std::end(kKeyNames)) return *folded;
  return std::string(key);
}

// For trigger_prototype, "  activation.x: low" is trimmed, cut at the colon to "activation.x" and
// split at the dot: "activation" is at 4, "x" at 2, so the key is {4, 2}. A line without a colon
// is taken as all path.
std::pair<std::size_t, std::size_t> problem_order(Members members, std::string_view line) {
  const auto start = line.find_first_not_of(" \t\r\n");
  line = start == std::string_view::npos ? std::string_view{} : line.substr(start);
  const std::string_view path = line.substr(0, line.find(':'));
  const auto dot = path.find('.');
  const std::string_view first = path.substr(0, dot);
  const std::size_t member = position_in(members, first);
  // With kNotFound as second key, a line about a whole member sorts behind the lines about its
  // parts.
  if (dot == std::string_view::npos) return {member, kNotFound};
  std::string_view second = path.substr(dot + 1);
  // A third path component and anything deeper is cut off and has no part in the order.
  second = second.substr(0, second.find('.'));
  Members nested;
  if (first == "screen") nested = kScreenMembers;
  if (first == "activation") nested = kActivationMembers;
  if (first == "modifiers") nested = kModifierMembers;
  return {member, nested.empty() ? kNotFound : position_in(nested, second)};
}

// An empty list is not the same as nothing: get_recovery has no members, yet its lines still go
// through the rest of refine.
std::optional<Members> tool_members(std::string_view tool) {
  for (const ToolMembers& entry : kTools) {
    if (entry.tool == tool) return entry.members;
  }
  return std::nullopt;
}

void refine(std::string_view tool, const json::Value& arguments, params::Messages& messages) {
  const auto members = tool_members(tool);
  if (!members) return;
  if (tool == "type_text") {
    const std::optional<std::string_view> text = json::string_member(arguments, "text");
    // The limit is in characters, whatever unit the earlier check counted in. The line goes only
    // if the text is a string of at most 4096 characters; otherwise it stays.
    if (text.has_value() && char_count(*text) <= kTextLimit) {
      std::erase_if(messages, [](const std::string& line) { return line.starts_with(kTextTooBig); });
    }
  }
  for (std::string& line : messages) {
    // The new line keeps the path "prototypeSession", so it sorts to the same place as the old
    // one.
    if (line.starts_with(kSessionHandlePrefix)) line = kSessionLine;
  }
  // Appending before the sort matters: the stable sort then keeps an earlier line about a member
  // ahead of the one added here for the same member.
  collect_new_lines(tool, arguments, messages);
  if (messages.size() < 2) return;
  std::stable_sort(messages.begin(), messages.end(), [&](const std::string& a, const std::string& b) {
    return problem_order(*members, a) < problem_order(*members, b);
  });
}

}  // namespace florn::mcp::interaction
