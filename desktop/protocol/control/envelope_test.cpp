#include "protocol/control/envelope.hpp"

#include <string>

#include <gtest/gtest.h>

namespace florn::protocol {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kSession = "0190a000-0000-7000-8000-00000000000a";
const std::string kDocument = "0190a000-0000-7000-8000-00000000000b";
const std::string kNode = "0190a000-0000-7000-8000-000000000002";

std::string join(std::initializer_list<std::string> fields) {
  std::string out;
  for (const auto& field : fields) {
    if (&field != fields.begin()) out += '\x1f';
    out += field;
  }
  return out;
}

TEST(Authenticates, OnlyTheExactLineWithTheRightTokenPasses) {
  EXPECT_TRUE(control::authenticates(join({"auth", "1", kToken}), kToken));
  std::string upper = kToken;
  upper[10] = 'A';
  std::string wrong_last = kToken;
  wrong_last.back() = '0';
  const std::string refused[] = {
      join({"auth", "1", kToken, ""}),
      join({"auth", "1", kToken, "omnibar"}),
      join({"Auth", "1", kToken}),
      join({"auth", "2", kToken}),
      join({"auth", "1", kToken.substr(1)}),
      join({"auth", "1", kToken + "0"}),
      join({"auth", "1", upper}),
      join({"auth", "1", wrong_last}),
      "",
  };
  for (const auto& line : refused) {
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_FALSE(control::authenticates(line, kToken));
  }
  // A well-formed line never passes against an expected token of the wrong
  // length.
  EXPECT_FALSE(control::authenticates(join({"auth", "1", kToken}), kToken.substr(0, 63)));
}

TEST(RequestEnvelope, ObservationsAndMutationsKeepToTheirEnvelopes) {
  EXPECT_EQ(control::decode_request_envelope(join({"observe", "status"}))->version, std::nullopt);
  EXPECT_FALSE(control::decode_request_envelope(join({"observe", "undo"})));
  EXPECT_FALSE(control::decode_request_envelope(join({"mutate", kSession, kDocument, "3", "status"})));
  EXPECT_FALSE(control::decode_request_envelope("observe"));
  EXPECT_FALSE(control::decode_request_envelope("observestatus"));
  EXPECT_FALSE(control::decode_request_envelope(join({"mutate", kSession, kDocument, "3"})));
  EXPECT_FALSE(control::decode_request_envelope(join({"mutate", kSession, kDocument, "-3", "undo"})));

  const std::string braced_upper = "{0190A000-0000-7000-8000-00000000000A}";
  const auto mutation = control::decode_request_envelope(join({"mutate", braced_upper, kDocument, "+007", "undo"}));
  ASSERT_TRUE(mutation);
  ASSERT_TRUE(mutation->version);
  EXPECT_EQ(mutation->version->session.to_string(), kSession);
  EXPECT_EQ(mutation->version->revision, 7u);
  // The same pieces are not canonical enough for a result line.
  EXPECT_EQ(decode_control_result(join({"result", braced_upper, kDocument, "+007", "ok"})),
            ControlResult{ControlResult::Invalid{}});
}

TEST(RequestEnvelope, WritingNeedsAVersionOnlyForMutations) {
  const Request undo = Request::decode("undo").value();
  const Request status = Request::decode("status").value();
  const auto version = ProjectVersion{base::Uuid::parse(kSession).value(), domain::DocumentId::from_str(kDocument).value(), 12};
  EXPECT_EQ(encode_control_request(undo, std::nullopt), std::nullopt);
  EXPECT_EQ(encode_control_request(undo, version), join({"mutate", kSession, kDocument, "12", "undo"}));
  EXPECT_EQ(encode_control_request(status, version), join({"observe", "status"}));
  EXPECT_EQ(control::decode_request_envelope(*encode_control_request(undo, version)),
            (RequestEnvelope{undo, version}));
}

TEST(ControlResult, VersionedPlainAndInvalidLines) {
  const auto version = ProjectVersion{base::Uuid::parse(kSession).value(), domain::DocumentId::from_str(kDocument).value(), 12};
  const std::string result = encode_control_result(version, Reply{Reply::Ok{}});
  EXPECT_EQ(result, join({"result", kSession, kDocument, "12", "ok"}));
  EXPECT_EQ(decode_control_result(result), (ControlResult{ControlResult::Versioned{version, Reply{Reply::Ok{}}}}));
  EXPECT_EQ(decode_control_result(join({"no", "text"})), (ControlResult{ControlResult::Plain{Reply::refused("text")}}));
  const std::string invalid[] = {
      "ok",
      "no",
      join({"result", kSession, kDocument, "12"}),
      join({"result", kSession, kDocument, "012", "ok"}),
      join({"result", kSession, kDocument, "12", "nonsense"}),
      join({"result", kSession, "0190a0000000700080000000000000b0", "12", "ok"}),
      // A result line is never read as a plain refusal.
      join({"result", "x", kDocument, "12", "no", "text"}),
  };
  for (const auto& line : invalid) {
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_EQ(decode_control_result(line), ControlResult{ControlResult::Invalid{}});
  }
}

}  // namespace
}  // namespace florn::protocol
