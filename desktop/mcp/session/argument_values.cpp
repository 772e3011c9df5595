/*
 * Turns an argument object into the texts of a request line in two steps that keep positions:
 * members_by_names picks the values in the order of the names, and values_to_texts renders them
 * one for one.
 */
#include "mcp/session/argument_values.hpp"

#include "base/json/writer.hpp"

namespace florn::mcp::session {

std::vector<json::Value> members_by_names(const json::Value& object, std::span<const std::string_view> names) {
  std::vector<json::Value> values;
  values.reserve(names.size());
  for (std::string_view name : names) {
    const json::Value* member = object.kind() == json::Value::Kind::Object ? object.find(name) : nullptr;
    // A missing member keeps its slot; skipping it would shift every later field of the line.
    values.push_back(member != nullptr ? *member : json::Value::null());
  }
  return values;
}

std::vector<std::string> values_to_texts(std::span<const json::Value> values) {
  std::vector<std::string> texts;
  texts.reserve(values.size());
  for (const json::Value& value : values) {
    switch (value.kind()) {
      case json::Value::Kind::Null:
        // Null and an empty string give the same text, so the line no longer tells them apart.
        texts.emplace_back();
        break;
      case json::Value::Kind::Bool:
        texts.emplace_back(value.as_bool() ? "1" : "0");
        break;
      case json::Value::Kind::String:
        texts.push_back(std::string(value.as_string()));
        break;
      case json::Value::Kind::Unsigned:
      case json::Value::Kind::Negative:
      case json::Value::Kind::Double:
      case json::Value::Kind::Array:
      case json::Value::Kind::Object:
        texts.push_back(json::to_text(value));
        break;
    }
  }
  return texts;
}

std::string json_quote_text(std::string_view text) {
  json::Writer writer;
  writer.string(text);
  return writer.take();
}

}  // namespace florn::mcp::session
