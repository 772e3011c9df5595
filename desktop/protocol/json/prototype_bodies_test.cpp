/*
 * Pins the exact text written for prototype settings and edits, and which texts are read or
 * refused with which message. Most accepted texts are compared as whole values, so a lost or
 * changed member fails the test. The refusal tables also fix the position in a message, where it
 * has one, so changing a case's text can move its column. The shared identities and sample
 * settings feed several tests, and device_text isolates the device member from the bodies around
 * it.
 */
#include "protocol/json/prototype_bodies.hpp"

#include <cctype>

#include <gtest/gtest.h>

#include "protocol/testing/json_refusal.hpp"

#include "base/text/format.hpp"
#include "protocol/json/body_writer.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

using domain::Background;
using domain::DeviceOrientation;
using domain::DeviceShow;
using domain::FrameScrollBehaviour;
using domain::NodeId;
using domain::PrototypeDevice;
using domain::SceneId;
using domain::ScrollPosition;
using domain::StatusBar;

// Both literals must be valid UUIDs, as the parse results are dereferenced at once, during static
// initialisation and before a test can report a failure.
const NodeId kNode = NodeId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-00000000000a"));
const SceneId kScene = SceneId::from_uuid(*base::Uuid::parse("0190a000-0000-7000-8000-000000000005"));


// prototype_device_member writes a key with its value, so it needs an open object around it to
// give complete JSON.
std::string device_text(const PrototypeDevice& device) {
  json::Writer out = body_writer();
  out.begin_object();
  prototype_device_member(out, "device", device);
  out.end_object();
  return out.take();
}

TEST(PrototypeDevice, WritesAllSixMembersInOrder) {
  const PrototypeDevice framed{.model = std::nullopt,
                               .finish = "black",
                               .orientation = DeviceOrientation::Portrait,
                               .show = DeviceShow::DeviceFrame,
                               .status_bar = StatusBar::Simulated,
                               .background = std::nullopt};
  EXPECT_EQ(device_text(framed), R"({"device":{"model":null,"finish":"black","orientation":"portrait",)"
                                 R"("show":"deviceFrame","statusBar":"simulated","background":null}})");
  // Starts from the default device, so the expected text also pins the defaults black, portrait,
  // screenOnly and hidden.
  PrototypeDevice coloured;
  coloured.model = "iphone-16";
  // 0.25 and 0.5 are exact as floats, so their text is short and stable; 1 and 0 show that whole
  // numbers keep a decimal point.
  coloured.background = Background{Background::Color{{1, 0.25F, 0, 0.5F}}};
  EXPECT_EQ(device_text(coloured), R"({"device":{"model":"iphone-16","finish":"black","orientation":"portrait",)"
                                   R"("show":"screenOnly","statusBar":"hidden","background":{"type":"color",)"
                                   R"("color":{"red":1.0,"green":0.25,"blue":0.0,"alpha":0.5}}}})");
}

// Covers both forms of an entry: a fixed position without a behaviour, and the default position
// with a default behaviour. Both use the same node, and as the settings still read back equal, the
// reader does not insist on distinct nodes.
PrototypeSettings sample_settings() {
  PrototypeSettings settings{.scene = kScene, .prototype_device = {}, .nodes = {}};
  settings.prototype_device.orientation = DeviceOrientation::Landscape;
  settings.prototype_device.background = Background{Background::Hdri{}};
  settings.nodes.push_back({kNode, ScrollPosition{ScrollPosition::Fixed{}}, std::nullopt});
  settings.nodes.push_back({kNode, ScrollPosition{}, FrameScrollBehaviour{}});
  return settings;
}

TEST(PrototypeSettings, WritesAndReadsBack) {
  const PrototypeSettings empty{.scene = kScene, .prototype_device = {}, .nodes = {}};
  EXPECT_EQ(prototype_settings_to_json(empty),
            fmt::format(R"({{"scene":"{}","prototypeDevice":{{"model":null,"finish":"black","orientation":)"
                        R"("portrait","show":"screenOnly","statusBar":"hidden","background":null}},"nodes":[]}})",
                        kScene.to_string()));
  const PrototypeSettings settings = sample_settings();
  const std::string text = prototype_settings_to_json(settings);
  // Equality after reading back would hold even if the member were left out, so the written null
  // is checked in the text itself.
  EXPECT_NE(text.find(R"({"type":"fixed"},"scrollBehaviour":null})"), std::string::npos) << text;
  EXPECT_EQ(prototype_settings_from_json(text), settings);

  // An entry without "scrollBehaviour" reads as one with null; the array
  // forms read too; the device takes defaults for what it leaves out.
  const std::string compact = fmt::format(
      R"(["{}",{{"orientation":"landscape","background":{{"type":"hdri"}}}},)"
      R"([{{"node":"{}","scrollPosition":{{"type":"fixed"}},"x":1}},["{}",{{"type":"scrollWithParent"}},{{}}]]])",
      kScene.to_string(), kNode.to_string(), kNode.to_string());
  // The text mixes the forms: the settings and the second entry are arrays, the first entry is an
  // object with the unknown member "x", and {} stands for a behaviour made of defaults.
  EXPECT_EQ(prototype_settings_from_json(compact), settings);

  // Identities read in every UUID form and write back hyphenated lower case.
  std::string upper = kScene.to_string();
  // std::toupper is defined only for values of unsigned char and EOF, hence the cast before the
  // call.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const PrototypeSettings empty_again = *prototype_settings_from_json(
      fmt::format(R"({{"scene":"urn:uuid:{}","prototypeDevice":{{}},"nodes":[]}})", upper));
  EXPECT_EQ(empty_again, empty);
  // Comparing the texts as well shows that neither the urn:uuid: prefix nor the upper case
  // survives in what is written.
  EXPECT_EQ(prototype_settings_to_json(empty_again), prototype_settings_to_json(empty));
}

// The columns count from 1 and show where a refusal is noticed. A missing member is found at the
// closing brace: the text before the device's braces takes 66 characters, {} takes two more, and
// the outer brace is column 69. An unknown member or name is reported at its closing quote, as
// with "size", which fills columns 68 to 73.
TEST(PrototypeSettings, RefusesMissingMembersAndBadDevices) {
  const std::string scene = kScene.to_string();
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {fmt::format(R"({{"scene":"{}","prototypeDevice":{{}}}})", scene), "missing field `nodes` at line 1 column 69"},
      {fmt::format(R"({{"scene":"{}","prototypeDevice":{{"size":1}},"nodes":[]}})", scene),
       "unknown field `size`, expected one of `model`, `finish`, `orientation`, `show`, `statusBar`, `background` "
       "at line 1 column 73"},
      {fmt::format(R"({{"scene":"{}","prototypeDevice":{{"show":"frame"}},"nodes":[]}})", scene),
       "unknown variant `frame`, expected `deviceFrame` or `screenOnly` at line 1 column 81"},
      {fmt::format(R"({{"scene":"{}","prototypeDevice":{{"orientation":1}},"nodes":[]}})", scene),
       "expected value at line 1 column 82"},
      {fmt::format(R"({{"scene":"{}","prototypeDevice":{{}},"nodes":[{{"scrollPosition":{{"type":"fixed"}}}}]}})",
                   scene),
       "missing field `node` at line 1 column 113"},
      {fmt::format(R"({{"scene":"{}","prototypeDevice":{{}},"nodes":[[1]]}})", scene),
       "invalid type: integer `1`, expected a formatted UUID string at line 1 column 80"},
  };
  // The trace puts the text of the case into a failure message, since all cases share one
  // expectation.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(prototype_settings_from_json(c.text)), c.message);
  }
}

TEST(PrototypeEdit, WritesTheTagFirstAndReadsItAnywhere) {
  const PrototypeEdit position{PrototypeEdit::ScrollPosition{kNode, ScrollPosition{ScrollPosition::Fixed{}}}};
  const std::string node = kNode.to_string();
  EXPECT_EQ(prototype_edit_to_json(position),
            fmt::format(R"({{"type":"scrollPosition","node":"{}","position":{{"type":"fixed"}}}})", node));
  // Three spellings of one edit: the tag first, the tag last, and the array form, where the tag
  // has to be the first element.
  for (const std::string& text : {
           prototype_edit_to_json(position),
           fmt::format(R"({{"node":"{}","position":{{"type":"fixed"}},"type":"scrollPosition"}})", node),
           fmt::format(R"(["scrollPosition","{}",{{"type":"fixed"}}])", node),
       }) {
    SCOPED_TRACE(text);
    EXPECT_EQ(prototype_edit_from_json(text), position);
  }

  // A default behaviour is still written with all its members, which pins the defaults off,
  // whileScrolling, true and top.
  const PrototypeEdit behaviour{PrototypeEdit::FrameScrollBehaviour{kNode, FrameScrollBehaviour{}}};
  EXPECT_EQ(prototype_edit_to_json(behaviour),
            fmt::format(R"({{"type":"frameScrollBehaviour","node":"{}","behaviour":{{"snap":"off",)"
                        R"("scrollbars":"whileScrolling","bounce":true,"start":{{"type":"top"}}}}}})",
                        node));
  EXPECT_EQ(prototype_edit_from_json(prototype_edit_to_json(behaviour)), behaviour);

  // Only finish and orientation differ from the defaults, so the short text further down, which
  // gives just these two, must read as the same edit.
  PrototypeDevice device;
  device.finish = "silver";
  device.orientation = DeviceOrientation::Landscape;
  const PrototypeEdit device_edit{PrototypeEdit::PrototypeDevice{device}};
  EXPECT_EQ(prototype_edit_to_json(device_edit),
            R"({"type":"prototypeDevice","device":{"model":null,"finish":"silver","orientation":"landscape",)"
            R"("show":"screenOnly","statusBar":"hidden","background":null}})");
  EXPECT_EQ(prototype_edit_from_json(prototype_edit_to_json(device_edit)), device_edit);
  // Inside an edit a device's names may also be given by index.
  EXPECT_EQ(prototype_edit_from_json(R"({"type":"prototypeDevice","device":{"finish":"silver","orientation":1}})"),
            device_edit);
}

// Refusals of the tag or of the text as a whole carry a position, while those from inside the
// chosen variant do not. A second "type" is refused at column 31, the closing quote of the
// repeated key, even though both values agree. Tags are matched by case, so "ScrollPosition" is
// unknown. The sticky case is well formed and fails on its range alone, 10000.5 being just above
// 10000.
TEST(PrototypeEdit, RefusesWhatIsNotExactlyOneEdit) {
  const std::string node = kNode.to_string();
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {fmt::format(R"({{"node":"{}","position":{{"type":"fixed"}}}})", node), "missing field `type` at line 1 column 75"},
      {R"({"type":"prototypeDevice","device":{},"node":"x"})", "unknown field `node`, expected `device`"},
      {fmt::format(R"({{"type":"frameScrollBehaviour","node":"{}"}})", node), "missing field `behaviour`"},
      {fmt::format(R"({{"type":"ScrollPosition","node":"{}"}})", node),
       "unknown variant `ScrollPosition`, expected one of `frameScrollBehaviour`, `scrollPosition`, "
       "`prototypeDevice` at line 1 column 24"},
      {R"({"type":"scrollPosition","type":"scrollPosition"})", "duplicate field `type` at line 1 column 31"},
      {R"({"type":"prototypeDevice","device":{"orientation":2}})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {fmt::format(R"(["scrollPosition","{}"])", node),
       "invalid length 1, expected struct variant PrototypeEdit::ScrollPosition with 2 elements"},
      {R"({"type":"prototypeDevice","device":{}} x)", "trailing characters at line 1 column 40"},
      {fmt::format(R"({{"type":"scrollPosition","node":"{}","position":{{"type":"sticky","edge":"top",)"
                   R"("offset":10000.5,"until":"frameEnds"}}}})",
                   node),
       "scroll_position.offset must be finite and in 0..=10000"},
      {R"(5)", "invalid type: integer `5`, expected internally tagged enum PrototypeEdit at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(refusal(prototype_edit_from_json(c.text)), c.message);
  }
}

// An ignored member still counts towards the depth, so skipping unknown content is bounded too.
TEST(PrototypeEdit, NestsAtMost127Levels) {
  // The edit and its position are two levels; the rest is an ignored member
  // of the fixed position.
  const auto nested = [&](std::size_t arrays) {
    // Repeating the brackets gives arrays nested to the wanted depth, the innermost one empty.
    // Doubled braces are literal ones to fmt.
    return fmt::format(R"({{"type":"scrollPosition","node":"{}","position":{{"type":"fixed","deep":{}{}}}}})",
                       kNode.to_string(), std::string(arrays, '['), std::string(arrays, ']'));
  };
  // 125 arrays and the two objects make 127 levels, the deepest text that reads; one more array
  // makes 128.
  EXPECT_TRUE(prototype_edit_from_json(nested(125)));
  const std::string message = refusal(prototype_edit_from_json(nested(126)));
  // Only the start is compared, which leaves the position in the message open.
  EXPECT_TRUE(message.starts_with("recursion limit exceeded")) << message;
}

}  // namespace
}  // namespace florn::protocol
