#include "mcp/lib/tool_result.hpp"

#include <utility>

#include "base/json/writer.hpp"
#include "mcp/readback/shorten_floats.hpp"

namespace florn::mcp {
namespace {

json::Value text_result(std::string text, bool is_error) {
  json::Value block = json::Value::object({{"text", json::Value::string(std::move(text))},
                                           {"type", json::Value::string("text")}});
  return json::Value::object({{"content", json::Value::array({std::move(block)})},
                              {"isError", json::Value::boolean(is_error)}});
}

}  // namespace

json::Value tool_result(ToolOutcome outcome) {
  if (!outcome) return text_result(std::move(outcome.error()), true);
  readback::shorten_floats(*outcome);
  return text_result(json::to_text(*outcome, {.layout = json::Layout::Pretty}), false);
}

}  // namespace florn::mcp
