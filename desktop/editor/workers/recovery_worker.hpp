#pragma once
// The recovery worker "florn-recovery": every write to and read from the
// recovery journal runs here and is posted back as a `RecoveryEvent`. Also
// `adopt_recovery_state`, which acts on a person's recovery choice (shared
// with the welcome worker), and the journal's time conversion.
// The loop is `recovery_worker_body` (declared in workers.hpp).

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "editor/events/recovery_job.hpp"

namespace florn::renderer::window {

inline constexpr std::string_view kSavedDocumentNewer =
    "The saved document is newer; adopt recovery detached to keep both";

// Milliseconds since the Unix epoch; 0 before it.
std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point time);

// The path of the approved root that `locator` names joined with its
// relative path; none when the store lists no such root.
std::optional<std::filesystem::path> package_full_path(const application::documents::DocumentStore& store,
                                                       const PackageLocator& locator);

// Acts on a recovery choice: with `require_saved_package` the offer's saved
// package is opened clean instead of the recovered work; otherwise the
// recovered work is adopted (detached: under a new id, with no locator) and
// journalled at once as this session's state. Either way the abandoned
// state is discarded last. The refusal text on failure.
std::expected<AdoptedRecovery, std::string> adopt_recovery_state(
    const application::recovery::RecoveryStore& recovery, const application::documents::DocumentStore* documents,
    const RecoveryOffer& offer, bool require_saved_package, bool detached);

// Runs one job on the calling thread and gives the event to post.
RecoveryEvent run_recovery_job(RecoveryJob job);

}  // namespace florn::renderer::window
