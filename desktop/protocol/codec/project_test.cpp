/*
 * Checks the project line codec in both directions, alone and through Request::decode. One table
 * holds lines that must come back unchanged, the other holds lines that must be refused, and a few
 * single cases cover input that is accepted but written differently, or whose decoded value
 * matters.
 */
#include "protocol/codec/project.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/testing/wire_line.hpp"

#include "protocol/codec/request.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

const std::string kRecovery = "0190a000-0000-7000-8000-00000000000a";

TEST(Project, LinesReadAndWriteBack) {
  // These lines are already in the form encode writes, since the loop compares the text exactly.
  const std::string lines[] = {
      wire_line({"save", "1", "7", "designs/a.florn"}),
      wire_line({"open", "0", "4294967295", "a\\ub"}),
      wire_line({"new", "0", ""}),
      wire_line({"new", "1", "a", "b"}),
      wire_line({"adoptrecovery", "1", "0", kRecovery}),
      wire_line({"discardrecovery", kRecovery}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto project = Project::decode(text);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->encode(), text);
    // Requests ask the project codec after the edit codec.
    EXPECT_EQ(Request::decode(text), Request{*project});
  }
  EXPECT_EQ(std::get<Project::New>(Project::decode(wire_line({"new", "1", "a", "b"}))->value).name, "a\x1f" "b");
  EXPECT_EQ(std::get<Project::Open>(Project::decode(wire_line({"open", "0", "+7", "a\\ub"}))->value).path, "a\x1f" "b");
  // An id in braces and capitals is read, then written in the plain lower-case form of kRecovery.
  EXPECT_EQ(Project::decode(wire_line({"adoptrecovery", "1", "0", "{0190A000-0000-7000-8000-00000000000A}"}))->encode(),
            wire_line({"adoptrecovery", "1", "0", kRecovery}));
  EXPECT_TRUE(Request::decode(wire_line({"save", "1", "7", "a"}))->is_mutation());
}

TEST(Project, LinesThatFitNothing) {
  // A trailing empty field counts as one field too many, and the verb is matched with its case.
  const std::string lines[] = {
      wire_line({"new", "0"}),
      wire_line({"new", "2", "x"}),
      wire_line({"save", "1", "0", "a"}),
      wire_line({"save", "1", "7", ""}),
      wire_line({"save", "1", "-1", "a"}),
      wire_line({"open", "0", "7", "a", ""}),
      wire_line({"adoptrecovery", "1", kRecovery}),
      wire_line({"discardrecovery", kRecovery, ""}),
      wire_line({"discardrecovery", "x"}),
      wire_line({"Save", "1", "7", "a"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(Project::decode(text));
    EXPECT_FALSE(Request::decode(text));
  }
}

}  // namespace
}  // namespace florn::protocol
