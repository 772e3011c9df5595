// Start screens, scroll axes, positions, behaviours, devices and the
// screenshot's frame and width.

#include "mcp/prototype/prototype_arguments.hpp"

#include <gtest/gtest.h>

#include "mcp/params/shared_records.hpp"
#include "mcp/testing/argument_outcome.hpp"

namespace florn::mcp::prototype {
namespace FLORN_UNIT {

using testing::expect_outcomes;
using testing::json_of;

// In these tables "V0" or "V1" is the index of the alternative that was read, and other text is
// the refusal expected word for word.
TEST(PrototypeArguments, StartScreenAndScrollAxis) {
  constexpr const char* kScreen = "data did not match any variant of untagged enum StartPrototypeScreen";
  // The type word may also be a map from the word to null, but {"scene": {}} is refused because {}
  // is not null. The rows with one member too many or too few show that the two forms do not
  // overlap.
  expect_outcomes<StartPrototypeScreen>({
      {R"({"type": "scene", "scene": "S"})", "V0"},
      {R"(["scene", "S"])", "V0"},
      {R"({"type": "artboard", "scene": "S", "node": "N"})", "V1"},
      {R"(["artboard", "S", "N"])", "V1"},
      {R"({"type": {"scene": null}, "scene": "S"})", "V0"},
      {R"({"type": {"scene": {}}, "scene": "S"})", kScreen},
      {R"({"type": "scene", "scene": "S", "node": "N"})", kScreen},
      {R"({"type": "artboard", "scene": "S"})", kScreen},
      {R"(["scene", "S", "N"])", kScreen},
  });
  constexpr const char* kScroll = "data did not match any variant of untagged enum SetFrameScrollScroll";
  // The enum's number is no substitute for its name, so 0 is refused, and an empty array does not
  // count as null.
  expect_outcomes<SetFrameScrollScroll>({
      {R"("vertical")", "V0"},
      {R"({"both": null})", "V0"},
      {"null", "V1"},
      {R"("Vertical")", kScroll},
      {"0", kScroll},
      {"[]", kScroll},
      {R"({"both": {}})", kScroll},
  });
}

// Decodes a text and compares what is written from the result, so differing input forms must end
// in one output form.
TEST(PrototypeArguments, WrittenBack) {
  // The reader is taken as auto because some calls pass a read_json function and others the reader
  // object of a spec.
  const auto rewritten = [](auto reader, const char* text) {
    auto decoded = params::decode_argument(json_of(text), reader);
    EXPECT_TRUE(decoded) << decoded.error().message();
    return testing::text_of(params::write_value(*decoded));
  };
  EXPECT_EQ(rewritten(&SetFrameScrollScroll::read_json, R"({"both": null})"), R"("both")");
  EXPECT_EQ(rewritten(&SetFrameScrollScroll::read_json, "null"), "null");
  // Members come out sorted by name, which puts the type between offset and until although it was
  // read first.
  EXPECT_EQ(rewritten(&Position::read_json, R"(["sticky", "top", 1.5, "frameEnds"])"),
            R"({"edge":"top","offset":1.5,"type":"sticky","until":"frameEnds"})");
  // The edge was ignored when reading Fixed, so it is not written back.
  EXPECT_EQ(rewritten(&Position::read_json, R"({"type": "fixed", "edge": "top"})"), R"({"type":"fixed"})");
  // The null model vanishes here, as the spec writes no member for an unset optional;
  // settings_payload puts it back as null. The channel values are exact in single precision, so
  // their text stays short.
  EXPECT_EQ(rewritten(Device::spec().reader(),
                      R"([null, "F", "portrait", "screenOnly", "hidden", {"type": "color", "color": [1, 0, 0, 0.5]}])"),
            R"({"background":{"color":{"alpha":0.5,"blue":0.0,"green":0.0,"red":1.0},"type":"color"},)"
            R"("finish":"F","orientation":"portrait","show":"screenOnly","statusBar":"hidden"})");
  EXPECT_EQ(rewritten(Behaviour::spec().reader(), R"(["off", "never", false, {"type": "top"}])"),
            R"({"bounce":false,"scrollbars":"never","snap":"off","start":{"type":"top"}})");
}

TEST(PrototypeArguments, Positions) {
  // Array lengths in the refusals leave out the tag: ["sticky", "top"] counts as 1 and the
  // five-element row as 4. Offsets may be negative, but a number in quotes is refused.
  expect_outcomes<Position>({
      {R"({"type": "fixed", "edge": "top"})", "V1"},
      {R"(["fixed"])", "V1"},
      {R"(["fixed", 1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"offset": 24, "until": "parentEnds", "type": "sticky", "edge": "top"})", "V2"},
      {R"(["sticky", "bottom", 8.5, "frameEnds"])", "V2"},
      {R"({"type": "sticky", "edge": {"top": {}}, "offset": 0, "until": {"frameEnds": null}})", "V2"},
      {R"({"type": "sticky", "edge": "top", "offset": -3, "until": "parentEnds"})", "V2"},
      {R"({"type": "sticky", "edge": "top", "offset": "5", "until": "parentEnds"})",
       "invalid type: string \"5\", expected f32"},
      {R"({"type": "sticky", "edge": "top", "until": "parentEnds"})", "missing field `offset`"},
      {R"({"type": "sticky", "edge": "top", "offset": 1, "until": "parentEnds", "node": "N"})",
       "unknown field `node`, expected one of `edge`, `offset`, `until`"},
      {R"(["sticky", "top", 1, "parentEnds", "x"])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["sticky", "top"])", "invalid length 1, expected struct variant Position::Sticky with 3 elements"},
      {R"({"edge": "top"})", "missing field `type`"},
      {"[]", "missing field `type`"},
      {R"({"type": "Fixed"})", "unknown variant `Fixed`, expected one of `scrollWithParent`, `fixed`, `sticky`"},
      {R"("fixed")", "invalid type: string \"fixed\", expected internally tagged enum Position"},
      {R"({"type": 0})", "invalid type: integer `0`, expected variant identifier"},
  });
}

TEST(PrototypeArguments, Behaviours) {
  // Varies the start alone; the other three members stay valid, so a refusal can come only from
  // the start.
  const auto behaviour = [](const char* start) {
    return std::string(R"({"snap": "off", "scrollbars": "always", "bounce": true, "start": )") + start + "}";
  };
  // The strings are named because the table holds plain pointers into them, which must stay valid
  // until expect_outcomes returns.
  const std::string top = behaviour(R"({"type": "top", "node": "N"})");
  const std::string layer = behaviour(R"(["layer", "N"])");
  const std::string missing = behaviour(R"({"type": "layer"})");
  const std::string short_layer = behaviour(R"(["layer"])");
  const std::string top_extra = behaviour(R"(["top", 5])");
  const std::string null_start = behaviour("null");
  // A bad value is reported before missing members: {"snap": "on"} complains about the word, not
  // about the absent scrollbars. In the row where bounce is 1, the start is wrong too, but reading
  // ends before it.
  expect_outcomes<Behaviour>({
      {top.c_str(), "ok"},
      {layer.c_str(), "ok"},
      {missing.c_str(), "missing field `node`"},
      {short_layer.c_str(), "invalid length 0, expected struct variant Start::Layer with 1 element"},
      {top_extra.c_str(), "invalid length 1, expected 0 elements in sequence"},
      {null_start.c_str(), "invalid type: null, expected internally tagged enum Start"},
      {R"({"snap": "off", "scrollbars": "always", "bounce": 1, "start": "top"})",
       "invalid type: integer `1`, expected a boolean"},
      {"{}", "missing field `snap`"},
      {R"(["off", "always", true])", "invalid length 3, expected struct Behaviour with 4 elements"},
      {R"({"snap": {"page": {}}})", "invalid type: map, expected unit"},
      {R"({"snap": "on"})", "unknown variant `on`, expected one of `off`, `children`, `page`"},
  });
}

TEST(PrototypeArguments, Devices) {
  // Leaves out the model and takes further members as text that begins with a comma, so an empty
  // string gives the smallest accepted device.
  const auto device = [](const char* extra) {
    return std::string(R"({"finish": "F", "orientation": "portrait", "show": "screenOnly", "statusBar": "simulated")") +
           extra + "}";
  };
  const std::string plain = device("");
  const std::string null_background = device(R"(, "background": null)");
  const std::string three = device(R"(, "background": {"type": "color", "color": [1, 0, 0]})");
  const std::string bright = device(R"(, "background": {"type": "color", "color": [2, 0, 0, 1]})");
  const std::string channel = device(R"(, "background": {"type": "color", "color": {"red": 1, "hue": 0}})");
  // Object members are visited by name rather than as typed: with zeta before alpha in the text,
  // the refusal is about alpha. A null background reads as unset, while a null finish is refused
  // because it is not optional.
  expect_outcomes<Device>({
      {plain.c_str(), "ok"},
      {null_background.c_str(), "ok"},
      {three.c_str(), "invalid length 3, expected struct Color with 4 elements"},
      {bright.c_str(), "ok"},
      {channel.c_str(), "unknown field `hue`, expected one of `red`, `green`, `blue`, `alpha`"},
      {"{}", "missing field `finish`"},
      {R"({"finish": null})", "invalid type: null, expected a string"},
      {R"([null, "F", "portrait", "screenOnly", "simulated"])", "ok"},
      {R"([null, "F", "portrait", "screenOnly"])", "invalid length 4, expected struct Device with 6 elements"},
      {"[]", "invalid length 0, expected struct Device with 6 elements"},
      {R"([null, "F", "portrait", "screenOnly", "simulated", null, 1])",
       "invalid length 7, expected fewer elements in array"},
      {R"({"orientation": {"portrait": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"orientation": {"bogus": 1}})", "unknown variant `bogus`, expected `portrait` or `landscape`"},
      {R"({"orientation": ["portrait"]})", "invalid type: sequence, expected string or map"},
      {R"({"zeta": 1, "alpha": 2})",
       "unknown field `alpha`, expected one of `model`, `finish`, `orientation`, `show`, `statusBar`, `background`"},
      {R"({"model": null, "zeta": 1})",
       "unknown field `zeta`, expected one of `model`, `finish`, `orientation`, `show`, `statusBar`, `background`"},
  });
  // Decoded once more to look at the value itself, since "ok" would not show a channel cut down to
  // 1. The assertion ends the test before a failed result is dereferenced.
  const auto colour = params::decode_argument(json_of(bright), Device::spec().reader());
  ASSERT_TRUE(colour);
  EXPECT_EQ(std::get<ColorBackground>(*colour->background).color, (Color{2, 0, 0, 1}));
}

TEST(PrototypeArguments, ScreenshotFrameAndWidth) {
  // Neither member of a frame is required, so {} and [] are accepted, and so is a scene alone.
  expect_outcomes<std::optional<params::Frame>>({
      {"null", "ok"},
      {"{}", "ok"},
      {"[]", "ok"},
      {R"(["S"])", "ok"},
      {R"(["S", "N", "X"])", "invalid length 3, expected fewer elements in array"},
      {R"({"id": "x"})", "unknown field `id`, expected `scene` or `node`"},
      {"5", "invalid type: integer `5`, expected struct Frame"},
  });
  // 4294967295 is the largest 32-bit value, and one more is refused. 512.0 is refused for being
  // written as a floating point number, although it is whole.
  expect_outcomes<std::optional<std::uint32_t>>({
      {"4294967295", "ok"},
      {"null", "ok"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"-1", "invalid value: integer `-1`, expected u32"},
      {"512.0", "invalid type: floating point `512.0`, expected u32"},
  });
}

}  // namespace
}  // namespace florn::mcp::prototype
