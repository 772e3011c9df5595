#pragma once
// The entry writers with which the MCP side fills a JSON object (an
// argument object, a nested record, a tool's result) one member at a time.
// The object keeps its members in key order whatever the order of the puts;
// a key put twice keeps its place and takes the later value. Puts never
// fail. `object` must be an object (json::Value::object({})).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json/value.hpp"
#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/text_arguments.hpp"

namespace florn::base {
struct Uuid;
}

namespace florn::mcp::session {

// A number; null when it is NaN or infinite (-0.0 stays a number).
void put_number(json::Value& object, std::string_view key, double value);
// A stroke's width, under "width".
void put_width(json::Value& object, double width);
void put_flag(json::Value& object, std::string_view key, bool value);
// Whether a paint or effect is drawn, under "enabled".
void put_enabled(json::Value& object, bool enabled);
// Null when absent: the member is written either way.
void put_optional_flag(json::Value& object, std::string_view key, std::optional<bool> value);
void put_text(json::Value& object, std::string_view key, std::string_view text);
// An approved root's id, under "root".
void put_root(json::Value& object, std::string_view root);
// A recovery entry, under "recovery".
void put_recovery(json::Value& object, std::string_view recovery);
// An array of texts in list order; an empty list is [].
void put_texts(json::Value& object, std::string_view key, std::span<const std::string> texts);
// The 36-character lower-case hyphenated form, under "scene".
void put_scene_id(json::Value& object, const base::Uuid& scene);
// The weight's name ("semi bold"), under "weight".
void put_weight(json::Value& object, session_params::CreateStyleValueV1TextWeight weight);
// The constraint's name ("scale").
void put_constraint(json::Value& object, std::string_view key,
                    session_params::SetConstraintsConstraintsHorizontal constraint);

}  // namespace florn::mcp::session
