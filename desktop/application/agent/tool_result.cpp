/*
 * Builds a plain text result by moving the caller's string into its single part.
 */
#include "application/agent/tool_result.hpp"

#include <utility>

namespace florn::application::agent {

ToolResult ToolResult::from_text(std::string text) {
  ToolResult result;
  result.parts.push_back(ToolPart{ToolPart::Text{std::move(text)}});
  return result;
}

}  // namespace florn::application::agent
