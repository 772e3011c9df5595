// Parents, export targets, library sources, export settings, the small
// name sets, and the members of an apply_edits batch.

#include "mcp/session_params/target_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/session_params/batch_edits.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::session_params {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// A UUID-shaped handle that the batch tests splice into their members. The accepted cases show
// that it decodes, so a refusal next to it comes from some other member.
constexpr const char* kHandle = "0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5";

// null is taken by the std::optional around the parent. A number or an object goes on to the
// union, and its error names the union type but not the value or the reason.
TEST(TargetArguments, ParentsTargetsAndSources) {
  expect_outcomes<std::optional<PasteNodeParent>>({
      {"null", "ok"},
      {R"("")", "ok"},
      {"5", "data did not match any variant of untagged enum PasteNodeParent"},
      {"{}", "data did not match any variant of untagged enum PasteNodeParent"},
  });
  expect_outcomes<std::optional<ApplyEditsEditsItemV0Parent>>({
      {"5", "data did not match any variant of untagged enum ApplyEditsEditsItemV0Parent"},
  });
  constexpr const char* kTarget = "data did not match any variant of untagged enum ExportPngTarget";
  // Scene, node and artboard differ in which members they allow as well as in the type. A scene
  // with a node matches nothing: the scene form has no such member, and the other forms want
  // another type. In the array form the type comes first, so ["node", "S"] is one element short.
  expect_outcomes<ExportPngTarget>({
      {R"({"type": "scene", "scene": "S"})", "V0"},
      {R"({"type": "node", "scene": "S", "node": "N"})", "V1"},
      {R"({"type": "artboard", "scene": "S", "node": "N"})", "V2"},
      {R"({"type": "scene", "scene": "S", "node": "N"})", kTarget},
      {R"(["node", "S", "N"])", "V1"},
      {R"(["node", "S"])", kTarget},
  });
  constexpr const char* kSource = "data did not match any variant of untagged enum AttachLibrarySource";
  // The same value "lucide" gives V0 or V1 depending on the type alone. For builtIn the value must
  // come from a known set, so "other" is refused.
  expect_outcomes<AttachLibrarySource>({
      {R"({"type": "builtIn", "value": "lucide"})", "V0"},
      {R"({"type": "builtIn", "value": "other"})", kSource},
      {R"({"type": "file"})", kSource},
      {R"({"type": "file", "value": "lucide"})", "V1"},
  });
}

TEST(TargetArguments, ExportSettingsAndNames) {
  // The suffix is optional, so two array elements are enough. The error for one element still
  // counts all 3, while a fourth gets a different message. Numbers in quotes are not converted,
  // and one bad item fails the whole list, as the second item without a scale shows.
  expect_outcomes<std::vector<SetNodeExportsExportsItem>>({
      {"[]", "ok"},
      {R"([["png", 2]])", "ok"},
      {R"([["png"]])", "invalid length 1, expected struct SetNodeExportsExportsItem with 3 elements"},
      {R"([["png", 2, "@2x", 1]])", "invalid length 4, expected fewer elements in array"},
      {R"([{"format": "png", "scale": 3, "suffix": null}])", "ok"},
      {R"([{"format": "gif", "scale": 3}])", "unknown variant `gif`, expected one of `png`, `jpeg`, `webp`, `pdf`"},
      {R"([{"format": "png", "scale": "3"}])", "invalid type: string \"3\", expected f64"},
      {R"([{"format": "png", "scale": 1}, {"format": "png"}])", "missing field `scale`"},
      {R"([{"scale": 1}])", "missing field `format`"},
      {R"([true])", "invalid type: boolean `true`, expected struct SetNodeExportsExportsItem"},
  });
  // A bare name set has no empty state, so null is a type error here. The state below gets past
  // null through json::optional.
  const auto note = params::decode_argument(json_of("null"), note_kind_names());
  ASSERT_FALSE(note);
  EXPECT_EQ(note.error().message(), "invalid type: null, expected string or map");
  const auto state = params::decode_argument(json_of("null"), json::optional(comment_state_names()));
  // Two layers are checked: first that the read succeeded, then that the optional inside it is
  // empty.
  ASSERT_TRUE(state);
  EXPECT_FALSE(*state);
  // The error is about the 5, although "a" comes before it and is not shaped like kHandle.
  // Decoding checks that a handle is a string, not that it is well formed.
  expect_outcomes<std::vector<params::Handle>>({
      {R"(["a", 5])", "invalid type: integer `5`, expected a string"},
      {R"("a")", "invalid type: string \"a\", expected a sequence"},
  });
}

std::string member(const std::string& body) { return "{" + body + "}"; }

TEST(BatchEdits, EachMemberTakesTheAlternativeItsKindNames) {
  // Every refusal reads the same, whether the kind is unknown or a value is wrong, so these cases
  // cannot show which rule stopped a member. Each bad case therefore differs from a good one in a
  // single point.
  constexpr const char* kBatch = "data did not match any variant of untagged enum ApplyEditsEditsItem";
  // The quotes are part of the string, so it can be joined into JSON text as it is.
  const std::string h = std::string("\"") + kHandle + "\"";
  const std::string move = member(R"("kind": "moveNode", "node": )" + h + R"(, "x": 1, "y": 2)");
  const std::string capital = member(R"("kind": "MoveNode", "node": )" + h + R"(, "x": 1, "y": 2)");
  const std::string extra = member(R"("kind": "moveNode", "node": )" + h + R"(, "x": 1, "y": 2, "z": 3)");
  const std::string visible = member(R"("kind": "setNodeVisibility", "node": )" + h + R"(, "visible": 1)");
  // A negative index passes decoding; any meaning it has must be settled later.
  const std::string index = member(R"("kind": "reparentNode", "node": )" + h + R"(, "index": -1)");
  const std::string fraction = member(R"("kind": "reparentNode", "node": )" + h + R"(, "index": 2.5)");
  // This is 2^63, one more than the largest signed 64-bit integer, and it is refused instead of
  // wrapping round.
  const std::string huge = member(R"("kind": "reparentNode", "node": )" + h + R"(, "index": 9223372036854775808)");
  const std::string radius = member(R"("kind": "setNodeCornerRadius", "node": )" + h + R"(, "radius": 8)");
  // A radius is either one number for the node or exactly four in an array; the three below match
  // neither form.
  const std::string four = member(R"("kind": "setNodeCornerRadius", "node": )" + h + R"(, "radius": [1, 2, 3, 4])");
  const std::string three = member(R"("kind": "setNodeCornerRadius", "node": )" + h + R"(, "radius": [1, 2, 3])");
  const std::string as_array = "[\"moveNode\", " + h + ", 1, 2]";
  const std::string reparent = "[\"reparentNode\", " + h + "]";
  // A kind may also be written as an object with the name as its one key and null as its value.
  const std::string kind_object = member(R"("kind": {"createNote": null}, "noteKind": "prompt", "text": "t", "x": 0, "y": 0)");
  const std::string frame = member(R"("kind": "createFrame", "parent": null, "x": 0, "y": 0, "width": 10, "height": 10)");
  const std::string paints = member(R"("kind": "setNodePaints", "node": )" + h + R"(, "paints": [{"type": "solid", "color": [1, 0, 0]}])");
  // The first colour is complete, but the second lacks green and blue, and that fails the whole
  // member.
  const std::string fill = member(R"("kind": "setNodeFill", "node": )" + h + R"(, "colors": [[1, 0, 0], {"red": 1}])");
  expect_outcomes<ApplyEditsEditsItem>({
      {move.c_str(), "V5"},
      {capital.c_str(), kBatch},
      {extra.c_str(), kBatch},
      {visible.c_str(), kBatch},
      {index.c_str(), "V19"},
      {fraction.c_str(), kBatch},
      {huge.c_str(), kBatch},
      {radius.c_str(), "V16"},
      {four.c_str(), "V16"},
      {three.c_str(), kBatch},
      {as_array.c_str(), "V5"},
      {reparent.c_str(), "V19"},
      {R"(["createNote"])", kBatch},
      {kind_object.c_str(), "V0"},
      {frame.c_str(), "V2"},
      {paints.c_str(), "V14"},
      {fill.c_str(), kBatch},
      {R"("moveNode")", kBatch},
      {"null", kBatch},
      {"5", kBatch},
  });
  // One bad element fails the batch, and the message does not say which. The joined string is a
  // temporary that lives until the end of this full expression, so its c_str() stays valid during
  // the call.
  expect_outcomes<std::vector<ApplyEditsEditsItem>>({
      {"[]", "ok"},
      {("[" + move + ", 5]").c_str(), kBatch},
      {"{}", "invalid type: map, expected a sequence"},
  });
  // The object and the array spelling of the same move must give equal values, which ties the
  // array positions to the member names.
  const auto object = params::decode_argument(json_of(move), ApplyEditsEditsItem::read_json);
  const auto array = params::decode_argument(json_of(as_array), ApplyEditsEditsItem::read_json);
  ASSERT_TRUE(object && array);
  EXPECT_EQ(*object, *array);
  // The x of the move lands in `first`. std::get throws if another alternative is held.
  EXPECT_EQ(std::get<ApplyEditsEditsItemV5>(*object).first, 1.0);
  // Trailing optional members may be left out of an array, and they then stay empty.
  const auto bare = params::decode_argument(json_of(reparent), ApplyEditsEditsItem::read_json);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(std::get<ApplyEditsEditsItemV19>(*bare).parent);
  EXPECT_FALSE(std::get<ApplyEditsEditsItemV19>(*bare).index);
}

TEST(BatchEdits, EveryKindDecodes) {
  const std::string h = std::string("\"") + kHandle + "\"";
  // The position in this list is the expected alternative: moveNode stands at index 5 and must
  // decode as V5. A new kind has to be placed where its alternative stands in the variant, or
  // every later entry fails.
  const std::string members[] = {
      R"(["createNote", null, "context", "note", 1, 2])",
      R"(["setNoteText", )" + h + R"(, "text"])",
      R"(["createFrame", )" + h + R"(, 0, 0, 100, 50, "Frame"])",
      R"(["createText", null, 0, 0, 12, "Hi"])",
      R"(["createGroup", null, 3, 0, 0])",
      R"(["moveNode", )" + h + R"(, 1, 2])",
      R"(["resizeNode", )" + h + R"(, 1, 2])",
      R"(["setNodeRotation", )" + h + R"(, 90])",
      R"(["setNodeScale", )" + h + R"(, 1, 2])",
      R"(["setNodeVisibility", )" + h + R"(, true])",
      R"(["setNodeLocked", )" + h + R"(, false])",
      R"(["setNodeName", )" + h + R"(, "n"])",
      R"(["setNodeText", )" + h + R"(, "c"])",
      R"(["setNodeFill", )" + h + R"(, [[1, 0, 0]]])",
      R"(["setNodePaints", )" + h + R"(, []])",
      R"(["setNodeOpacity", )" + h + R"(, 0.5])",
      R"(["setNodeCornerRadius", )" + h + R"(, [1, 2, 3, 4]])",
      R"(["setNodeMask", )" + h + R"(, true])",
      R"(["setNodeClipsContent", )" + h + R"(, true])",
      R"(["reparentNode", )" + h + R"(, )" + h + R"(, 0])",
  };
  for (std::size_t i = 0; i < std::size(members); ++i) {
    // Adds the JSON text to a failure message, since the expectation by itself would show just two
    // variant numbers.
    SCOPED_TRACE(members[i]);
    EXPECT_EQ(testing::argument_outcome<ApplyEditsEditsItem>(members[i]), "V" + std::to_string(i));
  }
}

}  // namespace
}  // namespace florn::mcp::session_params
