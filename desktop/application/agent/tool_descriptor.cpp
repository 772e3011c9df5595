/*
 * Turns tool descriptors into compact JSON. The list function owns the writer, opens an array,
 * lets each descriptor append its own object to it, and then takes the finished text out.
 */
#include "application/agent/tool_descriptor.hpp"

#include <utility>

#include "base/json/writer.hpp"

namespace florn::application::agent {

namespace {

std::string_view kind_name(ToolKind kind) {
  switch (kind) {
    case ToolKind::Read:
      return "Read";
    case ToolKind::Edit:
      return "Edit";
  }
  // Both enumerators return above; reaching this line is undefined behaviour, so a new kind needs
  // its own case first.
  std::unreachable();
}

}  // namespace

// Appends to the caller's writer at its current position, so each key must be followed at once by
// its value.
void write_descriptor(json::Writer& out, const ToolDescriptor& descriptor) {
  out.begin_object();
  out.key("name");
  out.string(descriptor.name);
  out.key("description");
  out.string(descriptor.description);
  out.key("schema");
  out.value(descriptor.schema);
  out.key("kind");
  out.string(kind_name(descriptor.kind));
  out.key("core");
  out.boolean(descriptor.core);
  out.key("requires_approval");
  out.boolean(descriptor.requires_approval);
  out.key("text_budget_bytes");
  out.unsigned_integer(descriptor.text_budget_bytes);
  out.key("image_budget_pixels");
  out.unsigned_integer(descriptor.image_budget_pixels);
  out.end_object();
}

std::string descriptors_json(std::span<const ToolDescriptor> descriptors) {
  json::Writer out;
  out.begin_array();
  for (const ToolDescriptor& descriptor : descriptors) write_descriptor(out, descriptor);
  out.end_array();
  return out.take();
}

}  // namespace florn::application::agent
