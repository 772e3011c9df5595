/*
 * Checks the encoder and the strict decoder against fixed pairs in both directions, then checks
 * that near misses decode to none.
 */
#include "base/text/base64.hpp"

#include <gtest/gtest.h>

namespace florn::base {
namespace FLORN_UNIT {

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesAndDecodesTheReferenceVectors) {
  // The last two pairs reach "/" and "+" and use bytes above 127.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}, {"\xfb\xff", "+/8="}};
  for (const auto& [plain, coded] : cases) {
    SCOPED_TRACE(coded);
    EXPECT_EQ(base64_encode(bytes(plain)), coded);
    EXPECT_EQ(base64_decode_strict(coded), bytes(plain));
  }
}

TEST(Base64, RefusesWhatIsNotCanonical) {
  // "Zh==" fails only on its leftover bits: "h" is 33, whose low four bits are 0001.
  for (const char* text : {"Zg", "Zg=", "Zh==", "Zm9=", "Zm8==", "Z===", "====", "Zm9v\n", "Zm 9v", "Zm-v", "Zm_v",
                           "Zg==Zg==", "=Zm9"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(base64_decode_strict(text), std::nullopt);
  }
}

}  // namespace FLORN_UNIT
}  // namespace florn::base
