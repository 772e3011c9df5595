#include "protocol/codec/request.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace {

const std::string kScene = "0190a000-0000-7000-8000-000000000001";
const std::string kNode = "0190a000-0000-7000-8000-000000000002";
const std::string kToken(64, 'a');

std::string line(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& field : fields) {
    if (!out.empty() || &field != fields.begin()) out += '\x1f';
    out += field;
  }
  return out;
}

TEST(Request, LinesReadAndWriteBack) {
  const std::string lines[] = {
      "status",
      "nodes",
      line({"nodes", kScene}),
      line({"comments", "open", ""}),
      line({"comments", "all", kScene}),
      line({"commentresolve", kNode, "1"}),
      line({"commentreply", kNode, R"(["hi x",["a","b"]])"}),
      line({"commentreply", kNode, R"(["q\\\\\\"\\u001f",[]])"}),
      line({"onboardingendpoint", "8080", kToken}),
      line({"identitylocal", "1"}),
      line({"agentpoll", "codex_1-A", "0"}),
      line({"agentfinish", "42", "1"}),
      line({"client", "name \\u with US"}),
      line({"icons", "star", "0", "200"}),
      line({"screenshotframe", kScene, "", "1024"}),
      line({"screenshotframe", kScene, kNode, "16"}),
      line({"instancenodes", kNode, kNode}),
      line({"sceneinstances", kScene}),
      line({"path", kNode}),
      line({"interactions", kNode}),
      line({"asset", "b3-" + std::string(64, 'f')}),
      "undo",
      "settings",
      line({"tool", "frame"}),
      line({"property", "theme list", ""}),
      line({"property", "theme export", "0", "3"}),
      line({"prototypestart", "scene", kScene}),
      line({"prototypestart", "artboard", kScene, kNode}),
      line({"prototypetrigger", kNode, "7", "after delay", "end", "point", "1.5", "-2"}),
      line({"prototypetrigger", kNode, "7", "click", "begin", "node", kNode}),
      line({"prototypeadvance", kNode, "7", "0"}),
      line({"prototypeback", kNode, "7"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto request = Request::decode(text);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->encode(), text);
  }
  EXPECT_EQ(std::get<Request::Client>(Request::decode(line({"client", "a\\ub"}))->value).name, "a\x1f" "b");
}

TEST(Request, LinesThatFitNothing) {
  const std::string lines[] = {
      "path",
      "Status",
      line({"comments", "open"}),
      line({"comments", "Open", ""}),
      line({"commentresolve", kNode, "1", ""}),
      line({"commentreply", kNode, R"(["a",["b"]] x)"}),
      line({"commentreply", kNode, R"(["a","b"])"}),
      line({"identitylocal", "2"}),
      line({"identitylocal", "1", ""}),
      line({"agentpoll", std::string(65, 'a'), "1"}),
      line({"agentpoll", "a.b", "1"}),
      line({"onboardingendpoint", "0", kToken}),
      line({"onboardingendpoint", "80", std::string(63, 'a') + "A"}),
      line({"client", std::string(257, 'x')}),
      line({"icons", "", "0", "0"}),
      line({"icons", "", "0", "201"}),
      line({"screenshotframe", kScene, "", "15"}),
      line({"screenshotframe", kScene, "", "1025"}),
      "instancenodes",
      "undo\x1f",
      "Undo",
      line({"tool", "Frame"}),
      line({"property", "theme list"}),
      line({"property", "theme list", "x"}),
      line({"property", "theme export", "07", "3"}),
      line({"prototypestart", "scene", kScene, kNode}),
      line({"prototypetrigger", kNode, "7", "Click", "begin", "node", kNode}),
      line({"prototypetrigger", kNode, "7", "click", "begin", "point", "16777216", "0"}),
      line({"prototypeback", kNode, "7", ""}),
      line({"prototypeback", kNode, "-1"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(Request::decode(text));
  }
  // A client name of 256 multi-byte characters still reads.
  std::string name;
  for (int i = 0; i < 256; ++i) name += "\xc3\xa9";
  EXPECT_TRUE(Request::decode(line({"client", name})));
}

TEST(Request, IdentitiesInAnyFormWriteBackHyphenatedLowerCase) {
  const std::string upper = "{0190A000-0000-7000-8000-000000000002}";
  const auto request = Request::decode(line({"path", upper}));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->encode(), line({"path", kNode}));
  EXPECT_EQ(Request::decode(line({"path", "urn:uuid:" + kNode}))->encode(), line({"path", kNode}));
}

TEST(Request, SortsObservationsFromMutations) {
  struct Case {
    std::string text;
    bool mutation;
  } cases[] = {
      {"status", false},
      {line({"agentpoll", "codex", "0"}), false},
      {line({"client", "x"}), false},
      {line({"prototypestart", "scene", kScene}), true},
      {line({"prototypeback", kNode, "1"}), false},
      {line({"prototypestop", kNode, "1"}), false},
      {line({"property", "theme list", ""}), false},
      {"settings", false},
      {"closesettings", false},
      {"onboarding", false},
      {"zoomfit", true},
      {line({"tool", "pen"}), true},
      {"undo", true},
      {line({"commentresolve", kNode, "0"}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(Request::decode(c.text).value().is_mutation(), c.mutation);
  }
}

}  // namespace
}  // namespace florn::protocol
