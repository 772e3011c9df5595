/*
 * Runs recovery jobs on the test's own thread and checks the outcomes, the refusal texts and what
 * is left in the journal. `run_job` sends a job through `run_recovery_job` and unpacks the outcome
 * the test expects; `offer_for` builds the offer that the adoption tests hand straight to
 * `adopt_recovery_state`. Session 1 is the live session throughout, and sessions 2 and 3 are the
 * abandoned ones. Whether work counts as stale depends on the package file's time, so the tests
 * set that with `touch`, relative to the written time read back from the journal.
 */
#include "editor/workers/recovery_worker.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/testing/store_fixture.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using std::chrono::milliseconds;
using std::chrono::system_clock;
using testing::StoreFixture;

// `Outcome` is the alternative the caller expects the event to hold, and its `result` is what the
// caller then checks. With `with_documents` false the job carries a null document store.
template <typename Outcome>
Outcome run_job(const StoreFixture& fixture, const std::shared_ptr<const application::recovery::RecoveryStore>& journal,
                RecoveryJob::Kind kind, bool with_documents = true) {
  // The token only has to come back unchanged in the event, which the check below proves for each
  // job run here.
  RecoveryJob job{std::move(kind), journal, with_documents ? fixture.store() : nullptr, 41};
  RecoveryEvent event = run_recovery_job(std::move(job));
  EXPECT_EQ(event.token, 41u);
  auto* outcome = std::get_if<Outcome>(&event.outcome.kind);
  if (outcome == nullptr) {
    // The ASSERT macros return without a value, so they cannot be used in this function. The
    // failure is recorded and an error result is returned instead, which keeps the null pointer
    // from being read.
    ADD_FAILURE() << "another outcome";
    return Outcome{std::unexpected(std::string("<none>"))};
  }
  return std::move(*outcome);
}

// The offer a welcome screen would make for session 2's state of the
// package "doc.florn".
RecoveryOffer offer_for(const StoreFixture& fixture, const application::recovery::RecoveryStore& journal) {
  auto state = journal.read(testing::session_id(2));
  EXPECT_TRUE(state) << state.error().message();
  auto saved = fixture.store()->open(StoreFixture::at("doc.florn"));
  EXPECT_TRUE(saved) << saved.error().message();
  // The saved time is left empty; `AdoptionRefusals` fills it in itself for its stale case.
  return RecoveryOffer{std::move(*state), std::move(*saved), std::nullopt};
}

TEST(MillisSinceEpoch, CountsWholeMillisecondsAndNothingBeforeTheEpoch) {
  EXPECT_EQ(millis_since_epoch(system_clock::time_point{}), 0u);
  // A time before the epoch must give 0, not wrap round to a huge unsigned number.
  EXPECT_EQ(millis_since_epoch(system_clock::time_point{} - std::chrono::seconds(5)), 0u);
  // 1,234,567 microseconds are 1,234.567 milliseconds; the fraction is dropped, not rounded up to
  // 1235.
  EXPECT_EQ(millis_since_epoch(system_clock::time_point{} + std::chrono::microseconds(1234567)), 1234u);
}

TEST(RecoveryWorker, RecordsListsAndMarksStaleRows) {
  StoreFixture fixture;
  const domain::Document document = testing::small_document("Doc");
  fixture.save("doc.florn", document);
  fixture.abandon(2, testing::renamed(document, "Recovered"), StoreFixture::at("doc.florn"));
  fixture.abandon(3, testing::small_document("Loose"), StoreFixture::at("gone.florn"));
  auto journal = fixture.journal(1);
  // The file's time is set from the written time the journal reports, so the 30 second gap does
  // not depend on how fast the test runs.
  const auto written = journal->read(testing::session_id(2))->summary.written;
  fixture.touch("doc.florn", written + std::chrono::seconds(30));

  auto recorded = run_job<RecoveryOutcome::Done>(
      fixture, journal, RecoveryJob::Record{testing::small_document("Mine"), std::nullopt, nullptr, std::nullopt});
  EXPECT_TRUE(recorded.result);

  auto listed = run_job<RecoveryOutcome::Listed>(fixture, journal, RecoveryJob::List{});
  ASSERT_TRUE(listed.result) << listed.result.error();
  // Only sessions 2 and 3 are listed. The state just recorded belongs to session 1, whose own
  // journal is asked, and is not a row.
  ASSERT_EQ(listed.result->size(), 2u);
  const RecoveryRow& stale = (*listed.result)[0];
  EXPECT_EQ(stale.recovery, testing::session_id(2));
  EXPECT_EQ(stale.name, "Recovered");
  EXPECT_EQ(stale.scenes, 1u);
  EXPECT_EQ(stale.written_at_millis, millis_since_epoch(written));
  EXPECT_EQ(stale.saved_at_millis, millis_since_epoch(written + std::chrono::seconds(30)));
  // The package was saved 30 seconds after the recovered work was written, which makes the row
  // stale.
  EXPECT_TRUE(stale.stale);
  // A package that is not there leaves the saved time unknown.
  EXPECT_EQ((*listed.result)[1].saved_at_millis, std::nullopt);
  // With no saved time there is nothing to compare, so a missing package does not make the row
  // stale.
  EXPECT_FALSE((*listed.result)[1].stale);

  auto released = run_job<RecoveryOutcome::Done>(fixture, journal, RecoveryJob::Release{});
  EXPECT_TRUE(released.result);
  auto discarded = run_job<RecoveryOutcome::Discarded>(fixture, journal, RecoveryJob::Discard{testing::session_id(3)});
  EXPECT_TRUE(discarded.result);
  // Discarding is not silently repeatable: the first call removed session 3's state, so the second
  // one names the missing id in an error.
  auto again = run_job<RecoveryOutcome::Discarded>(fixture, journal, RecoveryJob::Discard{testing::session_id(3)});
  EXPECT_EQ(again.result.error(), "no recovery state 0190a000-0000-7000-8000-000000000003 is present");
}

TEST(RecoveryWorker, CheckRefusesWorkOlderThanItsSavedPackage) {
  StoreFixture fixture;
  const domain::Document document = testing::small_document("Doc");
  fixture.save("doc.florn", document);
  fixture.abandon(2, testing::renamed(document, "Recovered"), StoreFixture::at("doc.florn"));
  fixture.abandon(3, testing::small_document("Loose"));
  auto journal = fixture.journal(1);
  const auto written = journal->read(testing::session_id(2))->summary.written;
  // The package is put 1.5 seconds after the recovered work here and 1.5 seconds before it further
  // down, so only the order of the two times changes between the cases.
  const auto saved = written + milliseconds(1500);
  fixture.touch("doc.florn", saved);

  auto newer = run_job<RecoveryOutcome::Checked>(fixture, journal, RecoveryJob::Check{testing::session_id(2), false});
  ASSERT_FALSE(newer.result);
  EXPECT_EQ(newer.result.error(),
            fmt::format("the document saved at doc.florn is newer than this recovery state \u2014 saved at {} ms, "
                        "recovered work written at {} ms \u2014 so adopting would replace a document saved more "
                        "recently; adopt it detached to keep both",
                        millis_since_epoch(saved), millis_since_epoch(written)));

  // The times are the same as in the refused check. Detached work does not replace the saved
  // document, so its age does not matter.
  auto detached = run_job<RecoveryOutcome::Checked>(fixture, journal, RecoveryJob::Check{testing::session_id(2), true});
  ASSERT_TRUE(detached.result) << detached.result.error();
  EXPECT_EQ(detached.result->state.document.name(), "Recovered");

  // Now the package is the older one, and the same attached check passes.
  fixture.touch("doc.florn", written - milliseconds(1500));
  auto older = run_job<RecoveryOutcome::Checked>(fixture, journal, RecoveryJob::Check{testing::session_id(2), false});
  EXPECT_TRUE(older.result);

  auto storeless =
      run_job<RecoveryOutcome::Checked>(fixture, journal, RecoveryJob::Check{testing::session_id(2), false}, false);
  // The package is still older than the work at this point, so the refusal comes from the missing
  // store alone and not from the times.
  EXPECT_EQ(storeless.result.error(),
            "this build has no document store, so a recovery state that names a package cannot be checked against "
            "it; adopt it detached instead");
  // A state without a package needs no store.
  auto loose =
      run_job<RecoveryOutcome::Checked>(fixture, journal, RecoveryJob::Check{testing::session_id(3), false}, false);
  EXPECT_TRUE(loose.result);
}

TEST(RecoveryWorker, AdoptionKeepsOrRenewsTheIdentity) {
  StoreFixture fixture;
  const domain::Document document = testing::small_document("Doc");
  fixture.save("doc.florn", document);
  // The crashed session's work carries another id than the saved package.
  const domain::Document recovered = testing::small_document("Recovered");

  // Both passes use the same package but journal session 2's state anew, because a successful
  // adoption discards it.
  for (const bool detached : {true, false}) {
    SCOPED_TRACE(detached ? "detached" : "attached");
    fixture.abandon(2, recovered, StoreFixture::at("doc.florn"));
    auto journal = fixture.journal(1);
    const RecoveryOffer offer = offer_for(fixture, *journal);
    auto adopted = adopt_recovery_state(*journal, fixture.store().get(), offer, false, detached);
    ASSERT_TRUE(adopted) << adopted.error();
    EXPECT_EQ(adopted->document.name(), "Recovered");
    // Adopted work counts as unsaved in both modes: it has been journalled but not written to a
    // package.
    EXPECT_TRUE(adopted->unsaved);
    if (detached) {
      // The new id differs from both the crashed session's and the package's, so the detached copy
      // can be mistaken for neither.
      EXPECT_NE(adopted->document.id(), recovered.id());
      EXPECT_NE(adopted->document.id(), document.id());
      EXPECT_EQ(adopted->locator, std::nullopt);
    } else {
      // Attached work takes the id of the saved package and gives up the one it was recovered
      // with.
      EXPECT_EQ(adopted->document.id(), document.id());
      EXPECT_EQ(adopted->locator, StoreFixture::at("doc.florn"));
    }
    // Journalled at once as this session's state; the abandoned one is gone.
    auto abandoned = fixture.journal(5)->abandoned();
    ASSERT_TRUE(abandoned);
    // Session 5 looks on from outside: neither session 2's state nor the one just journalled for
    // session 1, whose journal is still in use here, is listed as abandoned.
    ASSERT_EQ(abandoned->size(), 0u);
    EXPECT_EQ(journal->read(testing::session_id(2)).error().message(),
              "no recovery state 0190a000-0000-7000-8000-000000000002 is present");
    // The next pass opens a journal as session 1 again, so this one is released first.
    ASSERT_TRUE(journal->release());
  }
}

// The saved document in the offer holds its nodes as an edited session
// left them: 513 inserted in ascending order less the 100 largest, cut into
// two chunks. Reopening the package inserts those 413 fresh into one chunk.
// The same nodes however cut are the same document: no conflict.
TEST(RecoveryWorker, AdoptionSeesNoConflictInNodesCutIntoOtherChunks) {
  domain::Document document = testing::small_document("Doc");
  domain::Scene& scene = *document.scene_mut(document.scenes()[0].id());
  std::vector<domain::NodeId> ids(512);
  for (domain::NodeId& id : ids) id = domain::NodeId::fresh();
  // Sorting makes the nodes go in by ascending id whatever order `fresh` gave them, which the
  // chunk layout described above depends on.
  std::sort(ids.begin(), ids.end());
  for (const domain::NodeId& id : ids) {
    domain::Node node;
    node.id = id;
    node.data = domain::NodeData{domain::Group{}};
    ASSERT_TRUE(scene.insert(scene.root(), node, ids.size()).has_value());
  }
  // Removes the nodes at 412 to 511, which are 100 of the 512.
  for (std::size_t n = 412; n < ids.size(); ++n) ASSERT_TRUE(scene.remove(ids[n]).has_value());
  // The 412 nodes that remain and the scene's root make 413.
  ASSERT_EQ(scene.nodes().size(), 413u);

  StoreFixture fixture;
  fixture.save("doc.florn", document);
  fixture.abandon(2, testing::renamed(document, "Recovered"), StoreFixture::at("doc.florn"));
  auto journal = fixture.journal(1);
  RecoveryOffer offer = offer_for(fixture, *journal);
  ASSERT_TRUE(offer.saved);
  // Puts the edited document in place of the copy just read from the package, so that the offer
  // has the same content in another chunk layout.
  offer.saved->document = document;
  const domain::OrderedNodes& edited = offer.saved->document.scenes()[0].nodes();
  auto reopened = fixture.store()->open(StoreFixture::at("doc.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  // These two checks keep the test meaningful: the chunk counts must differ while the documents
  // compare equal. If both layouts came out alike, the adoption below would prove nothing.
  ASSERT_NE(edited.order().chunk_count(), reopened->document.scenes()[0].nodes().order().chunk_count());
  ASSERT_TRUE(reopened->document == offer.saved->document);

  // An attached adoption is refused when the package no longer matches the offer's saved copy, so
  // a comparison that looked at chunks would report a conflict here.
  auto adopted = adopt_recovery_state(*journal, fixture.store().get(), offer, false, false);
  ASSERT_TRUE(adopted) << adopted.error();
  EXPECT_EQ(adopted->document.name(), "Recovered");
  EXPECT_EQ(adopted->locator, StoreFixture::at("doc.florn"));
}

TEST(RecoveryWorker, AdoptionRefusals) {
  StoreFixture fixture;
  const domain::Document document = testing::small_document("Doc");
  fixture.save("doc.florn", document);
  fixture.abandon(2, testing::renamed(document, "Recovered"), StoreFixture::at("doc.florn"));
  auto journal = fixture.journal(1);
  // The offer is taken before the package is saved again, so its copy is still named "Doc" when
  // the file says "Saved elsewhere".
  const RecoveryOffer offer = offer_for(fixture, *journal);

  // The package changed after the offer was made.
  fixture.save("doc.florn", testing::renamed(document, "Saved elsewhere"));
  auto conflict = adopt_recovery_state(*journal, fixture.store().get(), offer, false, false);
  EXPECT_EQ(conflict.error(), "SaveConflict: doc.florn changed while recovery was open; open the saved one or keep both");
  // A refusal must leave the recovered work in the journal, and the cases below use the same state
  // again.
  EXPECT_TRUE(journal->read(testing::session_id(2)));

  RecoveryOffer unsaved = offer;
  unsaved.saved.reset();
  EXPECT_EQ(adopt_recovery_state(*journal, fixture.store().get(), unsaved, true, false).error(), "No saved document");
  EXPECT_EQ(adopt_recovery_state(*journal, nullptr, offer, true, false).error(), "Document store is unavailable");
  // Without a store both choices are refused, since each has to reach the package the offer names.
  EXPECT_EQ(adopt_recovery_state(*journal, nullptr, offer, false, false).error(), "Document store is unavailable");

  // The worker refuses an attached adoption of work older than its package.
  RecoveryOffer stale = offer;
  // One millisecond past the written time is already enough to be newer.
  stale.saved_at_millis = millis_since_epoch(offer.state.summary.written) + 1;
  // This goes through the job, unlike the direct calls above, because the offer's age is judged
  // there.
  auto refused = run_job<RecoveryOutcome::Adopted>(fixture, journal, RecoveryJob::Adopt{stale, false});
  EXPECT_EQ(refused.result.error(), "The saved document is newer; adopt recovery detached to keep both");
  EXPECT_TRUE(journal->read(testing::session_id(2)));

  // Opening the saved package instead discards the state and is clean.
  auto saved = adopt_recovery_state(*journal, fixture.store().get(), offer, true, false);
  ASSERT_TRUE(saved) << saved.error();
  // The document comes from the package as it is now, not from the offer's older copy, and the
  // change that blocked the attached adoption does not matter here.
  EXPECT_EQ(saved->document.name(), "Saved elsewhere");
  EXPECT_EQ(saved->locator, StoreFixture::at("doc.florn"));
  EXPECT_FALSE(saved->unsaved);
  // This case has to be the last one, as it uses up session 2's state.
  EXPECT_FALSE(journal->read(testing::session_id(2)));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
