/*
 * Turns the JSON of one thread item into a `ThreadItem` through tables that pair member names with
 * struct members. `read_thread_line` sets the nesting limit and runs `read_thread_item`, which
 * picks a variant by the "type" member and lets that variant's record fill its struct. Tool
 * results nest a second tagged union for their parts, while assistant parts are told apart by a
 * kind string and decoded from a buffered value. A failed read is handed up as an error, so a
 * caller gets a whole item or none. The tables are function-local statics, built on first use and
 * only read afterwards.
 */
#include "infrastructure/records/thread_item_reader.hpp"

#include <utility>

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "infrastructure/records/member_readers.hpp"

namespace florn::infrastructure::records {

using application::agent::AssistantPart;
using application::agent::ThreadItem;
using application::agent::ToolCall;
using application::agent::ToolPart;
using application::agent::ToolResult;
using application::agent::TurnInput;

namespace {

// Built on the first call, which C++ makes thread-safe for local statics; the returned reference
// then stays valid, so other tables can use it. Each member must be present, but may be empty:
// `""` for the scene summary is read, leaving the member out is refused.
const json::Record<TurnInput>& turn_input_record() {
  static const json::Record<TurnInput> record{"TurnInput",
                                              {
                                                  json::required("text", &TurnInput::text),
                                                  json::required("selection", &TurnInput::selection),
                                                  json::required("scene_summary", &TurnInput::scene_summary),
                                              }};
  return record;
}

// `text` and `image` must stay static: the lambdas below capture nothing and name the two records
// directly, which C++ allows for statics but not for ordinary locals.
const json::Union<ToolPart>& tool_part_union() {
  static const json::Record<ToolPart::Text> text{"ToolPart::Text",
                                                 {json::required("text", &ToolPart::Text::text)},
                                                 {.variant = true}};
  static const json::Record<ToolPart::Image> image{
      "ToolPart::Image",
      {
          json::required("source", &ToolPart::Image::source),
          json::required("width", &ToolPart::Image::width),
          json::required("height", &ToolPart::Image::height),
          json::optional("downscale_to_pixels", &ToolPart::Image::downscale_to_pixels),
      },
      {.variant = true}};
  static const json::Union<ToolPart> parts{
      "ToolPart",
      {
          json::variant_with<ToolPart>("text",
                                       [](json::Source& in) -> json::Read<ToolPart> {
                                         auto read = text(in);
                                         if (!read) return std::unexpected(std::move(read).error());
                                         return ToolPart{std::move(*read)};
                                       }),
          json::variant_with<ToolPart>("image",
                                       [](json::Source& in) -> json::Read<ToolPart> {
                                         auto read = image(in);
                                         if (!read) return std::unexpected(std::move(read).error());
                                         return ToolPart{std::move(*read)};
                                       }),
      },
      {.tag = "type", .index_tags = true}};
  return parts;
}

// Calling `tool_part_union()` inside the initializer makes sure the part table exists before this
// one refers to it. An empty "parts" list is a valid result, and "is_error" must be a JSON
// boolean: `0` is refused.
const json::Record<ToolResult>& tool_result_record() {
  static const json::Record<ToolResult> record{
      "ToolResult",
      {
          json::required("parts", &ToolResult::parts, json::list(tool_part_union())),
          json::required("is_error", &ToolResult::is_error),
      }};
  return record;
}

// Lifts a decoded payload into the part type. It takes the read by value so that either the error
// or the payload can be moved out. It suits payloads whose own type already tells which kind of
// part they are.
template <typename T>
json::Read<AssistantPart> as_part(json::Read<T> read) {
  if (!read) return std::unexpected(std::move(read).error());
  return AssistantPart{std::move(*read)};
}

// The value arrives buffered, so its kind is known before its shape has to be, and one branch
// decodes it. Kinds match exactly, capitals included: `{"text":"x"}` matches no branch and ends in
// the error at the bottom, although "text" is a valid tag for a tool part.
json::Read<AssistantPart> read_assistant_part(std::string_view kind, const json::Buffered& value) {
  static const json::Record<AssistantPart::SignedReasoning> signed_reasoning{
      "SignedReasoning",
      {
          json::required("provider", &AssistantPart::SignedReasoning::provider),
          json::required("text", &AssistantPart::SignedReasoning::text),
          json::optional("signature", &AssistantPart::SignedReasoning::signature),
      }};
  static const json::Record<AssistantPart::ProviderBlock> provider_block{
      "ProviderBlock",
      {
          json::required("provider", &AssistantPart::ProviderBlock::provider),
          json::required("json", &AssistantPart::ProviderBlock::json),
      }};
  static const json::Record<ToolCall> tool_call{"ToolCall",
                                                {
                                                    json::required("id", &ToolCall::id),
                                                    json::required("name", &ToolCall::name),
                                                    json::required("arguments", &ToolCall::arguments),
                                                }};
  // Text and reasoning parts carry a bare string, as in `{"Text":"x"}`, not an object. Both decode
  // to `std::string`, which cannot tell the two apart, so their branches name the target type
  // themselves and do not use `as_part`.
  const auto text = [&]() -> json::Read<std::string> { return json::decode(value, &json::read_text); };
  if (kind == "Text") {
    auto read = text();
    if (!read) return std::unexpected(std::move(read).error());
    return AssistantPart{AssistantPart::Text{std::move(*read)}};
  }
  if (kind == "Reasoning") {
    auto read = text();
    if (!read) return std::unexpected(std::move(read).error());
    return AssistantPart{AssistantPart::Reasoning{std::move(*read)}};
  }
  if (kind == "SignedReasoning") return as_part(json::decode(value, signed_reasoning));
  if (kind == "ProviderBlock") return as_part(json::decode(value, provider_block));
  if (kind == "ToolCall") return as_part(json::decode(value, tool_call));
  // The names in this message are kept by hand; a new kind needs a branch above and a name here.
  return std::unexpected(json::Error::custom(
      fmt::format("unknown variant `{}`, expected one of `Text`, `Reasoning`, `SignedReasoning`, "
                  "`ProviderBlock`, `ToolCall`",
                  kind)));
}

// The record is moved into the closure, so the variant owns its table and the records below can be
// temporaries. The names passed in are string literals, so the view stays valid however long it is
// kept.
template <typename V>
json::Variant<ThreadItem> item_variant(std::string_view name, json::Record<V> record) {
  return json::variant_with<ThreadItem>(name, [record = std::move(record)](json::Source& in) -> json::Read<ThreadItem> {
    auto read = record(in);
    if (!read) return std::unexpected(std::move(read).error());
    return ThreadItem{std::move(*read)};
  });
}

// The tag need not come first: `{"call_id":"c",...,"type":"tool_result"}` reads the same as with
// "type" in front. "undo_group" differs by variant: a user item without it is refused, while a
// tool result without it reads as `std::nullopt`.
const json::Union<ThreadItem>& thread_item_union() {
  static const json::Union<ThreadItem> items{
      "ThreadItem",
      {
          item_variant("user", json::Record<ThreadItem::User>{
                                   "ThreadItem::User",
                                   {
                                       json::required("input", &ThreadItem::User::input, turn_input_record()),
                                       json::required("undo_group", &ThreadItem::User::undo_group),
                                   },
                                   {.variant = true}}),
          item_variant("assistant",
                       json::Record<ThreadItem::Assistant>{
                           "ThreadItem::Assistant",
                           {json::required("parts", &ThreadItem::Assistant::parts,
                                           [](json::Source& in) {
                                             // Each element is an object whose one key is the
                                             // kind, such as `{"ToolCall":{...}}`. An empty
                                             // object, two keys or a bare string is refused.
                                             return read_assistant_parts<AssistantPart>(in, &read_assistant_part);
                                           })},
                           {.variant = true}}),
          item_variant("tool_result",
                       json::Record<ThreadItem::ToolResult>{
                           "ThreadItem::ToolResult",
                           {
                               json::required("call_id", &ThreadItem::ToolResult::call_id),
                               json::required("result", &ThreadItem::ToolResult::result, tool_result_record()),
                               json::optional("undo_group", &ThreadItem::ToolResult::undo_group),
                           },
                           {.variant = true}}),
          item_variant("compaction",
                       json::Record<ThreadItem::Compaction>{
                           "ThreadItem::Compaction",
                           {
                               json::required("summary", &ThreadItem::Compaction::summary),
                               json::required("discard_items", &ThreadItem::Compaction::discard_items,
                                              &read_thread_item_count),
                           },
                           {.variant = true}}),
      },
      {.tag = "type"}};
  return items;
}

}  // namespace

// Passes no nesting limit itself; for whole lines `read_thread_line` supplies it.
json::Read<ThreadItem> read_thread_item(json::Source& in) { return thread_item_union()(in); }

json::Read<ThreadItem> read_thread_line(std::string_view line) {
  // The item's own object counts as a level: 127 arrays nested inside an unknown member still
  // read, 128 do not.
  return json::decode_text(line, &read_thread_item, kThreadLineDepth);
}

}  // namespace florn::infrastructure::records
