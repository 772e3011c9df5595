/*
 * Turns the editor's scene rows and its capability report into JSON trees. The scene list is built
 * in one pass that also finds the position of the active scene, while the capability report is
 * joined by index to a fixed table of member names. Both functions only read their arguments and
 * have no failure result.
 */
#include "mcp/readback/scenes_json.hpp"

#include <array>
#include <string_view>

#include "mcp/readback/internal/json_bits.hpp"
#include "mcp/readback/values_json.hpp"

namespace florn::mcp::readback {
namespace {

using internal::text;

// Entry i names report.lists[i], so the order here is the contract. Swapping two names still
// compiles and mislabels both lists, and a list added to the report needs its name at the same
// index; a short table would end in empty names.
constexpr std::array<std::string_view, protocol::CapabilityReport::kLists> kListNames = {
    "nodeKinds", "paintKinds", "gradientKinds", "imageFits", "effectKinds", "blendModes", "fontWeights",
    "fontStyles", "textAligns", "textVerticalAligns", "textResizeModes", "textTruncationModes", "sizingModes",
    "layoutDirections", "primaryAlignments", "crossAlignments", "constraintAnchors", "layoutPositions",
    "captureSurfaceKinds", "alignments", "distributions", "zOrders", "overrideKeys", "styleKinds",
    "strokeAlignments", "exportFormats", "importFormats", "strokeCaps", "strokeJoins", "prototypeTriggers",
    "pointerPhases", "prototypeActions", "transitionEasings", "frameScrollAxes", "pathHandles", "pathOperations",
    "diagnosticReasons", "properties", "lineHeightModes", "themeChoices"};

}  // namespace

json::Value scenes_json(std::span<const protocol::SceneHandleRow> rows, const std::optional<domain::SceneId>& active,
                        const protocol::ProjectVersion& stamp) {
  // Starts as null and stays so unless a row matches; the null also serves as the "not found yet"
  // mark in the loop.
  json::Value position;
  json::Value::Array written;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const bool is_active = active && row.id == *active;
    // Only the first match sets the position. With the active scene at row 2 the result is 2, and
    // a repeated id further down would be flagged active without moving it.
    if (is_active && position.is_null()) position = json::Value::unsigned_integer(i);
    written.push_back(json::Value::object({
        {"active", json::Value::boolean(is_active)},
        {"handle", text(row.id.to_string())},
        {"index", json::Value::unsigned_integer(i)},
        {"main", row.main ? text(row.main->to_string()) : json::Value::null()},
        {"name", text(row.name)},
        {"private", json::Value::boolean(row.is_private)},
        {"threeD", json::Value::boolean(row.three_d)},
    }));
  }
  // The handle comes from the argument and the two positions from the search, so an active scene
  // that is absent from the rows gives a handle beside two nulls.
  return json::Value::object({{"active", position},
                              {"activeHandle", active ? text(active->to_string()) : json::Value::null()},
                              {"activeIndex", position},
                              {"scenes", json::Value::array(std::move(written))},
                              {"version", version(stamp)}});
}

json::Value capabilities_json(const protocol::CapabilityReport& report) {
  json::Value::Object members;
  for (std::size_t i = 0; i < kListNames.size(); ++i) {
    json::Value::Array words;
    for (const auto& word : report.lists[i]) words.push_back(text(word));
    members.push_back({std::string(kListNames[i]), json::Value::array(std::move(words))});
  }
  // These words are fixed here and do not come from the report.
  members.push_back({"commentTools", json::Value::array({text("list_comments"), text("reply_to_comment"),
                                                         text("resolve_comment")})});
  json::Value::Array limits;
  // Limits become name and value pairs in an array, which keeps the report's order.
  for (const auto& [name, value] : report.limits) {
    limits.push_back(json::Value::object({{"name", text(name)}, {"value", json::Value::unsigned_integer(value)}}));
  }
  members.push_back({"limits", json::Value::array(std::move(limits))});
  return json::Value::object(std::move(members));
}

}  // namespace florn::mcp::readback
