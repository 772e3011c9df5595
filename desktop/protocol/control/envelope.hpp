#pragma once
// Control envelopes: the auth line, the "observe" and "mutate" envelopes
// around a request and the "result" envelope around a versioned reply. All
// pure; none produces a message (callers choose their refusal text).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::protocol {

// The version stamp of the open project.
struct ProjectVersion {
  base::Uuid session;
  domain::DocumentId document;
  std::uint64_t revision = 0;
  bool operator==(const ProjectVersion&) const = default;
};

// One decoded request line; the version is present exactly for mutations.
struct RequestEnvelope {
  Request request;
  std::optional<ProjectVersion> version;
  bool operator==(const RequestEnvelope&) const = default;
};

struct ControlResult {
  // An unversioned refusal.
  struct Plain {
    Reply reply;
    bool operator==(const Plain&) const = default;
  };
  struct Versioned {
    ProjectVersion version;
    Reply reply;
    bool operator==(const Versioned&) const = default;
  };
  struct Invalid {
    bool operator==(const Invalid&) const = default;
  };
  std::variant<Plain, Versioned, Invalid> value;
  bool operator==(const ControlResult&) const = default;
};

namespace control {

// The auth line (any "omnibar" field already removed) against the expected
// token: exactly "auth", "1" and 64 lower-case hex digits, compared without
// an early exit so the time taken says nothing about where they differ.
bool authenticates(std::string_view line, std::string_view expected_token);

// A request line after line unescaping; nothing means "invalid request
// envelope". Mutations accept any UUID text form and a revision with "+"
// and leading zeros.
std::optional<RequestEnvelope> decode_request_envelope(std::string_view line);

}  // namespace control

// "observe" and the request, or "mutate", the version and the request;
// nothing for a mutation without a version.
std::optional<std::string> encode_control_request(const Request& request, const std::optional<ProjectVersion>& version);
// "result", the version and the reply text (not yet line-escaped).
std::string encode_control_result(const ProjectVersion& version, const Reply& reply);
// A reply line after line unescaping. Result lines must carry their version
// in canonical form; plain lines are accepted only as refusals.
ControlResult decode_control_result(std::string_view line);

}  // namespace florn::protocol
