/*
 * Takes welcome jobs from a queue one at a time, runs each against the ports and posts one event
 * for it; failures travel as text inside the outcome. Refreshing and opening both go through
 * `find_recovery_offer`, which walks the abandoned states and matches them to a document by id or
 * by path. Paths are compared by their components as text, without asking the file system. Nothing
 * is kept between jobs except the ports.
 */
#include "editor/workers/welcome_worker.hpp"

#include <algorithm>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "base/text/utf8.hpp"
#include "base/variant/overloaded.hpp"
#include "editor/events/user_event.hpp"
#include "editor/workers/persistence_worker.hpp"
#include "editor/workers/recovery_worker.hpp"

namespace florn::renderer::window {

namespace {

using application::documents::DocumentStore;
using application::documents::OpenedDocument;
using application::recovery::RecoveryStore;
using application::welcome::OpenedProject;

// A path as its components: "/" first for an absolute path, then the
// named parts; empty parts and "." parts are left out, except a "." that
// begins a relative path.
std::vector<std::string_view> path_components(std::string_view path) {
  // "/r//a.florn/" gives "/", "r" and "a.florn", and "./r/./a" gives ".", "r" and "a". A ".."
  // stays as a part and is not resolved. The parts point into `path`, so its text must outlive
  // them.
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.emplace_back("/");
  std::size_t at = 0;
  while (at <= path.size()) {
    // After the last separator `find` returns `npos`, which `min` turns into the length of the
    // path. The step below then moves past the end and stops the loop.
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    // Only a relative path's first part starts at 0 and is not empty.
    if (!part.empty() && (part != "." || at == 0)) parts.push_back(part);
    at = end + 1;
  }
  return parts;
}

// The locator of `origin` under the first approved root that contains it,
// with a UTF-8 remainder; none when no root does.
std::optional<PackageLocator> locate_origin(const DocumentStore& documents, std::string_view origin) {
  const auto origin_parts = path_components(origin);
  for (const auto& root : documents.roots()) {
    // `root_parts` points into this string, so it has to be a named local and not a temporary.
    const std::string root_text = root.display_path.string();
    const auto root_parts = path_components(root_text);
    // `std::equal` is given no end for the second range, so a shorter origin would be read past
    // its end without this check.
    if (root_parts.size() > origin_parts.size()) continue;
    // Whole components are compared, so "/r/ab" does not count as lying under "/r/a".
    if (!std::equal(root_parts.begin(), root_parts.end(), origin_parts.begin())) continue;
    std::string relative;
    for (std::size_t i = root_parts.size(); i < origin_parts.size(); ++i) {
      // Joins with single separators: under the root "/r", the origin "/r//a//doc.florn/" becomes
      // "a/doc.florn".
      if (!relative.empty()) relative += '/';
      relative += origin_parts[i];
    }
    // Goes on to the next root instead of giving up, since a deeper root may take in the part that
    // is not UTF-8 and leave a valid remainder.
    if (!base::is_valid_utf8(relative)) continue;
    return PackageLocator{root.id, std::move(relative)};
  }
  return std::nullopt;
}

// Fills in the saved package's modification time.
std::expected<void, std::string> stamp_saved_time(const DocumentStore* documents, const PackageLocator& locator,
                                                  RecoveryOffer& offer) {
  if (documents == nullptr || !offer.saved) return {};
  auto inspected = documents->inspect(locator);
  if (!inspected) return std::unexpected(inspected.error().message());
  // An inspection can succeed and find nothing; the time then stays unknown, which is not an
  // error.
  if (inspected->has_value()) offer.saved_at_millis = millis_since_epoch((*inspected)->modified);
  return {};
}

// The id is enough wherever the package lies. The path is the second chance, for work with another
// id recorded at the same place, and needs a store to resolve the locator.
bool matches_opened(const application::recovery::RecoveredState& state, const OpenedProject& opened,
                    const DocumentStore* documents) {
  if (state.document.id() == opened.opened.document.id()) return true;
  return documents != nullptr && state.summary.origin &&
         same_package_path(opened.locator, *state.summary.origin, *documents);
}

WelcomeOutcome run_refresh(const WelcomePorts& ports) {
  auto recents = ports.access->recents();
  if (!recents) return {WelcomeOutcome::Findings{std::unexpected(std::move(recents.error()))}};
  auto offer = find_recovery_offer(ports.recovery.get(), ports.documents.get(), nullptr);
  if (!offer) return {WelcomeOutcome::Findings{std::unexpected(std::move(offer.error()))}};
  bool any_abandoned = false;
  // The journal is asked again only when there is no offer. The flag thus means that states exist
  // which could not be offered; it stays false beside an offer.
  if (!offer->has_value() && ports.recovery) {
    auto abandoned = ports.recovery->abandoned();
    if (!abandoned) return {WelcomeOutcome::Findings{std::unexpected(abandoned.error().message())}};
    any_abandoned = !abandoned->empty();
  }
  return {WelcomeOutcome::Findings{WelcomeFindings{std::move(*recents), std::move(*offer), any_abandoned}}};
}

WelcomeOutcome run_open(const WelcomePorts& ports, const std::string& path) {
  auto opened = ports.access->open(path);
  if (!opened) return {WelcomeOutcome::Opened{std::unexpected(opened.error().message())}};
  auto offer = find_recovery_offer(ports.recovery.get(), ports.documents.get(), &*opened);
  // A failed search is reported in place of the project, even though the project itself opened.
  if (!offer) return {WelcomeOutcome::Opened{std::unexpected(std::move(offer.error()))}};
  if (!offer->has_value()) return {WelcomeOutcome::Opened{std::move(*opened)}};
  // The opened document travels inside the offer as its saved copy, so both choices are at hand
  // when the question is answered.
  return {WelcomeOutcome::RecoveryQuestion{std::move(**offer)}};
}

}  // namespace

bool same_path(std::string_view a, std::string_view b) { return a == b || path_components(a) == path_components(b); }

// A locator whose root the store does not list matches no path.
bool same_package_path(const PackageLocator& locator, std::string_view path, const DocumentStore& documents) {
  auto full = package_full_path(documents, locator);
  return full && same_path(full->string(), path);
}

std::expected<std::optional<RecoveryOffer>, std::string> find_recovery_offer(const RecoveryStore* recovery,
                                                                           const DocumentStore* documents,
                                                                           const OpenedProject* opened) {
  if (recovery == nullptr) return std::nullopt;
  auto abandoned = recovery->abandoned();
  if (!abandoned) return std::unexpected(abandoned.error().message());
  for (const auto& summary : *abandoned) {
    auto state = recovery->read(summary.session);
    // A state that cannot be read ends the whole search with an error, whereas a package that
    // cannot be opened only passes its state over.
    if (!state) return std::unexpected(state.error().message());
    if (opened != nullptr) {
      if (!matches_opened(*state, *opened, documents)) continue;
      RecoveryOffer offer{std::move(*state), opened->opened, std::nullopt};
      if (auto stamped = stamp_saved_time(documents, opened->locator, offer); !stamped) {
        return std::unexpected(std::move(stamped.error()));
      }
      return offer;
    }
    // Work that names no package has nothing to be compared with, so it can be offered even
    // without a document store.
    if (!state->summary.locator) return RecoveryOffer{std::move(*state), std::nullopt, std::nullopt};
    if (documents == nullptr) continue;
    std::optional<PackageLocator> located;
    if (state->summary.origin) located = locate_origin(*documents, *state->summary.origin);
    // The recorded path goes first, looked up under the roots approved now; the recorded locator
    // serves when there is no path or no root contains it.
    const PackageLocator locator = located ? *located : *state->summary.locator;
    auto package = documents->open(locator);
    if (!package) continue;
    // Another document may lie at that place by now, so the package must share the state's id or
    // sit at its recorded path.
    const bool same = package->document.id() == state->document.id() ||
                      (state->summary.origin && same_package_path(locator, *state->summary.origin, *documents));
    if (!same) continue;
    RecoveryOffer offer{std::move(*state), std::move(*package), std::nullopt};
    if (auto stamped = stamp_saved_time(documents, locator, offer); !stamped) {
      return std::unexpected(std::move(stamped.error()));
    }
    return offer;
  }
  return std::nullopt;
}

WelcomeOutcome run_welcome_job(const WelcomePorts& ports, WelcomeJob job) {
  // The lambdas that return a braced list spell out their return type, since none can be deduced
  // from one, and `std::visit` needs the same type from all of them.
  return std::visit(
      base::Overloaded{
          [&](WelcomeJob::Refresh&) { return run_refresh(ports); },
          [&](WelcomeJob::RecoveryChoice& choice) -> WelcomeOutcome {
            // Adoption takes the journal by reference, so a missing one must be answered here. The
            // document store is passed as a pointer and may be null.
            if (!ports.recovery) {
              return {WelcomeOutcome::Adopted{std::unexpected(std::string(kRecoveryJournalUnavailable))}};
            }
            return {WelcomeOutcome::Adopted{adopt_recovery_state(*ports.recovery, ports.documents.get(), choice.offer,
                                                                 choice.require_saved_package, choice.detached)}};
          },
          [&](WelcomeJob::Grant& grant) -> WelcomeOutcome {
            return {WelcomeOutcome::Granted{ports.access->grant(grant.folder)}};
          },
          [&](WelcomeJob::Open& open) { return run_open(ports, open.path); },
          [&](WelcomeJob::Import& import) -> WelcomeOutcome {
            return {WelcomeOutcome::Imported{run_zqv_import(import.request)}};
          },
          [&](WelcomeJob::Create& create) -> WelcomeOutcome {
            // A created project comes back as `Opened` too, told apart by the second value, and no
            // recovery state is looked for.
            return {WelcomeOutcome::Opened{ports.access->create(create.location, create.name), true}};
          },
      },
      job.kind);
}

void welcome_worker_body(base::Receiver<WelcomeJob> jobs, EventProxy proxy, WelcomePorts ports) {
  while (auto job = jobs.recv()) {
    // Returning destroys the receiver, which is how senders can tell that the worker has ended.
    if (!proxy.send_event(UserEvent(WelcomeEvent{run_welcome_job(ports, std::move(*job))}))) return;
  }
}

void spawn_welcome_worker(base::Receiver<WelcomeJob> jobs, EventProxy proxy, WelcomePorts ports) {
  // Nobody joins the thread, so it must own what it uses: the queue end, the proxy and the shared
  // pointers are moved into it.
  std::thread(welcome_worker_body, std::move(jobs), std::move(proxy), std::move(ports)).detach();
}

}  // namespace florn::renderer::window
