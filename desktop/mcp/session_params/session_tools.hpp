#pragma once
// The one table of the document and session tools' parameter records: for
// each tool its published input schema and the argument object its call
// path encodes (the arguments decoded into the record, then written back).
// The server core's session group registers from it.

#include <memory>
#include <span>
#include <string_view>

#include "base/json/value.hpp"
#include "base/json/source.hpp"

namespace florn::mcp::session_params {

struct SessionTool {
  std::string_view name;
  // The input schema the tool publishes; null for add_interaction, whose
  // form is the prototype tools' own.
  std::shared_ptr<const json::Value> (*input_schema)();
  // Decodes a call's arguments into the tool's record and writes it back as
  // the argument object; the refusal is the decoder's.
  json::Read<json::Value> (*arguments)(const json::Value& arguments);
  // Whether the record is this module's own (not the argument-less or
  // navigation records of the server core).
  bool own_record = true;
};

// The 46 tools in their published order.
std::span<const SessionTool> session_tools();

}  // namespace florn::mcp::session_params
