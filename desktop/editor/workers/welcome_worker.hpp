#pragma once
// The welcome worker: the welcome window's disk work (recent projects,
// folder grants, opening, creating and importing projects, recovery
// choices) on an unnamed detached thread, posted back as `WelcomeEvent`s.
// Also `find_recovery_offer`, which picks the abandoned state to offer, and
// `same_package_path`. Start at `welcome_worker_body`.

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "application/documents/document_store.hpp"
#include "application/recovery/recovery_store.hpp"
#include "application/welcome/welcome_access.hpp"
#include "base/channel/channel.hpp"
#include "editor/events/event_proxy.hpp"
#include "editor/events/welcome_job.hpp"

namespace florn::renderer::window {

inline constexpr std::string_view kRecoveryJournalUnavailable = "Recovery journal is unavailable";

// The ports the welcome worker runs its jobs with; the recovery store and
// the document store are optional.
struct WelcomePorts {
  std::shared_ptr<const application::welcome::WelcomeAccess> access;
  std::shared_ptr<const application::recovery::RecoveryStore> recovery;
  std::shared_ptr<const application::documents::DocumentStore> documents;
};

// The thread's loop: one job at a time until the queue closes or a post
// fails (the window is gone).
void welcome_worker_body(base::Receiver<WelcomeJob> jobs, EventProxy proxy, WelcomePorts ports);

// Starts the unnamed, detached welcome thread.
void spawn_welcome_worker(base::Receiver<WelcomeJob> jobs, EventProxy proxy, WelcomePorts ports);

// Runs one job on the calling thread.
WelcomeOutcome run_welcome_job(const WelcomePorts& ports, WelcomeJob job);

// The abandoned state to offer: for `opened` (a document just opened) the
// state of the same document or package; without it the first state that
// names no package, or whose package still opens as the same document.
// None when nothing matches or there is no recovery store; the text of the
// first port error otherwise.
std::expected<std::optional<RecoveryOffer>, std::string> find_recovery_offer(
    const application::recovery::RecoveryStore* recovery, const application::documents::DocumentStore* documents,
    const application::welcome::OpenedProject* opened);

// Whether `path` names the package that `locator` places under its
// approved root. Equal bytes match, and so do paths that differ only by
// repeated separators, a trailing separator or a "." component that is not
// the first one.
bool same_package_path(const PackageLocator& locator, std::string_view path,
                       const application::documents::DocumentStore& documents);

// The same rule for two paths.
bool same_path(std::string_view a, std::string_view b);

}  // namespace florn::renderer::window
