/*
 * Checks the debug description of a plain and of a masked session against exact strings.
 */
#include "ui/widgets/text_session_description.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::ui {
namespace FLORN_UNIT {

std::string described(const TextSession& session) {
  base::Description out;
  describe(out, session);
  return out.take();
}

TEST(TextSessionDescription, ShowsTheTextUnlessMasked) {
  TextSession session;
  session.begin("ab\"c");
  EXPECT_EQ(described(session), R"(TextSession { text: "ab\"c", caret: 4, anchor: 0, masked: false, .. })");
  TextSession secret;
  secret.set_masked(true);
  secret.begin("sk-\u00e9secret-key");
  const std::string text = described(secret);
  // The length counts characters and the caret counts bytes: the accented letter is one character
  // in two bytes, hence 14 and 15.
  EXPECT_EQ(text, "TextSession { length: 14, caret: 15, anchor: 0, masked: true, .. }");
  EXPECT_EQ(text.find("secret"), std::string::npos);
}

}  // namespace FLORN_UNIT
}  // namespace florn::ui
