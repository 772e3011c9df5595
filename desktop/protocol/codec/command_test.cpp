#include "protocol/codec/command.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/codec/request.hpp"
#include "protocol/testing/wire_line.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

const std::string kNode = "0190a000-0000-7000-8000-000000000002";

TEST(Command, LinesReadAndWriteBack) {
  const std::string lines[] = {
      "historyundo", "zoomfit", "component", "stylelibrary", "begingesture", "selectnone", "zoom100",
      wire_line({"prototypemode", "0", "17", "1"}),
      wire_line({"componentreset", "3", "0"}),
      wire_line({"componentresetall", "3"}),
      wire_line({"componentswap", "3", "2"}),
      wire_line({"tool", "frame"}),
      wire_line({"scene", "3"}),
      wire_line({"layer", "0"}),
      wire_line({"field", "w", "-16777215"}),
      wire_line({"field", "x", "0.5"}),
      wire_line({"property", "theme export", "0", "2"}),
      wire_line({"select", kNode, kNode}),
      wire_line({"selectadd", kNode}),
      wire_line({"threadpanel", "1"}),
      wire_line({"selectagentmodel", "9"}),
      wire_line({"agenteffort", "4"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    const auto command = Command::decode(text);
    ASSERT_TRUE(command);
    EXPECT_EQ(command->encode(), text);
    EXPECT_EQ(Request::decode(text), Request{*command});
  }
  // Rest-ignored verbs and the forms that read but write canonically.
  EXPECT_EQ(Command::decode(wire_line({"tool", "frame", "x"}))->encode(), wire_line({"tool", "frame"}));
  EXPECT_EQ(Command::decode(wire_line({"scene", "+3"}))->encode(), wire_line({"scene", "3"}));
  EXPECT_EQ(Command::decode(wire_line({"agenteffort", "+4"}))->encode(), wire_line({"agenteffort", "4"}));
  EXPECT_EQ(Command::decode(wire_line({"select", "{0190A000-0000-7000-8000-000000000002}"}))->encode(),
            wire_line({"select", kNode}));
}

TEST(Command, LinesThatFitNothing) {
  const std::string lines[] = {
      "zoomfit\x1f",
      "Zoomfit",
      "",
      wire_line({"tool", "Frame"}),
      wire_line({"componentresetall", "+3"}),
      wire_line({"componentresetall", "03"}),
      wire_line({"prototypemode", "0", "1", "2"}),
      wire_line({"field", "w", "16777216"}),
      wire_line({"field", "z", "1"}),
      wire_line({"field", "x", "nan"}),
      wire_line({"agenteffort", "5"}),
      wire_line({"select"}),
      wire_line({"select", kNode, "x"}),
      wire_line({"layer", "1", ""}),
      wire_line({"threadpanel", "yes"}),
  };
  for (const auto& text : lines) {
    SCOPED_TRACE(testing::PrintToString(text));
    EXPECT_FALSE(Command::decode(text));
  }
}

}  // namespace
}  // namespace florn::protocol
