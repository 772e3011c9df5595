/*
 * Turns a tool's outcome into the MCP result that goes to the client. An answer holds either a
 * value tree or finished text; `value()` parses the text at most once, and `text()` hands out
 * whichever form is current. `tool_result` wraps that text or a refusal in one text block, and
 * `document_replacing_result` puts a note before it on success.
 */
#include "mcp/lib/tool_result.hpp"

#include <stdexcept>
#include <utility>

#include "base/json/text_reader.hpp"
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

ToolAnswer ToolAnswer::written(std::string text) {
  ToolAnswer answer{json::Value::null()};
  answer.text_ = std::move(text);
  return answer;
}

const json::Value& ToolAnswer::value() const {
  if (text_) {
    auto read = json::parse(*text_);
    // The text came from our own writer: not reading it back is a fault here.
    if (!read) throw std::logic_error("a written tool answer is not JSON: " + read.error().message());
    value_ = std::move(*read);
    // From here the tree is the only form. If the text stayed, `text()` would return it and drop
    // edits made through the mutable `value()`.
    text_.reset();
  }
  return value_;
}

json::Value& ToolAnswer::value() {
  // The cast picks the const overload; a plain `value()` would call itself forever.
  static_cast<const ToolAnswer&>(*this).value();
  return value_;
}

std::string ToolAnswer::text() && {
  if (text_) return std::move(*text_);
  readback::shorten_floats(value_);
  return json::to_text(value_, {.layout = json::Layout::Pretty});
}

json::Value tool_result(ToolOutcome outcome) {
  if (!outcome) return text_result(std::move(outcome.error()), true);
  return text_result(std::move(*outcome).text(), false);
}

json::Value document_replacing_result(ToolOutcome outcome) {
  // Read before the outcome is moved from on the next line.
  const bool succeeded = outcome.has_value();
  json::Value result = tool_result(std::move(outcome));
  if (!succeeded) return result;
  // Taken out, extended and set again: the note becomes content[0], the answer content[1].
  json::Value::Array content = std::move(result.remove("content").as_array());
  content.insert(content.begin(), json::Value::object({{"text", json::Value::string(std::string(kDocumentReplacedNote))},
                                                       {"type", json::Value::string("text")}}));
  result.set("content", json::Value::array(std::move(content)));
  return result;
}

}  // namespace florn::mcp
