/*
 * Writes one JSON member per call, and each writer ends in a single set on the object. The writers
 * with a fixed key, and those that take an enum or an id, hand over to put_number, put_flag or
 * put_text, so a change to one of these three reaches all that build on it. put_optional_flag and
 * put_texts build their own value, because a null flag and an array have no base writer.
 */
#include "mcp/session/entry_writers.hpp"

#include <cmath>

#include "base/uuid/uuid.hpp"

namespace florn::mcp::session {

void put_number(json::Value& object, std::string_view key, double value) {
  // JSON has no spelling for NaN or an infinity, so these become null and the key is still
  // present.
  object.set(std::string(key), std::isfinite(value) ? json::Value::floating(value) : json::Value::null());
}

void put_width(json::Value& object, double width) { put_number(object, "width", width); }

void put_flag(json::Value& object, std::string_view key, bool value) {
  object.set(std::string(key), json::Value::boolean(value));
}

void put_enabled(json::Value& object, bool enabled) { put_flag(object, "enabled", enabled); }

void put_optional_flag(json::Value& object, std::string_view key, std::optional<bool> value) {
  // The test is for presence, not truth: an optional holding false writes false, and only an empty
  // one writes null.
  object.set(std::string(key), value ? json::Value::boolean(*value) : json::Value::null());
}

void put_text(json::Value& object, std::string_view key, std::string_view text) {
  object.set(std::string(key), json::Value::string(std::string(text)));
}

void put_root(json::Value& object, std::string_view root) { put_text(object, "root", root); }

void put_recovery(json::Value& object, std::string_view recovery) { put_text(object, "recovery", recovery); }

void put_texts(json::Value& object, std::string_view key, std::span<const std::string> texts) {
  json::Value::Array elements;
  elements.reserve(texts.size());
  // The span only borrows the texts, so each is copied into the array.
  for (const std::string& text : texts) elements.push_back(json::Value::string(text));
  object.set(std::string(key), json::Value::array(std::move(elements)));
}

void put_scene_id(json::Value& object, const base::Uuid& scene) { put_text(object, "scene", scene.to_string()); }

void put_weight(json::Value& object, session_params::CreateStyleValueV1TextWeight weight) {
  put_text(object, "weight", session_params::text_weight_names().name(weight));
}

void put_constraint(json::Value& object, std::string_view key,
                    session_params::SetConstraintsConstraintsHorizontal constraint) {
  put_text(object, key, session_params::constraint_names().name(constraint));
}

}  // namespace florn::mcp::session
