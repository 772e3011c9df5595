/*
 * Carries out recovery jobs one after another against a recovery store and, where there is one, a
 * document store. `recovery_worker_body` takes each job from the inbox, `run_recovery_job` picks
 * the handler by the job's kind, and the outcome is posted with the job's token. Failures travel
 * as texts inside the outcome, so they reach the event loop like any other result. Adopting is the
 * one path with several steps that change the store: the work is recorded anew first, and the
 * abandoned state is discarded only after that has succeeded.
 */
#include "editor/workers/recovery_worker.hpp"

#include <utility>
#include <variant>
#include <vector>

#include "application/assets/layered_asset_source.hpp"
#include "base/text/format.hpp"
#include "base/variant/overloaded.hpp"
#include "editor/events/user_event.hpp"
#include "editor/workers/workers.hpp"

namespace florn::renderer::window {

namespace {

using application::assets::AssetSource;
using application::documents::DocumentStore;
using application::recovery::RecoveryStore;
using AssetSourcePtr = std::shared_ptr<const AssetSource>;

std::string recovery_error_text(const application::recovery::RecoveryError& error) { return error.message(); }

// The recovered document under another id; everything else kept.
domain::Document with_document_id(const domain::Document& document, domain::DocumentId id) {
  // The fields are passed one by one, so a field added to `Document` has to be passed here too or
  // the copy will not carry it.
  return domain::Document(id, document.schema_version(), document.name(), document.scenes(), document.styles(),
                          document.pixel_grid(), document.snap_to_pixel(), document.themes(),
                          document.active_theme_name(), document.libraries());
}

// The journal's asset store in front of the saved package's, or whichever
// of the two exists.
AssetSourcePtr recovered_asset_source(AssetSourcePtr journal, AssetSourcePtr package) {
  if (journal && package) {
    return std::make_shared<application::assets::LayeredAssetSource>(std::move(journal), std::move(package));
  }
  // With neither source the result is null, which `check_recovered_assets` accepts only for a
  // document that refers to no assets.
  return journal ? journal : package;
}

// Every asset the document refers to must load from `source`.
std::expected<void, std::string> check_recovered_assets(const domain::Document& document, const AssetSourcePtr& source) {
  const auto referenced = document.referenced_assets();
  if (referenced.empty()) return {};
  if (!source) return std::unexpected("Recovered assets are unavailable; open the saved package under a folder grant first");
  for (const auto& asset : referenced) {
    // The loaded data is thrown away; the point is to find a missing asset before anything is
    // recorded. The first failure ends the check.
    auto loaded = source->load(asset);
    if (!loaded) return std::unexpected(loaded.error().message());
  }
  return {};
}

std::expected<AdoptedRecovery, std::string> open_saved_instead(const DocumentStore* documents,
                                                               const RecoveryOffer& offer,
                                                               const application::recovery::RecoveredState& state) {
  // Needs both the saved document of the offer and a locator in the state just read. The recovered
  // content itself is not used on this path.
  if (!offer.saved || !state.summary.locator) return std::unexpected("No saved document");
  if (documents == nullptr) return std::unexpected("Document store is unavailable");
  auto opened = documents->open(*state.summary.locator);
  if (!opened) return std::unexpected(opened.error().message());
  // The last field is false here, where the saved package is opened, and true where recovered work
  // is adopted.
  return AdoptedRecovery{std::move(opened->document), state.summary.locator, std::move(opened->assets), false};
}

std::expected<AdoptedRecovery, std::string> adopt_recovered_work(const RecoveryStore& recovery,
                                                                 const DocumentStore* documents,
                                                                 const RecoveryOffer& offer,
                                                                 application::recovery::RecoveredState state,
                                                                 bool detached) {
  // Stays empty for a detached adoption and for an offer without a saved document, so the adopted
  // work is then tied to no package.
  std::optional<PackageLocator> locator;
  if (!detached && offer.saved) {
    if (documents == nullptr) return std::unexpected("Document store is unavailable");
    if (!state.summary.locator) return std::unexpected("No saved document");
    auto reopened = documents->open(*state.summary.locator);
    if (!reopened) return std::unexpected(reopened.error().message());
    // Compares whole documents, not times, so a package rewritten with equal content is no
    // conflict. Otherwise the user would adopt over a version the offer never showed.
    if (!(reopened->document == offer.saved->document)) {
      return std::unexpected(fmt::format(
          "SaveConflict: {} changed while recovery was open; open the saved one or keep both",
          state.summary.locator->relative));
    }
    locator = state.summary.locator;
  }
  // The package's assets are included even for a detached adoption, since the recovered document
  // may still refer to them.
  AssetSourcePtr assets = recovered_asset_source(recovery.assets(), offer.saved ? offer.saved->assets : nullptr);
  if (auto checked = check_recovered_assets(state.document, assets); !checked) return std::unexpected(checked.error());

  domain::Document document = std::move(state.document);
  if (detached) {
    // A fresh id keeps the detached copy distinct from the document it came from, so both can
    // exist side by side.
    document = with_document_id(document, domain::DocumentId::fresh());
  } else if (offer.saved) {
    // Takes the id of the saved document, so that the adopted work and its package count as one
    // document. Without a saved document the recovered id stays.
    document = with_document_id(document, offer.saved->document.id());
  }
  std::optional<std::string> origin;
  // The path is extra information for the record: if the locator's root is not among the store's
  // roots, the origin stays empty and the adoption goes on.
  if (locator && documents != nullptr) {
    if (auto full = package_full_path(*documents, *locator)) origin = full->string();
  }
  // Has to succeed before the caller discards the abandoned state; returning the error here leaves
  // that state in place.
  auto recorded = recovery.record_with_origin(document, locator, assets, origin);
  if (!recorded) return std::unexpected(recovery_error_text(recorded.error()));
  // Fetched after recording. The source checked above is the fallback when the store offers none.
  AssetSourcePtr journal_assets = recovery.assets();
  return AdoptedRecovery{std::move(document), std::move(locator), journal_assets ? journal_assets : assets, true};
}

// ------------------------------------------------------------------- jobs

RecoveryOutcome run_list(const RecoveryStore& recovery, const DocumentStore* documents) {
  auto abandoned = recovery.abandoned();
  // Failing to read the abandoned states fails the whole list, whereas a package that cannot be
  // inspected below only leaves its row without a saved time.
  if (!abandoned) return {RecoveryOutcome::Listed{std::unexpected(recovery_error_text(abandoned.error()))}};
  std::vector<RecoveryRow> rows;
  rows.reserve(abandoned->size());
  for (auto& summary : *abandoned) {
    RecoveryRow row{.recovery = summary.session,
                    .name = summary.name,
                    .locator = summary.locator,
                    .scenes = summary.scenes,
                    .written_at_millis = millis_since_epoch(summary.written)};
    if (documents != nullptr && summary.locator) {
      auto inspected = documents->inspect(*summary.locator);
      if (inspected && inspected->has_value()) row.saved_at_millis = millis_since_epoch((*inspected)->modified);
    }
    // Stale means strictly newer: work written at 1000 ms is stale against a package saved at 1001
    // but not at 1000. Without a saved time it is not stale.
    row.stale = row.saved_at_millis && *row.saved_at_millis > row.written_at_millis;
    rows.push_back(std::move(row));
  }
  return {RecoveryOutcome::Listed{std::move(rows)}};
}

RecoveryOutcome run_adopt(const RecoveryStore& recovery, const DocumentStore* documents, const RecoveryJob::Adopt& job) {
  const std::uint64_t written = millis_since_epoch(job.offer.state.summary.written);
  // Judged by the times in the offer, without asking the store again. A detached adoption passes,
  // because it gets its own id and no locator and so does not take the saved document's place.
  if (job.offer.saved_at_millis && *job.offer.saved_at_millis > written && !job.detached) {
    return {RecoveryOutcome::Adopted{std::unexpected(std::string(kSavedDocumentNewer))}};
  }
  return {RecoveryOutcome::Adopted{adopt_recovery_state(recovery, documents, job.offer, false, job.detached)}};
}

std::expected<CheckedRecovery, std::string> check_state(const RecoveryStore& recovery, const DocumentStore* documents,
                                                        const RecoveryJob::Check& job) {
  // Only reads: unlike an adoption, a check neither records nor discards anything.
  auto state = recovery.read(job.id);
  if (!state) return std::unexpected(recovery_error_text(state.error()));
  // Moves the state out, so it may run only once and as the last step. `locator` below refers into
  // that same state and must not be used afterwards.
  const auto accept = [&] { return CheckedRecovery{std::move(*state), recovery.assets()}; };
  const auto& locator = state->summary.locator;
  // With no package named, or with a detached adoption, there is nothing to compare, and a missing
  // document store does not matter.
  if (!locator || job.detached) return accept();
  if (documents == nullptr) {
    return std::unexpected(
        "this build has no document store, so a recovery state that names a package cannot be checked against it; "
        "adopt it detached instead");
  }
  auto inspected = documents->inspect(*locator);
  // An unreadable package is refused here because its age is unknown, while the list merely omits
  // the time.
  if (!inspected) {
    return std::unexpected("the package this work belonged to could not be read: " + inspected.error().message());
  }
  // The inspection worked but found no package, so there is no saved work to replace.
  if (!inspected->has_value()) return accept();
  const std::uint64_t saved = millis_since_epoch((*inspected)->modified);
  const std::uint64_t written = millis_since_epoch(state->summary.written);
  // A tie is accepted: saved and written both at 1500 ms pass, saved at 1501 is refused. Both
  // times are cut to whole milliseconds first.
  if (saved <= written) return accept();
  return std::unexpected(fmt::format(
      "the document saved at {} is newer than this recovery state \u2014 saved at {} ms, recovered work written at "
      "{} ms \u2014 so adopting would replace a document saved more recently; adopt it detached to keep both",
      locator->relative, saved, written));
}

std::expected<void, std::string> text_result(const base::Result<void, application::recovery::RecoveryError>& done) {
  if (done) return {};
  return std::unexpected(recovery_error_text(done.error()));
}

}  // namespace

std::uint64_t millis_since_epoch(std::chrono::system_clock::time_point time) {
  const auto since = time.time_since_epoch();
  // A negative count cast to unsigned would become a huge number and make the oldest time look
  // like the newest.
  if (since.count() <= 0) return 0;
  // The clock's 64-bit signed count cannot pass the unsigned range, so no
  // saturation is needed here.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::optional<std::filesystem::path> package_full_path(const DocumentStore& store, const PackageLocator& locator) {
  for (const auto& root : store.roots()) {
    // Only joins the paths; whether a package exists there is not checked.
    if (root.id == locator.root) return root.display_path / locator.relative;
  }
  return std::nullopt;
}

std::expected<AdoptedRecovery, std::string> adopt_recovery_state(const RecoveryStore& recovery,
                                                                 const DocumentStore* documents,
                                                                 const RecoveryOffer& offer,
                                                                 bool require_saved_package, bool detached) {
  const auto& id = offer.state.summary.session;
  // The content is read again by session id instead of being taken from the offer, whose copy may
  // be older than the store.
  auto state = recovery.read(id);
  if (!state) return std::unexpected(recovery_error_text(state.error()));
  auto adopted = require_saved_package ? open_saved_instead(documents, offer, *state)
                                       : adopt_recovered_work(recovery, documents, offer, std::move(*state), detached);
  // Returning before the discard keeps the abandoned state, so a failed adoption can be tried
  // again.
  if (!adopted) return adopted;
  if (auto discarded = recovery.discard(id); !discarded) return std::unexpected(recovery_error_text(discarded.error()));
  return adopted;
}

RecoveryEvent run_recovery_job(RecoveryJob job) {
  // `store` must be set, while `documents` may be null and each handler deals with that. Both
  // borrowed pointers stay valid because the job is held by value until the event is built.
  const RecoveryStore& recovery = *job.store;
  const DocumentStore* documents = job.documents.get();
  RecoveryOutcome outcome = std::visit(
      base::Overloaded{
          [&](RecoveryJob::Record& record) -> RecoveryOutcome {
            return {RecoveryOutcome::Done{text_result(recovery.record_with_origin(
                record.document, record.locator, std::move(record.assets), record.origin))}};
          },
          [&](RecoveryJob::Release&) -> RecoveryOutcome {
            return {RecoveryOutcome::Done{text_result(recovery.release())}};
          },
          [&](RecoveryJob::List&) -> RecoveryOutcome { return run_list(recovery, documents); },
          [&](RecoveryJob::Adopt& adopt) -> RecoveryOutcome { return run_adopt(recovery, documents, adopt); },
          [&](RecoveryJob::Check& check) -> RecoveryOutcome {
            return {RecoveryOutcome::Checked{check_state(recovery, documents, check)}};
          },
          [&](RecoveryJob::Discard& discard) -> RecoveryOutcome {
            return {RecoveryOutcome::Discarded{text_result(recovery.discard(discard.id))}};
          },
      },
      job.kind);
  // The token goes back unchanged, so the receiver can match the event to its request.
  return RecoveryEvent{std::move(outcome), job.token};
}

void recovery_worker_body(WorkerInbox<RecoveryJob> inbox, EventProxy proxy) {
  while (auto job = inbox.next()) {
    // Checked again after the wait: a job handed over once stopping has begun is dropped without
    // being run, so it changes nothing in the store.
    if (inbox.stopping()) return;
    (void)proxy.send_event(UserEvent(run_recovery_job(std::move(*job))));
  }
}

}  // namespace florn::renderer::window
