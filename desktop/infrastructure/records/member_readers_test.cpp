/*
 * Pins down the values and the exact error messages of the member readers, from JSON text and from
 * buffered content. Two helpers reduce a read to "ok" or its message, so tables of cases can
 * compare strings. Faults read from text end in a line and column, while those from buffered
 * content carry no position. The recovery members are read through a whole record, the others by
 * passing the reader straight to the decoder.
 */
#include "infrastructure/records/member_readers.hpp"

#include <string>

#include <gtest/gtest.h>

#include "base/json/decode.hpp"
#include "base/json/record.hpp"
#include "base/json/text_reader.hpp"

namespace florn::infrastructure::records {
namespace FLORN_UNIT {

using application::images::DecodeResource;

// The recovery record's members as its owner declares them.
struct RecoveryMembers {
  base::Uuid session;
  std::uint64_t written_at_millis = 0;
  std::uint64_t scenes = 0;
  std::optional<std::uint32_t> locator_root;
  std::optional<std::string> locator_relative;
  std::optional<std::filesystem::path> origin;
};

// Each member is declared as defaulted, so one that is absent keeps its initial value; this lets a
// case below give a single member and still read "ok". The record is built once, on first use.
const json::Record<RecoveryMembers>& recovery_members() {
  static const json::Record<RecoveryMembers> record{
      "RecoveryRecord",
      {json::defaulted("session", &RecoveryMembers::session, &read_session),
       json::defaulted("writtenAtMillis", &RecoveryMembers::written_at_millis, &read_written_at_millis),
       json::defaulted("scenes", &RecoveryMembers::scenes, &read_scene_count),
       json::defaulted("locatorRoot", &RecoveryMembers::locator_root, &read_locator_root),
       json::defaulted("locatorRelative", &RecoveryMembers::locator_relative, &read_locator_relative),
       json::defaulted("origin", &RecoveryMembers::origin, &read_origin)}};
  return record;
}

// Reads from text, so the expected messages include positions.
template <typename R>
std::string text_outcome(std::string_view text, const R& reader) {
  auto read = json::decode_text(text, reader);
  return read ? std::string("ok") : read.error().message();
}

// Parses first and reads from the buffered result, so the same faults appear without line and
// column.
template <typename R>
std::string buffered_outcome(std::string_view text, const R& reader) {
  auto parsed = json::parse_buffered(text);
  EXPECT_TRUE(parsed);
  auto read = json::decode(*parsed, reader);
  return read ? std::string("ok") : read.error().message();
}

TEST(RecoveryMembers, MembersReadFromTextWithPositions) {
  // 18446744073709551615 is the largest unsigned 64-bit value, so it shows that nothing passes
  // through a signed or floating type. The member "other" is not declared and is skipped.
  auto read = json::decode_text(
      R"({"session": "0190a000-0000-7000-8000-000000000001", "writtenAtMillis": 18446744073709551615,)"
      R"( "scenes": 2, "origin": null, "locatorRoot": null, "locatorRelative": null, "other": [1]})",
      recovery_members());
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->written_at_millis, 18446744073709551615U);
  EXPECT_EQ(read->scenes, 2U);
  EXPECT_FALSE(read->origin);
  EXPECT_FALSE(read->locator_root);
  EXPECT_FALSE(read->locator_relative);

  struct Case {
    std::string_view text;
    std::string message;
  };
  // The column is that of the last character read: in the first case -1 occupies columns 21 and
  // 22, giving 22, and a string is reported at its closing quote. The repeated "scenes" is caught
  // at the end of its name, before its value. 4294967296 is one more than a u32 can hold.
  const Case cases[] = {
      {R"({"writtenAtMillis": -1})", "invalid value: integer `-1`, expected u64 at line 1 column 22"},
      {R"({"writtenAtMillis": 1.0})", "invalid type: floating point `1.0`, expected u64 at line 1 column 23"},
      {R"({"writtenAtMillis": -0})", "invalid type: floating point `-0.0`, expected u64 at line 1 column 22"},
      {"{\"scenes\": 1,\n \"scenes\": 2}", "duplicate field `scenes` at line 2 column 9"},
      {R"({"scenes": "2"})", "invalid type: string \"2\", expected usize at line 1 column 14"},
      {R"({"session": null})", "invalid type: unit value, expected a formatted UUID string at line 1 column 16"},
      {R"({"locatorRoot": 4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 26"},
      {R"({"locatorRelative": 5})", "invalid type: integer `5`, expected a string at line 1 column 21"},
      {R"({"origin": 5})", "invalid type: integer `5`, expected path string at line 1 column 12"},
      {R"({"origin": "/tmp/a b.florn"})", "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_outcome(c.text, recovery_members()), c.message);
  }
}

TEST(LimitResource, NamesReadAsStringsOrOneMemberObjects) {
  // Comparing a read with a plain value is true only if the read succeeded, so no separate check
  // is needed.
  EXPECT_EQ(json::decode_text(R"("Width")", &read_limit_resource), DecodeResource::Width);
  EXPECT_EQ(json::decode_text(R"({"Width": null})", &read_limit_resource), DecodeResource::Width);
  EXPECT_EQ(json::decode_text(R"("DecodedBytes")", &read_limit_resource), DecodeResource::DecodedBytes);
  struct Case {
    std::string_view text;
    std::string message;
  };
  // Names are case-sensitive, and the object form accepts nothing but null as its value. An empty
  // object and a bare number fail before a name is found.
  const Case cases[] = {
      {R"("width")",
       "unknown variant `width`, expected one of `DecodeTime`, `WorkerMemory`, `EncodedBytes`, `Width`, `Height`, "
       "`Pixels`, `DecodedBytes` at line 1 column 7"},
      {R"({"Width": 1})", "invalid type: integer `1`, expected unit at line 1 column 11"},
      {R"({})", "expected value at line 1 column 2"},
      {R"(5)", "expected value at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(text_outcome(c.text, &read_limit_resource), c.message);
  }
}

TEST(ThreadItems, KindsCountsAndToolPartsReadWithTheirMessages) {
  EXPECT_EQ(json::decode_text(R"("tool_result")", &read_thread_item_kind), ThreadItemKind::ToolResult);
  EXPECT_EQ(text_outcome(R"("tool_call")", &read_thread_item_kind),
            "unknown variant `tool_call`, expected one of `user`, `assistant`, `tool_result`, `compaction` at line 1 "
            "column 11");
  // The item kind takes no index, unlike the tool part kind below, which accepts a buffered 1.
  EXPECT_EQ(text_outcome("1", &read_thread_item_kind),
            "invalid type: integer `1`, expected variant identifier at line 1 column 1");

  EXPECT_EQ(buffered_outcome("-1", &read_thread_item_count), "invalid value: integer `-1`, expected usize");
  // 2.0 is a whole number but is written as floating point, so it is refused as a count.
  EXPECT_EQ(buffered_outcome("2.0", &read_thread_item_count), "invalid type: floating point `2.0`, expected usize");

  auto image = json::decode(*json::parse_buffered("1"), &read_tool_part_kind);
  ASSERT_TRUE(image);
  EXPECT_EQ(*image, ToolPartKind::Image);
  // Two names give the valid indexes 0 and 1, so 2 is the first one out of range.
  EXPECT_EQ(buffered_outcome("2", &read_tool_part_kind), "invalid value: integer `2`, expected variant index 0 <= i < 2");
  EXPECT_EQ(buffered_outcome(R"("Text")", &read_tool_part_kind), "unknown variant `Text`, expected `text` or `image`");
  EXPECT_EQ(buffered_outcome("true", &read_tool_part_kind), "invalid type: boolean `true`, expected variant identifier");
}

TEST(ThreadItems, AssistantPartsAreExternallyTagged) {
  const auto read_part = [](std::string_view kind, const json::Buffered& value) -> json::Read<std::string> {
    if (kind == "Bad") return std::unexpected(json::Error::custom("bad part"));
    return std::string(kind) + "=" + (value.root().is_null() ? "-" : "value");
  };
  // Wraps the template in a callable that takes only the source, the shape the decoder expects.
  const auto parts = [&](json::Source& in) { return read_assistant_parts<std::string>(in, read_part); };
  auto read = json::decode(*json::parse_buffered(R"(["Reasoning", {"Text": {"text": "hi"}}])"), parts);
  ASSERT_TRUE(read) << read.error().message();
  // The bare name arrives with a null value and the object with its content, in the order written.
  EXPECT_EQ(*read, (std::vector<std::string>{"Reasoning=-", "Text=value"}));
  // Two members and none at all break the same rule, so this case and the next share one message.
  EXPECT_EQ(buffered_outcome(R"([{"Text": {}, "ToolCall": {}}])", parts),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(buffered_outcome(R"([{}])", parts), "invalid value: map, expected map with a single key");
  EXPECT_EQ(buffered_outcome(R"([5])", parts), "invalid type: integer `5`, expected string or map");
  EXPECT_EQ(buffered_outcome(R"({})", parts), "invalid type: map, expected a sequence");
  // "Text" has already been read when "Bad" fails; the fault replaces the whole list, so no
  // partial result comes back.
  EXPECT_EQ(buffered_outcome(R"(["Text", "Bad"])", parts), "bad part");
}

}  // namespace
}  // namespace florn::infrastructure::records
