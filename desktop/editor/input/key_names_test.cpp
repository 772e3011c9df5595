// A client's key names on the command runner without a window: only
// lower-case names and single characters are keys, and a key it knows takes
// `KeyboardFocus` whatever the key handling answers.

#include <string>

#include <gtest/gtest.h>

#include "editor/input/testing/command_rig.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

TEST(KeyNames, OnlyLowerCaseNamesAndSingleCharactersAreKeys) {
  CommandRig rig;
  const auto refusal = [&](const std::string& name) {
    const protocol::Reply reply = rig.runner.press_key_by_name(name, true, 0);
    const auto* refused = std::get_if<protocol::Reply::Refused>(&reply.value);
    return refused != nullptr ? refused->message : std::string();
  };
  // A key it knows takes `KeyboardFocus`, whatever the key handling answers.
  for (const std::string name : {"escape", "arrowleft", "space", "x", "é", "😀"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(refusal(name).starts_with("no such key")) << refusal(name);
  }
  for (const std::string name : {"Enter", "ab", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(refusal(name), "no such key: " + name);
  }
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
