// The prototype settings tools' decoders and the payloads and request lines
// they send.

#include "mcp/prototype/settings_records.hpp"

#include <gtest/gtest.h>

#include "mcp/lib/tool_table.hpp"
#include "mcp/testing/json_text.hpp"

namespace florn::mcp::prototype {
namespace FLORN_UNIT {

using testing::json_of;

// Written in the hyphenated 36 character form of an id. The cases splice it into both the
// arguments and the expected line, so the two cannot drift apart.
constexpr std::string_view kNode = "0190a0b0-0000-7000-8000-000000000001";

// Turns the unit separator byte 0x1f, which stands between the request word and its JSON, into a
// visible bar so that the expected lines can be plain raw strings. The parameter is a copy, so the
// caller's line stays as it was.
std::string shown(std::string line) {
  for (char& c : line) {
    if (c == '\x1f') c = '|';
  }
  return line;
}

// The request line a call's arguments become, or the refusal.
std::string line_of(std::string_view tool, std::string_view arguments, std::string_view type) {
  // The lookup result is dereferenced at once, so the name has to be one the tool table holds.
  auto payload = find_tool(tool)->decode(json_of(arguments));
  // There are two stages that can refuse: decoding the arguments gives an error object with a
  // message, while settings_line gives its error as a text already. Both come back as plain text,
  // so a case can expect either.
  if (!payload) return payload.error().message();
  auto line = settings_line(std::move(*payload), type);
  return line ? shown(*line) : line.error();
}

// Each case runs a tool's arguments through decoding and line building. Expected members stand in
// byte order of their names, with the type word among them, whatever order the arguments used.
// Numbers show their single precision: an offset of 12 reads 12.0, and 0.1 reads
// 0.10000000149011612.
TEST(PrototypeSettings, LinesOfTheThreeTools) {
  const std::string node(kNode);
  // The last member holds the whole request line for an accepted call and the refusal text for a
  // refused one.
  struct Case {
    std::string tool;
    std::string arguments;
    std::string_view type;
    std::string line;
  };
  const Case cases[] = {
      {"set_scroll_position", R"({"node": ")" + node + R"(", "position": {"type": "fixed"}})", kScrollPosition,
       R"(prototypesettings|{"node":")" + node + R"(","position":{"type":"fixed"},"type":"scrollPosition"})"},
      {"set_scroll_position",
       R"({"node": ")" + node + R"(", "position": {"type": "sticky", "edge": "top", "offset": 12, "until": "frameEnds"}})",
       kScrollPosition,
       R"(prototypesettings|{"node":")" + node +
           R"(","position":{"edge":"top","offset":12.0,"type":"sticky","until":"frameEnds"},"type":"scrollPosition"})"},
      {"set_scroll_position",
       R"({"node": ")" + node + R"(", "position": {"type": "sticky", "edge": "left", "offset": 0.1, "until": "parentEnds"}})",
       kScrollPosition,
       R"(prototypesettings|{"node":")" + node +
           R"(","position":{"edge":"left","offset":0.10000000149011612,"type":"sticky","until":"parentEnds"},)"
           R"("type":"scrollPosition"})"},
      {"set_scroll_position", R"({"node": ")" + node + R"(", "position": {"type": "sticky", "edge": "top", "offset": 4}})",
       kScrollPosition, "missing field `until`"},
      {"set_frame_scroll_behaviour",
       R"({"node": ")" + node + R"(", "behaviour": {"snap": "page", "scrollbars": "never", "bounce": true,
           "start": {"type": "layer", "node": ")" + node + R"("}}})",
       kFrameScrollBehaviour,
       R"(prototypesettings|{"behaviour":{"bounce":true,"scrollbars":"never","snap":"page","start":{"node":")" + node +
           R"(","type":"layer"}},"node":")" + node + R"(","type":"frameScrollBehaviour"})"},
      {"set_frame_scroll_behaviour",
       R"({"node": "n", "behaviour": {"snap": "off", "scrollbars": "always", "bounce": false, "start": {"type": "top"}},
           "extra": 1})",
       kFrameScrollBehaviour, "unknown field `extra`, expected `node` or `behaviour`"},
      {"set_prototype_device",
       R"({"device": {"model": null, "finish": "black", "orientation": "portrait", "show": "deviceFrame",
           "statusBar": "simulated"}})",
       kPrototypeDevice,
       R"(prototypesettings|{"device":{"background":null,"finish":"black","model":null,"orientation":"portrait",)"
       R"("show":"deviceFrame","statusBar":"simulated"},"type":"prototypeDevice"})"},
      {"set_prototype_device",
       R"({"device": {"model": "iphone-16", "finish": "silver", "orientation": "landscape", "show": "screenOnly",
           "statusBar": "hidden", "background": {"type": "color", "color": {"red": 1, "green": 0.5, "blue": 0, "alpha": 1}}}})",
       kPrototypeDevice,
       R"(prototypesettings|{"device":{"background":{"color":{"alpha":1.0,"blue":0.0,"green":0.5,"red":1.0},)"
       R"("type":"color"},"finish":"silver","model":"iphone-16","orientation":"landscape","show":"screenOnly",)"
       R"("statusBar":"hidden"},"type":"prototypeDevice"})"},
      // A node that is no handle does not decode in the editor either: the
      // line is refused before it is sent.
      {"set_scroll_position", R"({"node": "a\\b", "position": {"type": "fixed"}})", kScrollPosition,
       "prototype settings contain invalid fields"},
  };
  for (const Case& c : cases) {
    // All cases share one expectation, so the trace tells which call failed.
    SCOPED_TRACE(c.tool + " " + c.arguments);
    // EXPECT lets the remaining cases run after a mismatch.
    EXPECT_EQ(line_of(c.tool, c.arguments, c.type), c.line);
  }
}

// Calls settings_line directly, without the tool's decode step that line_of runs first, so the
// refusal has to come from settings_line itself.
TEST(PrototypeSettings, ALineTheDecoderRefusesIsNotSent) {
  // A payload of the wrong shape for its type word does not decode.
  auto line = settings_line(json_of(R"({"node": 5})"), kScrollPosition);
  // ASSERT ends the test if a line came back, since there is then no error to read below.
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error(), "prototype settings contain invalid fields");
}

}  // namespace FLORN_UNIT
}  // namespace florn::mcp::prototype
