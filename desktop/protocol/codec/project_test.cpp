#include "protocol/codec/project.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/codec/request.hpp"

namespace florn::protocol {
namespace {

const std::string kRecovery = "0190a000-0000-7000-8000-00000000000a";

std::string line(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& field : fields) {
    if (&field != fields.begin()) out += '\x1f';
    out += field;
  }
  return out;
}

TEST(Project, LinesReadAndWriteBack) {
  const std::string lines[] = {
      line({"save", "1", "7", "designs/a.florn"}),
      line({"open", "0", "4294967295", "a\\ub"}),
      line({"new", "0", ""}),
      line({"new", "1", "a", "b"}),
      line({"adoptrecovery", "1", "0", kRecovery}),
      line({"discardrecovery", kRecovery}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto project = Project::decode(text);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->encode(), text);
    // Requests ask the project codec after the edit codec.
    EXPECT_EQ(Request::decode(text), Request{*project});
  }
  EXPECT_EQ(std::get<Project::New>(Project::decode(line({"new", "1", "a", "b"}))->value).name, "a\x1f" "b");
  EXPECT_EQ(std::get<Project::Open>(Project::decode(line({"open", "0", "+7", "a\\ub"}))->value).path, "a\x1f" "b");
  EXPECT_EQ(Project::decode(line({"adoptrecovery", "1", "0", "{0190A000-0000-7000-8000-00000000000A}"}))->encode(),
            line({"adoptrecovery", "1", "0", kRecovery}));
  EXPECT_TRUE(Request::decode(line({"save", "1", "7", "a"}))->is_mutation());
}

TEST(Project, LinesThatFitNothing) {
  const std::string lines[] = {
      line({"new", "0"}),
      line({"new", "2", "x"}),
      line({"save", "1", "0", "a"}),
      line({"save", "1", "7", ""}),
      line({"save", "1", "-1", "a"}),
      line({"open", "0", "7", "a", ""}),
      line({"adoptrecovery", "1", kRecovery}),
      line({"discardrecovery", kRecovery, ""}),
      line({"discardrecovery", "x"}),
      line({"Save", "1", "7", "a"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(Project::decode(text));
    EXPECT_FALSE(Request::decode(text));
  }
}

}  // namespace
}  // namespace florn::protocol
