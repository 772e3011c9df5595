// The document readers the import's scene read-back goes through, pinned
// with the refusals that read-back passes on as the import's failure.

#include <gtest/gtest.h>

#include "base/json/decode.hpp"
#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/text/format.hpp"
#include "infrastructure/format/enum_names.hpp"
#include "infrastructure/format/node_data_json.hpp"
#include "infrastructure/format/overrides_json.hpp"
#include "infrastructure/format/prototype_json.hpp"
#include "infrastructure/format/scene_json.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

namespace format = infrastructure::format;

// EXPECT_TRUE is used because ASSERT_TRUE returns without a value and so does not compile in a
// function that returns one. After a failed parse the test goes on with a default value.
json::Value value_of(std::string_view text) {
  auto value = json::parse(text);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json::Value();
}

// Gives "read" on success and the message otherwise, so one string comparison covers both results.
// The text is parsed to a value first, and the messages expected below accordingly carry no line
// or column.
template <typename R>
std::string outcome(std::string_view text, const R& reader) {
  auto read = json::decode(value_of(text), reader);
  return read ? std::string("read") : read.error().message();
}

// The same check with the value wrapped in json::Buffered, so that the reader is run on buffered
// content as its source.
template <typename R>
std::string buffered_outcome(std::string_view text, const R& reader) {
  auto read = json::decode(json::Buffered(value_of(text)), reader);
  return read ? std::string("read") : read.error().message();
}

constexpr std::string_view kId = "0190a000-0000-7000-8000-000000000001";
constexpr std::string_view kOther = "0190a000-0000-7000-8000-000000000002";

// The camera cases show that its member names are in snake case: "fieldOfViewY" does not count,
// and field_of_view_y is reported as missing. Members of the other camera type are ignored, so an
// orthographic camera with a "position" reads, even with its tag last. The device is stricter and
// refuses unknown members, telling "statusbar" from "statusBar". It takes null for "model" and
// "background" but not for "finish", which must be a string.
TEST(SceneReaders, SceneAndDeviceRefusals) {
  const std::string camera = R"({"type":"orthographic","center":[0,0],"zoom":1})";
  EXPECT_EQ(outcome(fmt::format(R"(["{}","S","twoD",{}])", kId, camera), &format::read_scene),
            "invalid length 5, expected struct Scene with 7 elements");
  EXPECT_EQ(outcome("5", &format::read_scene), "invalid type: integer `5`, expected struct Scene");
  const auto& camera_reader = format::scene_camera_reader();
  EXPECT_EQ(outcome(R"({"type":"perspective","position":[0,0,5],"target":[0,0,0],"fieldOfViewY":1,"near":1})",
                    camera_reader),
            "missing field `field_of_view_y`");
  EXPECT_EQ(outcome(R"({"zoom":2,"position":[1,2,3],"center":[0,0],"type":"orthographic"})", camera_reader), "read");
  EXPECT_EQ(outcome(R"({"type":"fisheye"})", camera_reader),
            "unknown variant `fisheye`, expected `orthographic` or `perspective`");
  const auto& device = format::prototype_device_reader();
  EXPECT_EQ(outcome(R"({"model":null,"background":null})", device), "read");
  EXPECT_EQ(outcome(R"({"finish":null})", device), "invalid type: unit value, expected a string");
  // A name may also come as a map with a single key, so two keys are refused although both are
  // known names.
  EXPECT_EQ(outcome(R"({"show":{"deviceFrame":null,"screenOnly":null}})", device),
            "invalid value: map, expected map with a single key");
  EXPECT_EQ(outcome(R"({"statusbar":"hidden"})", device),
            "unknown field `statusbar`, expected one of `model`, `finish`, `orientation`, `show`, `statusBar`, "
            "`background`");
  EXPECT_EQ(outcome(R"({"show":"ScreenOnly"})", device),
            "unknown variant `ScreenOnly`, expected `deviceFrame` or `screenOnly`");
}

TEST(SceneReaders, NodePayloadsActionsAndNames) {
  // An unknown node type is not an error: its name and its other members are kept, with "type"
  // itself taken out of the payload. A missing tag and a tag that is not a string share one
  // refusal.
  auto unknown = json::decode(value_of(R"({"type":"spline","points":3})"), &format::read_node_data);
  ASSERT_TRUE(unknown) << unknown.error().message();
  const auto* payload = std::get_if<domain::UnknownNode>(&unknown->kind);
  // A fatal check, because the pointer is dereferenced right after it.
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(payload->type_name, "spline");
  EXPECT_EQ(json::to_text(payload->payload), R"({"points":3})");
  EXPECT_EQ(outcome(R"({"type":3})", &format::read_node_data), "node data requires a string type");
  EXPECT_EQ(outcome(R"({"points":3})", &format::read_node_data), "node data requires a string type");

  // Wraps an action in an otherwise valid interaction, so that a refusal can come from the action
  // alone.
  const auto interaction = [](std::string_view action) {
    return fmt::format(R"({{"trigger":{{"type":"click"}},"action":{}}})", action);
  };
  EXPECT_EQ(outcome(interaction(R"({"type":"closeOverlay","to":1})"), format::interaction_reader()), "read");
  // The object form ignores the extra "to", but the array form counts what follows the tag: one
  // element is left where none is expected. For ["scrollTo"] it is the reverse, with none left
  // where one is needed.
  EXPECT_EQ(outcome(interaction(R"(["closeOverlay",1])"), format::interaction_reader()),
            "invalid length 1, expected 0 elements in sequence");
  EXPECT_EQ(outcome(interaction(R"(["scrollTo"])"), format::interaction_reader()),
            "invalid length 0, expected struct variant Action::ScrollTo with 1 element");

  // The name is "light", so the similar "lighten" is refused, with all the names listed in order.
  const auto& blend = format::names_of<domain::BlendMode>();
  EXPECT_EQ(outcome(R"("light")", blend), "read");
  EXPECT_EQ(outcome(R"("lighten")", blend),
            "unknown variant `lighten`, expected one of `normal`, `darken`, `multiply`, `linearBurn`, `colorBurn`, "
            "`light`, `screen`, `linearDodge`, `colorDodge`, `overlay`, `softLight`, `hardLight`, `difference`, "
            "`exclusion`, `hue`, `saturation`, `color`, `luminosity`");
  // In the map form the value belonging to a plain name must be null, so true is refused.
  EXPECT_EQ(outcome(R"({"threeD":true})", format::scene_kind_reader()), "invalid type: boolean `true`, expected unit");
}

// The last case gives the order of the checks: its first override has no address, yet the unknown
// type of the second is reported, so types are checked through the whole list before any address.
// A node and a path holding just that node are the same address, which makes the two opacity
// overrides clash, while opacity and visible on one node do not. An empty path and a path of three
// share one message.
TEST(SceneReaders, OverrideListsCheckTypesBeforeAddresses) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"[]", "read"},
      {fmt::format(R"([{{"node":"{}","type":"fill"}}])", kId), "read"},
      {R"([{"type":"opacity","opacity":1}])", "an override addresses neither a node nor a path"},
      {R"([{"path":[],"type":"opacity","opacity":1}])",
       "an override path names no node, or more of them than one may name"},
      {fmt::format(R"([{{"path":["{0}","{0}","{0}"],"type":"visible","visible":true}}])", kId),
       "an override path names no node, or more of them than one may name"},
      {fmt::format(R"([{{"node":"{0}","type":"opacity","opacity":1}},{{"path":["{0}"],"type":"opacity","opacity":0}}])",
                   kId),
       "two overrides address the same node and property"},
      {fmt::format(R"([{{"node":"{0}","type":"opacity","opacity":1}},{{"node":"{0}","type":"visible","visible":true}}])",
                   kId),
       "read"},
      {fmt::format(R"([{{"type":"opacity","opacity":1}},{{"node":"{}","type":"blur"}}])", kOther),
       "unknown variant `blur`, expected one of `text`, `fill`, `visible`, `opacity`, `cornerRadius`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(buffered_outcome(c.text, &format::read_overrides), c.message);
  }
}

}  // namespace
}  // namespace florn::protocol
