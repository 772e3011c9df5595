#include "mcp/lib/tool_result.hpp"

#include <utility>

#include "base/json/writer.hpp"
#include "mcp/readback/shorten_floats.hpp"

namespace florn::mcp {
namespace {

// Built member by member: a braced list would copy the text (megabytes for
// a large read) once per level.
json::Value text_result(std::string text, bool is_error) {
  json::Value::Object block;
  block.reserve(2);
  block.push_back({"text", json::Value::string(std::move(text))});
  block.push_back({"type", json::Value::string("text")});
  json::Value::Array content;
  content.push_back(json::Value::object(std::move(block)));
  json::Value::Object result;
  result.reserve(2);
  result.push_back({"content", json::Value::array(std::move(content))});
  result.push_back({"isError", json::Value::boolean(is_error)});
  return json::Value::object(std::move(result));
}

}  // namespace

json::Value tool_result(ToolOutcome outcome) {
  if (!outcome) return text_result(std::move(outcome.error()), true);
  readback::shorten_floats(*outcome);
  return text_result(json::to_text(*outcome, {.layout = json::Layout::Pretty}), false);
}

}  // namespace florn::mcp
