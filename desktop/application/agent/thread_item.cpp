/*
 * Turns conversation items into the JSON lines that the thread store keeps. `thread_line` creates
 * a writer, `write_thread_item` opens the item's object and picks the members by the kind it
 * holds, and the helpers above it write the nested parts into the same writer. Each key must be
 * followed by exactly one value, and each begin by its end, or the text is not valid JSON. The key
 * names and tags are the stored format, so a change here needs the same change in the line reader.
 * A new alternative in one of the variants does not compile until its visitor handles it.
 */
#include "application/agent/thread_item.hpp"

#include "base/json/writer.hpp"
#include "base/variant/overloaded.hpp"

namespace florn::application::agent {

namespace {

// Writes only the value, so the caller must have written the key. An empty string is written as ""
// and stays distinct from an absent one, which is null.
void write_optional(json::Writer& out, const std::optional<std::string>& text) {
  if (text) {
    out.string(*text);
  } else {
    out.null();
  }
}

// The "type" tag sits beside the part's own members, as in {"type":"text","text":"ok"}.
void write_tool_part(json::Writer& out, const ToolPart& part) {
  out.begin_object();
  std::visit(base::Overloaded{
                 [&](const ToolPart::Text& text) {
                   out.key("type");
                   out.string("text");
                   out.key("text");
                   out.string(text.text);
                 },
                 [&](const ToolPart::Image& image) {
                   out.key("type");
                   out.string("image");
                   out.key("source");
                   out.string(image.source);
                   out.key("width");
                   out.unsigned_integer(image.width);
                   out.key("height");
                   out.unsigned_integer(image.height);
                   out.key("downscale_to_pixels");
                   // Tests for presence, not for the value: a limit of 0 is written as 0, and only
                   // an absent one as null.
                   if (image.downscale_to_pixels) {
                     out.unsigned_integer(*image.downscale_to_pixels);
                   } else {
                     out.null();
                   }
                 },
             },
             part.kind);
  out.end_object();
}

// Parts keep their order, and a result without parts still writes its array:
// {"parts":[],"is_error":false}.
void write_tool_result(json::Writer& out, const ToolResult& result) {
  out.begin_object();
  out.key("parts");
  out.begin_array();
  for (const ToolPart& part : result.parts) write_tool_part(out, part);
  out.end_array();
  out.key("is_error");
  out.boolean(result.is_error);
  out.end_object();
}

// Unlike items and tool parts, an assistant part has no "type" member: its single key names the
// kind, as in {"Text":"hi"}. These keys are capitalised, and their case is part of the format.
void write_assistant_part(json::Writer& out, const AssistantPart& part) {
  out.begin_object();
  std::visit(base::Overloaded{
                 [&](const AssistantPart::Text& text) {
                   out.key("Text");
                   out.string(text.text);
                 },
                 [&](const AssistantPart::Reasoning& text) {
                   out.key("Reasoning");
                   out.string(text.text);
                 },
                 [&](const AssistantPart::SignedReasoning& signed_reasoning) {
                   out.key("SignedReasoning");
                   out.begin_object();
                   out.key("provider");
                   out.string(signed_reasoning.provider);
                   out.key("text");
                   out.string(signed_reasoning.text);
                   out.key("signature");
                   // Null here means the reasoning came without a signature; the key is written
                   // either way.
                   write_optional(out, signed_reasoning.signature);
                   out.end_object();
                 },
                 [&](const AssistantPart::ProviderBlock& block) {
                   out.key("ProviderBlock");
                   out.begin_object();
                   out.key("provider");
                   out.string(block.provider);
                   out.key("json");
                   // The block goes out as a JSON string and is not spliced in as an object, so
                   // {"a":1} is stored as "{\"a\":1}". That keeps its spacing and member order
                   // exactly as received.
                   out.string(block.json);
                   out.end_object();
                 },
                 [&](const ToolCall& call) {
                   out.key("ToolCall");
                   out.begin_object();
                   out.key("id");
                   out.string(call.id);
                   out.key("name");
                   out.string(call.name);
                   out.key("arguments");
                   // Also written as a string, so arguments that are cut off or malformed, such as
                   // {"x":, still leave the whole line valid JSON.
                   out.string(call.arguments);
                   out.end_object();
                 },
             },
             part.kind);
  out.end_object();
}

}  // namespace

// Adds one complete object to a writer that must be ready for a value. A compaction, for example,
// becomes {"type":"compaction","summary":"s","discard_items":4}.
void write_thread_item(json::Writer& out, const ThreadItem& item) {
  out.begin_object();
  std::visit(base::Overloaded{
                 [&](const ThreadItem::User& user) {
                   out.key("type");
                   out.string("user");
                   out.key("input");
                   out.begin_object();
                   out.key("text");
                   out.string(user.input.text);
                   out.key("selection");
                   out.string(user.input.selection);
                   out.key("scene_summary");
                   out.string(user.input.scene_summary);
                   out.end_object();
                   out.key("undo_group");
                   // A prompt's group is a plain string, so it is never null, while that of a tool
                   // result may be.
                   out.string(user.undo_group);
                 },
                 [&](const ThreadItem::Assistant& assistant) {
                   out.key("type");
                   out.string("assistant");
                   out.key("parts");
                   out.begin_array();
                   for (const AssistantPart& part : assistant.parts) write_assistant_part(out, part);
                   out.end_array();
                 },
                 [&](const ThreadItem::ToolResult& result) {
                   out.key("type");
                   out.string("tool_result");
                   out.key("call_id");
                   out.string(result.call_id);
                   out.key("result");
                   write_tool_result(out, result.result);
                   out.key("undo_group");
                   write_optional(out, result.undo_group);
                 },
                 [&](const ThreadItem::Compaction& compaction) {
                   out.key("type");
                   out.string("compaction");
                   out.key("summary");
                   out.string(compaction.summary);
                   out.key("discard_items");
                   // Only the count is stored. With 4, the summary stands in for the first four
                   // items, whose own lines are not touched here.
                   out.unsigned_integer(compaction.discard_items);
                 },
             },
             item.kind);
  out.end_object();
}

// Line feeds inside the texts are escaped by JSON and the compact form adds none, so the one
// appended here is the only raw one. Lines can therefore be joined end to end and split again at
// each line feed.
std::string thread_line(const ThreadItem& item) {
  json::Writer out;
  write_thread_item(out, item);
  std::string line = out.take();
  line += '\n';
  return line;
}

}  // namespace florn::application::agent
