/*
 * Pins down how the identity types parse, refuse, print, order and hash. One UUID, written in five
 * spellings, runs through most of the tests, and its lower-case hyphenated spelling is the
 * expected output whichever spelling went in. The refusal tests compare whole messages, so a
 * change of wording in the UUID parser shows up here too. The last test draws fresh identities and
 * relies on their being made one after another in a single loop.
 */
#include "domain/scene/ids.hpp"

#include <concepts>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace florn::domain {
namespace FLORN_UNIT {

constexpr std::string_view hyphenated = "67e55044-10b1-426f-9247-bb680e5fe0c8";
constexpr std::string_view braced = "{67e55044-10b1-426f-9247-bb680e5fe0c8}";
constexpr std::string_view simple = "67e5504410b1426f9247bb680e5fe0c8";
constexpr std::string_view urn = "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8";
constexpr std::string_view upper = "67E55044-10B1-426F-9247-BB680E5FE0C8";

// These hold at compile time: an implicit conversion or a mixed comparison between two of these
// identity types would stop the build instead of failing a test.
static_assert(!std::is_convertible_v<NodeId, SceneId>);
static_assert(!std::is_convertible_v<SceneId, NodeId>);
static_assert(!std::is_convertible_v<StyleId, DocumentId>);
static_assert(!std::equality_comparable_with<NodeId, StyleId>);
static_assert(!std::equality_comparable_with<SceneId, DocumentId>);

TEST(Ids, FourFormsParseAsNodeStyleAndDocumentIds) {
  for (const std::string_view text : {hyphenated, braced, simple, urn, upper}) {
    SCOPED_TRACE(text);
    const auto node = NodeId::from_str(text);
    const auto style = StyleId::from_str(text);
    const auto document = DocumentId::from_str(text);
    // The streamed message is evaluated only when the assertion fails, so `error()` is not called
    // on a result that holds a value.
    ASSERT_TRUE(node.has_value()) << node.error().message();
    ASSERT_TRUE(style.has_value()) << style.error().message();
    ASSERT_TRUE(document.has_value()) << document.error().message();
    EXPECT_EQ(node->to_string(), hyphenated);
    EXPECT_EQ(style->to_string(), hyphenated);
    EXPECT_EQ(document->to_string(), hyphenated);
    EXPECT_EQ(node->bytes(), style->bytes());
  }
}

TEST(Ids, SceneIdAcceptsOnlyTheHyphenatedForm) {
  struct Case {
    std::string_view text;
    bool accepted;
  };
  // The refused rows split between the two stages of `SceneId::from_str`: a wrong length or a
  // misplaced hyphen fails the shape check, while the rows with 36 bytes and hyphens in place get
  // as far as the UUID parser.
  const std::vector<Case> cases = {
      {hyphenated, true},
      {upper, true},
      {braced, false},
      {simple, false},
      {urn, false},
      {"", false},
      // Right length, hyphen moved by one.
      {"67e5504-410b1-426f-9247-bb680e5fe0c8", false},
      // Right shape, a non-digit inside.
      {"67e55044-10b1-426f-9247-bb680e5fe0cx", false},
      // Shape checked on bytes: a two-byte character keeps the length at 36.
      {"67e55044-10b1-426f-9247-bb680e5fe0\xc3\xa9", false},
      {"67e55044-10b1-426f-9247-bb680e5fe0c8 ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = SceneId::from_str(c.text);
    // A mismatch must end the test here, since the lines below read the value or the error
    // according to `accepted`.
    ASSERT_EQ(parsed.has_value(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(parsed->to_string(), hyphenated);
      continue;
    }
    EXPECT_EQ(parsed.error(), SceneIdError{std::string(c.text)});
  }
}

TEST(Ids, RefusalsCarryWhatCallersQuote) {
  // The URN prefix is matched with its case, so this text is not taken as a URN and the parser
  // stops at its first character.
  const auto urn_upper = std::string("URN:uuid:") + std::string(hyphenated);
  const auto node = NodeId::from_str(urn_upper);
  ASSERT_FALSE(node.has_value());
  EXPECT_EQ(node.error().message(),
            "invalid character `U` at position 0, expected a hexadecimal digit or a hyphen");
  // Braces may enclose only the hyphenated form. Around the simple form, the content counts as one
  // group where five are expected.
  const auto style = StyleId::from_str("{" + std::string(simple) + "}");
  ASSERT_FALSE(style.has_value());
  EXPECT_EQ(style.error().message(),
            "invalid group count 1, expected 5 groups separated by hyphens");

  const auto document = DocumentId::from_str("not-an-id");
  ASSERT_FALSE(document.has_value());
  EXPECT_EQ(document.error().text, "not-an-id");
  EXPECT_EQ(document.error().error, base::UuidError(base::UuidError::InvalidCharacter{U'n', 0}));
  EXPECT_EQ(document.error().message(),
            "document identifier `not-an-id` is not a UUID: invalid character `n` at position 0, "
            "expected a hexadecimal digit or a hyphen");

  const auto scene = SceneId::from_str(braced);
  ASSERT_FALSE(scene.has_value());
  EXPECT_EQ(fmt::format("{}", scene.error()),
            "scene identifier `{67e55044-10b1-426f-9247-bb680e5fe0c8}` is not a hyphenated UUID of "
            "36 characters");
}

TEST(Ids, WritesPlainDebugAndPrettyForms) {
  // Parsing the upper-case spelling shows that case is not kept: the UUID stores bytes, and the
  // output below is lower case.
  const auto uuid = *base::Uuid::parse(upper);
  EXPECT_EQ(fmt::format("{}", NodeId::from_uuid(uuid)), hyphenated);
  EXPECT_EQ(fmt::format("[{}]", SceneId::from_uuid(uuid)), "[" + std::string(hyphenated) + "]");
  struct Case {
    std::string debug;
    std::string pretty;
    std::string_view name;
  };
  const std::vector<Case> cases = {
      {NodeId::from_uuid(uuid).debug(), NodeId::from_uuid(uuid).debug_pretty(), "NodeId"},
      {SceneId::from_uuid(uuid).debug(), SceneId::from_uuid(uuid).debug_pretty(), "SceneId"},
      {StyleId::from_uuid(uuid).debug(), StyleId::from_uuid(uuid).debug_pretty(), "StyleId"},
      {DocumentId::from_uuid(uuid).debug(), DocumentId::from_uuid(uuid).debug_pretty(),
       "DocumentId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.debug, fmt::format("{}({})", c.name, hyphenated));
    EXPECT_EQ(c.pretty, fmt::format("{}(\n    {},\n)", c.name, hyphenated));
  }
}

TEST(Ids, OrderAndHashFollowTheBytes) {
  // The first byte decides, although the last byte of `low` is the larger one. The pair 0x7f and
  // 0x80 also shows that bytes compare as unsigned, because as signed values 0x80 would be -128
  // and sort first.
  NodeId::Bytes low{};
  low[0] = 0x7f;
  low[15] = 0xff;
  NodeId::Bytes high{};
  high[0] = 0x80;
  EXPECT_LT(NodeId::from_bytes(low), NodeId::from_bytes(high));
  EXPECT_EQ(NodeId::from_bytes(high), NodeId::from_bytes(high));
  EXPECT_EQ(NodeId{}.to_string(), "00000000-0000-0000-0000-000000000000");

  std::map<StyleId, int> ordered;
  std::unordered_set<NodeId> hashed;
  for (int i = 0; i < 1000; ++i) {
    const NodeId id = NodeId::fresh();
    EXPECT_EQ(id.uuid().version(), 7);
    hashed.insert(id);
    // The map sorts by UUID while the mapped value records the drawing order, so the two can be
    // compared after the loop.
    ordered.emplace(StyleId::from_uuid(id.uuid()), i);
  }
  EXPECT_EQ(hashed.size(), 1000U);
  // Fresh identities sort in the order they were made.
  int expected = 0;
  // Walking the map in key order must yield 0, 1, 2 and so on up to 999; an identity that sorted
  // before an earlier one would break the sequence.
  for (const auto& [id, made] : ordered) EXPECT_EQ(made, expected++);
}

}  // namespace
}  // namespace florn::domain
