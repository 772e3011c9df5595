/*
 * Turns control lines into typed values and back, with their fields joined by the separator US.
 * Each decoder checks the shape of the line first and then hands the inner text to the request or
 * reply codec, so a line is taken whole or not at all. Requests and results that carry a version
 * share one helper that cuts them. Nothing is kept between calls.
 */
#include "protocol/control/envelope.hpp"

#include <utility>

#include "base/system/constant_time.hpp"
#include "base/text/format.hpp"
#include "protocol/wire/fields.hpp"
#include "protocol/wire/numbers.hpp"
#include "protocol/wire/separators.hpp"

namespace florn::protocol {
namespace {

// Upper-case digits fail, so a token has just one accepted spelling.
bool is_token_text(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The version fields of a "mutate" or "result" line, cut at US into at most
// five pieces; the fifth is the rest of the line.
struct VersionedLine {
  std::string_view head, session, document, revision, rest;
};

// Needs four separators and gives nothing with fewer. The rest is not cut further, so separators
// inside the request or reply survive: "mutate", s, d, "3", "undo" joined by US leaves "undo" as
// the rest.
std::optional<VersionedLine> cut_versioned(std::string_view line) {
  std::string_view pieces[4];
  for (auto& piece : pieces) {
    const std::size_t cut = line.find(US);
    if (cut == std::string_view::npos) return std::nullopt;
    piece = line.substr(0, cut);
    line.remove_prefix(cut + 1);
  }
  return VersionedLine{pieces[0], pieces[1], pieces[2], pieces[3], line};
}

}  // namespace

namespace control {

bool authenticates(std::string_view line, std::string_view expected_token) {
  FieldIter fields = split_fields(line, US);
  const std::string_view head = *fields.next();
  const auto version = fields.next();
  const auto token = fields.next();
  // A missing field is an empty optional, which never equals "1", and `token` is tested before it
  // is read. The final `done` turns away a fourth field, even an empty one.
  const bool well_formed = head == "auth" && version == "1" && token && is_token_text(*token) && fields.done();
  // The comparison's time does not depend on where the token differs.
  return well_formed && base::constant_time_equal(*token, expected_token);
}

std::optional<RequestEnvelope> decode_request_envelope(std::string_view line) {
  // The size test must come first, as it guards index 7. "observestatus" has an "s" there, falls
  // through and finds no separator to cut.
  if (line.size() >= 8 && line.starts_with("observe") && line[7] == US) {
    auto request = Request::decode(line.substr(8));
    // A mutation under "observe" would carry no version, so it is refused here instead of being
    // passed on without one.
    if (!request || request->is_mutation()) return std::nullopt;
    return RequestEnvelope{std::move(*request), std::nullopt};
  }
  const auto pieces = cut_versioned(line);
  if (!pieces || pieces->head != "mutate") return std::nullopt;
  const auto session = base::Uuid::parse(pieces->session);
  const auto document = domain::DocumentId::from_str(pieces->document);
  const auto revision = parse_u64(pieces->revision);
  if (!session || !document || !revision) return std::nullopt;
  auto request = Request::decode(pieces->rest);
  if (!request || !request->is_mutation()) return std::nullopt;
  return RequestEnvelope{std::move(*request), ProjectVersion{*session, *document, *revision}};
}

}  // namespace control

std::optional<std::string> encode_control_request(const Request& request,
                                                  const std::optional<ProjectVersion>& version) {
  // A version given with an observation is ignored, so callers need not clear it first.
  if (!request.is_mutation()) return fmt::format("observe{}{}", US, request.encode());
  if (!version) return std::nullopt;
  return fmt::format("mutate{}{}{}{}{}{}{}{}", US, version->session.to_string(), US, version->document, US,
                     version->revision, US, request.encode());
}

std::string encode_control_result(const ProjectVersion& version, const Reply& reply) {
  return fmt::format("result{}{}{}{}{}{}{}{}", US, version.session.to_string(), US, version.document, US,
                     version.revision, US, reply.encode());
}

ControlResult decode_control_result(std::string_view line) {
  if (!line.starts_with("result\x1f")) {
    auto reply = Reply::decode(line);
    // Without a version only a refusal is accepted; a plain "ok" ends as `Invalid`.
    if (reply && std::holds_alternative<Reply::Refused>(reply->value)) {
      return ControlResult{ControlResult::Plain{std::move(*reply)}};
    }
    return ControlResult{ControlResult::Invalid{}};
  }
  // From here there is no way back to the plain form: a bad version field gives `Invalid` even
  // when the rest is a refusal.
  const auto pieces = cut_versioned(line);
  if (!pieces) return ControlResult{ControlResult::Invalid{}};
  const auto session = base::Uuid::parse(pieces->session);
  const auto document = domain::DocumentId::from_str(pieces->document);
  // Parsing is looser than the comparison below: "012" reads as 12, prints as "12" and so fails
  // it.
  const auto revision = parse_u64(pieces->revision);
  if (!session || !document || !revision) return ControlResult{ControlResult::Invalid{}};
  // Only the canonical forms are accepted back from the editor.
  if (session->to_string() != pieces->session || document->to_string() != pieces->document ||
      fmt::format("{}", *revision) != pieces->revision) {
    return ControlResult{ControlResult::Invalid{}};
  }
  auto reply = Reply::decode(pieces->rest);
  if (!reply) return ControlResult{ControlResult::Invalid{}};
  return ControlResult{ControlResult::Versioned{ProjectVersion{*session, *document, *revision}, std::move(*reply)}};
}

}  // namespace florn::protocol
