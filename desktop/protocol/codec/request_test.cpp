/*
 * Exercises the request line codec in both directions with literal lines. Good lines must decode
 * and encode back to the same text, near misses must decode to nothing, and identities written in
 * looser forms must come back in one form. A last table decodes lines and checks which of them
 * count as mutations. The tests share only constants, so they can run in any order.
 */
#include "protocol/codec/request.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/testing/wire_line.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// Written in the lower-case hyphenated form that the encoder produces; the exact text comparisons
// below would fail with another spelling.
const std::string kScene = "0190a000-0000-7000-8000-000000000001";
const std::string kNode = "0190a000-0000-7000-8000-000000000002";
// Length and lower case both matter: a token of 64 characters whose last one is "A" is refused
// further down.
const std::string kToken(64, 'a');

// The result is compared with the input text, so a line added here must already be in the form the
// encoder writes. An empty last field counts: "comments" with "open" and an empty scene reads,
// while the same line without that field does not.
TEST(Request, LinesReadAndWriteBack) {
  const std::string lines[] = {
      "status",
      "nodes",
      wire_line({"nodes", kScene}),
      wire_line({"comments", "open", ""}),
      wire_line({"comments", "all", kScene}),
      wire_line({"commentresolve", kNode, "1"}),
      wire_line({"commentreply", kNode, R"(["hi x",["a","b"]])"}),
      wire_line({"commentreply", kNode, R"(["q\\\\\\"\\u001f",[]])"}),
      wire_line({"onboardingendpoint", "8080", kToken}),
      wire_line({"identitylocal", "1"}),
      wire_line({"agentpoll", "codex_1-A", "0"}),
      wire_line({"agentfinish", "42", "1"}),
      wire_line({"client", "name \\u with US"}),
      wire_line({"icons", "star", "0", "200"}),
      wire_line({"screenshotframe", kScene, "", "1024"}),
      wire_line({"screenshotframe", kScene, kNode, "16"}),
      wire_line({"instancenodes", kNode, kNode}),
      wire_line({"sceneinstances", kScene}),
      wire_line({"path", kNode}),
      wire_line({"interactions", kNode}),
      wire_line({"asset", "b3-" + std::string(64, 'f')}),
      "undo",
      "settings",
      wire_line({"tool", "frame"}),
      wire_line({"property", "theme list", ""}),
      wire_line({"property", "theme export", "0", "3"}),
      wire_line({"prototypestart", "scene", kScene}),
      wire_line({"prototypestart", "artboard", kScene, kNode}),
      wire_line({"prototypetrigger", kNode, "7", "after delay", "end", "point", "1.5", "-2"}),
      wire_line({"prototypetrigger", kNode, "7", "click", "begin", "node", kNode}),
      wire_line({"prototypeadvance", kNode, "7", "0"}),
      wire_line({"prototypeback", kNode, "7"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto request = Request::decode(text);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->encode(), text);
  }
  EXPECT_EQ(std::get<Request::Client>(Request::decode(wire_line({"client", "a\\ub"}))->value).name, "a\x1f" "b");
}

// The range cases sit one step outside: icon limits 0 and 201 against 1 to 200, frame widths 15
// and 1025 against 16 to 1024. Others differ from a good line by letter case, a missing or extra
// field, or a leading zero.
TEST(Request, LinesThatFitNothing) {
  const std::string lines[] = {
      "path",
      "Status",
      wire_line({"comments", "open"}),
      wire_line({"comments", "Open", ""}),
      wire_line({"commentresolve", kNode, "1", ""}),
      wire_line({"commentreply", kNode, R"(["a",["b"]] x)"}),
      wire_line({"commentreply", kNode, R"(["a","b"])"}),
      wire_line({"identitylocal", "2"}),
      wire_line({"identitylocal", "1", ""}),
      wire_line({"agentpoll", std::string(65, 'a'), "1"}),
      wire_line({"agentpoll", "a.b", "1"}),
      wire_line({"onboardingendpoint", "0", kToken}),
      wire_line({"onboardingendpoint", "80", std::string(63, 'a') + "A"}),
      wire_line({"client", std::string(257, 'x')}),
      wire_line({"icons", "", "0", "0"}),
      wire_line({"icons", "", "0", "201"}),
      wire_line({"screenshotframe", kScene, "", "15"}),
      wire_line({"screenshotframe", kScene, "", "1025"}),
      "instancenodes",
      "undo\x1f",
      "Undo",
      wire_line({"tool", "Frame"}),
      wire_line({"property", "theme list"}),
      wire_line({"property", "theme list", "x"}),
      wire_line({"property", "theme export", "07", "3"}),
      wire_line({"prototypestart", "scene", kScene, kNode}),
      wire_line({"prototypetrigger", kNode, "7", "Click", "begin", "node", kNode}),
      wire_line({"prototypetrigger", kNode, "7", "click", "begin", "point", "16777216", "0"}),
      wire_line({"prototypeback", kNode, "7", ""}),
      wire_line({"prototypeback", kNode, "-1"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(Request::decode(text));
  }
  // A client name of 256 multi-byte characters still reads.
  std::string name;
  // Each step adds one two-byte character, so the name is 512 bytes but 256 characters, which
  // shows that the limit counts characters.
  for (int i = 0; i < 256; ++i) name += "\xc3\xa9";
  EXPECT_TRUE(Request::decode(wire_line({"client", name})));
}

TEST(Request, IdentitiesInAnyFormWriteBackHyphenatedLowerCase) {
  const std::string upper = "{0190A000-0000-7000-8000-000000000002}";
  const auto request = Request::decode(wire_line({"path", upper}));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->encode(), wire_line({"path", kNode}));
  EXPECT_EQ(Request::decode(wire_line({"path", "urn:uuid:" + kNode}))->encode(), wire_line({"path", kNode}));
}

// The verb alone does not decide: "property" with "opacity" is a mutation, while "property" with
// "theme list" or "agent activity" is not.
TEST(Request, SortsObservationsFromMutations) {
  struct Case {
    std::string text;
    bool mutation;
  } cases[] = {
      {"status", false},
      {wire_line({"agentpoll", "codex", "0"}), false},
      {wire_line({"client", "x"}), false},
      {wire_line({"prototypestart", "scene", kScene}), true},
      {wire_line({"prototypeback", kNode, "1"}), false},
      {wire_line({"prototypestop", kNode, "1"}), false},
      {wire_line({"property", "theme list", ""}), false},
      {"settings", false},
      {"closesettings", false},
      {"onboarding", false},
      {wire_line({"settheme", "dark"}), false},
      {wire_line({"property", "agent activity", "1", "Busy"}), false},
      {wire_line({"property", "theme export", "0", "1"}), false},
      {wire_line({"property", "opacity", "1"}), true},
      {"zoomfit", true},
      {wire_line({"tool", "pen"}), true},
      {"undo", true},
      {wire_line({"commentresolve", kNode, "0"}), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    // value() throws when a line does not read, so a bad table entry fails the test instead of
    // reading an empty optional.
    EXPECT_EQ(Request::decode(c.text).value().is_mutation(), c.mutation);
  }
}

}  // namespace
}  // namespace florn::protocol
