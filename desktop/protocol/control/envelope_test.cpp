/*
 * Checks the control envelopes in both directions: which auth lines pass, which request lines
 * decode, and how result lines are told apart. Lines are built field by field with `wire_line`,
 * and most refused ones differ from a good line in a single place, so a failure points at one
 * rule. The cases also pin down that requests are read more loosely than results.
 */
#include "protocol/control/envelope.hpp"

#include <string>

#include <gtest/gtest.h>

#include "protocol/testing/wire_line.hpp"

namespace florn::protocol {
namespace FLORN_UNIT {

// 64 lower-case hex digits, the one length and case that the auth check lets through.
const std::string kToken = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// Ends in a letter, so its upper-case spelling is a different text for the same id. The document
// id differs in the last digit, so swapped fields would show.
const std::string kSession = "0190a000-0000-7000-8000-00000000000a";
const std::string kDocument = "0190a000-0000-7000-8000-00000000000b";
const std::string kNode = "0190a000-0000-7000-8000-000000000002";

TEST(Authenticates, OnlyTheExactLineWithTheRightTokenPasses) {
  EXPECT_TRUE(control::authenticates(wire_line({"auth", "1", kToken}), kToken));
  std::string upper = kToken;
  // Index 10 holds "a", so this changes the case of one digit and not its value.
  upper[10] = 'A';
  std::string wrong_last = kToken;
  // The token ends in "f", so this one is well formed and differs only at its very end; the
  // comparison itself has to refuse it.
  wrong_last.back() = '0';
  // The first entry has an empty fourth field and the second an "omnibar" field that the caller
  // should have removed; both fail because fields are left over.
  const std::string refused[] = {
      wire_line({"auth", "1", kToken, ""}),
      wire_line({"auth", "1", kToken, "omnibar"}),
      wire_line({"Auth", "1", kToken}),
      wire_line({"auth", "2", kToken}),
      wire_line({"auth", "1", kToken.substr(1)}),
      wire_line({"auth", "1", kToken + "0"}),
      wire_line({"auth", "1", upper}),
      wire_line({"auth", "1", wrong_last}),
      "",
  };
  for (const auto& line : refused) {
    // Prints the line on failure, with its separators made visible.
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_FALSE(control::authenticates(line, kToken));
  }
  // A well-formed line never passes against an expected token of the wrong
  // length.
  EXPECT_FALSE(control::authenticates(wire_line({"auth", "1", kToken}), kToken.substr(0, 63)));
}

TEST(RequestEnvelope, ObservationsAndMutationsKeepToTheirEnvelopes) {
  EXPECT_EQ(control::decode_request_envelope(wire_line({"observe", "status"}))->version, std::nullopt);
  // The head and the kind of request must agree: "undo" is a mutation and "status" is not, so each
  // is refused under the other's head.
  EXPECT_FALSE(control::decode_request_envelope(wire_line({"observe", "undo"})));
  EXPECT_FALSE(control::decode_request_envelope(wire_line({"mutate", kSession, kDocument, "3", "status"})));
  EXPECT_FALSE(control::decode_request_envelope("observe"));
  EXPECT_FALSE(control::decode_request_envelope("observestatus"));
  // Three separators where four are needed: the request itself is missing.
  EXPECT_FALSE(control::decode_request_envelope(wire_line({"mutate", kSession, kDocument, "3"})));
  // Everything but the revision is good here, so the minus sign alone causes the refusal.
  EXPECT_FALSE(control::decode_request_envelope(wire_line({"mutate", kSession, kDocument, "-3", "undo"})));

  // Braces and upper case are another spelling of `kSession`; it must come out in the plain form,
  // and "+007" as 7.
  const std::string braced_upper = "{0190A000-0000-7000-8000-00000000000A}";
  const auto mutation = control::decode_request_envelope(wire_line({"mutate", braced_upper, kDocument, "+007", "undo"}));
  ASSERT_TRUE(mutation);
  ASSERT_TRUE(mutation->version);
  EXPECT_EQ(mutation->version->session.to_string(), kSession);
  EXPECT_EQ(mutation->version->revision, 7u);
  // The same pieces are not canonical enough for a result line.
  EXPECT_EQ(decode_control_result(wire_line({"result", braced_upper, kDocument, "+007", "ok"})),
            ControlResult{ControlResult::Invalid{}});
}

TEST(RequestEnvelope, WritingNeedsAVersionOnlyForMutations) {
  const Request undo = Request::decode("undo").value();
  const Request status = Request::decode("status").value();
  const auto version = ProjectVersion{base::Uuid::parse(kSession).value(), domain::DocumentId::from_str(kDocument).value(), 12};
  EXPECT_EQ(encode_control_request(undo, std::nullopt), std::nullopt);
  EXPECT_EQ(encode_control_request(undo, version), wire_line({"mutate", kSession, kDocument, "12", "undo"}));
  // The version is passed in but must not appear in the line.
  EXPECT_EQ(encode_control_request(status, version), wire_line({"observe", "status"}));
  // Writing and reading back must return the same request and version, which ties the two
  // directions together.
  EXPECT_EQ(control::decode_request_envelope(*encode_control_request(undo, version)),
            (RequestEnvelope{undo, version}));
}

TEST(ControlResult, VersionedPlainAndInvalidLines) {
  const auto version = ProjectVersion{base::Uuid::parse(kSession).value(), domain::DocumentId::from_str(kDocument).value(), 12};
  const std::string result = encode_control_result(version, Reply{Reply::Ok{}});
  EXPECT_EQ(result, wire_line({"result", kSession, kDocument, "12", "ok"}));
  EXPECT_EQ(decode_control_result(result), (ControlResult{ControlResult::Versioned{version, Reply{Reply::Ok{}}}}));
  // A refusal is the one reply that needs no version.
  EXPECT_EQ(decode_control_result(wire_line({"no", "text"})), (ControlResult{ControlResult::Plain{Reply::refused("text")}}));
  // "ok" lacks a version and "no" lacks its text. "012" parses as 12 but is not how 12 is printed,
  // and the document id without hyphens does not match the printed form either.
  const std::string invalid[] = {
      "ok",
      "no",
      wire_line({"result", kSession, kDocument, "12"}),
      wire_line({"result", kSession, kDocument, "012", "ok"}),
      wire_line({"result", kSession, kDocument, "12", "nonsense"}),
      wire_line({"result", kSession, "0190a0000000700080000000000000b0", "12", "ok"}),
      // A result line is never read as a plain refusal.
      wire_line({"result", "x", kDocument, "12", "no", "text"}),
  };
  for (const auto& line : invalid) {
    SCOPED_TRACE(testing::PrintToString(line));
    EXPECT_EQ(decode_control_result(line), ControlResult{ControlResult::Invalid{}});
  }
}

}  // namespace
}  // namespace florn::protocol
