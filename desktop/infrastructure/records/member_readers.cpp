/*
 * Reads single record members from a JSON source by delegating to the shared readers, adding only
 * what a member needs: null as none, a table of names, or the split of a tagged part into name and
 * value. Failures are handed back as unexpected values, and composed readers are function-local
 * statics, built on first use and shared by later calls.
 */
#include "infrastructure/records/member_readers.hpp"

#include <array>
#include <utility>

#include "base/json/path_reader.hpp"
#include "base/json/readers.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/tree_source.hpp"
#include "base/json/value_names.hpp"

namespace florn::infrastructure::records {

using application::images::DecodeResource;

json::Read<base::Uuid> read_session(json::Source& in) { return json::read_uuid(in); }

json::Read<std::uint64_t> read_written_at_millis(json::Source& in) { return json::read_u64(in); }

json::Read<std::uint64_t> read_scene_count(json::Source& in) { return json::read_usize(in); }

json::Read<std::optional<std::uint32_t>> read_locator_root(json::Source& in) {
  static const auto reader = json::optional(&json::read_u32);
  return reader(in);
}

json::Read<std::optional<std::string>> read_locator_relative(json::Source& in) {
  static const auto reader = json::optional(&json::read_text);
  return reader(in);
}

json::Read<std::optional<std::filesystem::path>> read_origin(json::Source& in) {
  static const auto reader = json::optional(&json::json_read_path_string);
  return reader(in);
}

json::Read<DecodeResource> read_limit_resource(json::Source& in) {
  // The worker's own wire names, so that the frame's writer and this reader
  // never disagree.
  static const json::Names<DecodeResource> names = [] {
    using application::images::wire_name;
    // A resource missing from this table would be rejected as an unknown variant, so a new
    // enumerator needs an entry here. The unknown-variant message lists the names in this order.
    return json::Names<DecodeResource>{
        {wire_name(DecodeResource::DecodeTime), DecodeResource::DecodeTime},
        {wire_name(DecodeResource::WorkerMemory), DecodeResource::WorkerMemory},
        {wire_name(DecodeResource::EncodedBytes), DecodeResource::EncodedBytes},
        {wire_name(DecodeResource::Width), DecodeResource::Width},
        {wire_name(DecodeResource::Height), DecodeResource::Height},
        {wire_name(DecodeResource::Pixels), DecodeResource::Pixels},
        {wire_name(DecodeResource::DecodedBytes), DecodeResource::DecodedBytes},
    };
  }();
  return names(in);
}

json::Read<ThreadItemKind> read_thread_item_kind(json::Source& in) {
  static constexpr std::array<std::string_view, 4> kNames{"user", "assistant", "tool_result", "compaction"};
  // With false, an index in place of the name is refused. The position in kNames is cast straight
  // to the enum, so both must keep the same order: "tool_result" is 2, and so is ToolResult.
  auto index = json::read_variant_index(in, kNames, false);
  if (!index) return std::unexpected(std::move(index).error());
  return static_cast<ThreadItemKind>(*index);
}

json::Read<std::uint64_t> read_thread_item_count(json::Source& in) { return json::read_usize(in); }

json::Read<ToolPartKind> read_tool_part_kind(json::Source& in) {
  static constexpr std::array<std::string_view, 2> kNames{"text", "image"};
  // With true, buffered content may give the index itself, so 1 reads as Image; kNames must follow
  // the enum's order here too.
  auto index = json::read_variant_index(in, kNames, true);
  if (!index) return std::unexpected(std::move(index).error());
  return static_cast<ToolPartKind>(*index);
}

namespace internal {

json::Read<std::vector<TaggedPart>> read_tagged_parts(json::Source& in) {
  const auto element = [](json::Source& source) -> json::Read<TaggedPart> {
    // Peeking consumes nothing, so the element can still be taken as a string or buffered whole.
    auto shape = source.peek();
    if (!shape) return std::unexpected(std::move(shape).error());
    if (*shape == json::Shape::String) {
      auto name = source.take_string();
      if (!name) return std::unexpected(std::move(name).error());
      // A default Buffered reads as null, which is how a bare name shows that it has no value.
      return TaggedPart{std::string(*name), json::Buffered()};
    }
    if (*shape != json::Shape::Object) return std::unexpected(source.invalid_type("string or map"));
    // Buffered, not a value tree: a tree would hide a repeated member.
    auto value = source.buffer();
    if (!value) return std::unexpected(std::move(value).error());
    // Refuses an empty object and one with several members. Because repeats are kept, {"Text": 1,
    // "Text": 2} counts as two and fails as well.
    if (value->root().as_object().size() != 1) {
      return std::unexpected(source.locate(
          json::Error::invalid_value(json::Found::map(), "map with a single key", source.null_word())));
    }
    // The member lives inside the local buffer, so its name is copied and its value moved out
    // before returning.
    json::Value::Member& member = value->root().as_object().front();
    return TaggedPart{member.name.str(), json::Buffered(std::move(member.value))};
  };
  static const auto reader = json::list(element);
  return reader(in);
}

}  // namespace internal

}  // namespace florn::infrastructure::records
