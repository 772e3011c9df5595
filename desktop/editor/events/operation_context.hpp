#pragma once
// `OperationContext`: the project a piece of work was asked for (project
// id, document id, revision), recorded when the job is submitted and copied
// unchanged into its result, so the window can tell a stale result.
// `RequestClaim`: the shared claim byte of a posted control request.

#include <cstdint>
#include <memory>

#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"
#include "protocol/control/control_claim.hpp"

namespace florn::renderer::window {

struct OperationContext {
  base::Uuid project;
  domain::DocumentId document;
  std::uint64_t revision = 0;
  bool operator==(const OperationContext&) const = default;
};

// posted 0, claimed 1, withdrawn 2, answered 3, abandoned 4.
using RequestClaim = protocol::ControlClaim;
using ClaimState = protocol::ClaimState;
using SharedClaim = std::shared_ptr<RequestClaim>;

}  // namespace florn::renderer::window
