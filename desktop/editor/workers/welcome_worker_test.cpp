/*
 * Checks which abandoned state the welcome worker offers, and when it offers none. Most tests call
 * `run_welcome_job` directly with ports from `ports_of`; the last one starts the real thread to
 * see it end. States are left behind under sessions 2 to 4, while session 1's journal is the one
 * the worker reads. A test discards a state to uncover the next one in line.
 */
#include "editor/workers/welcome_worker.hpp"

#include <string>

#include <gtest/gtest.h>

#include "editor/testing/store_fixture.hpp"
#include "editor/workers/recovery_worker.hpp"
#include "infrastructure/welcome/local_welcome_access.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {

using testing::StoreFixture;

// Each call makes a new access object on the same recent-projects file, so ports made from one
// fixture share their recents through that file. A null `journal` gives ports without recovery.
WelcomePorts ports_of(const StoreFixture& fixture, std::shared_ptr<const application::recovery::RecoveryStore> journal) {
  return WelcomePorts{std::make_shared<infrastructure::welcome::LocalWelcomeAccess>(
                          fixture.store(), fixture.scratch().path() / "recent-projects.json"),
                      std::move(journal), fixture.store()};
}

TEST(SamePath, IgnoresRepeatedSeparatorsTrailingOnesAndInnerDots) {
  // However many separators lead an absolute path, it gets a single "/" component, which is why
  // "//r/a.florn" matches too.
  const std::pair<const char*, const char*> same[] = {
      {"/r/a.florn", "/r/a.florn"},  {"/r/a.florn", "/r//a.florn"}, {"/r/a.florn", "/r/./a.florn"},
      {"/r/a.florn", "/r/a.florn/"}, {"/r/a.florn", "//r/a.florn"}, {"./r/a", "./r/./a"},
  };
  for (const auto& [a, b] : same) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(same_path(a, b));
  }
  // A ".." is not resolved, a leading "/" or "." counts as a component, and letters are compared
  // by their exact case.
  const std::pair<const char*, const char*> different[] = {
      {"/r/a.florn", "/r/../r/a.florn"}, {"/r/a.florn", "r/a.florn"}, {"./r/a", "r/a"}, {"/r/a.florn", "/r/A.florn"},
  };
  for (const auto& [a, b] : different) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(same_path(a, b));
  }
}

TEST(WelcomeWorker, RefreshOffersTheFirstStateThatFits) {
  StoreFixture fixture;
  const domain::Document saved = testing::small_document("Saved");
  fixture.save("doc.florn", saved);
  // Session 2 names no package; 3 names "doc.florn"; 4's package is gone.
  fixture.abandon(2, testing::small_document("Loose"));
  fixture.abandon(3, testing::renamed(saved, "Recovered"), StoreFixture::at("doc.florn"));
  fixture.abandon(4, testing::small_document("Lost"), StoreFixture::at("lost.florn"));
  auto journal = fixture.journal(1);

  auto refreshed = run_welcome_job(ports_of(fixture, journal), WelcomeJob{WelcomeJob::Refresh{}});
  auto& findings = std::get<WelcomeOutcome::Findings>(refreshed.kind);
  ASSERT_TRUE(findings.result) << findings.result.error();
  ASSERT_TRUE(findings.result->offer);
  // Session 2 comes first and names no package, so it is offered without any document being
  // opened.
  EXPECT_EQ(findings.result->offer->state.summary.session, testing::session_id(2));
  EXPECT_FALSE(findings.result->offer->saved);
  // Three states are present, yet the flag is false: it is worked out only when there is nothing
  // to offer.
  EXPECT_FALSE(findings.result->any_abandoned);

  // Without session 2 the package state is offered with its saved package.
  ASSERT_TRUE(journal->discard(testing::session_id(2)));
  auto offer = find_recovery_offer(journal.get(), fixture.store().get(), nullptr);
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->state.summary.session, testing::session_id(3));
  ASSERT_TRUE((*offer)->saved);
  // The offer carries the package as saved, under its own name, beside the recovered work called
  // "Recovered".
  EXPECT_EQ((*offer)->saved->document, saved);
  EXPECT_TRUE((*offer)->saved_at_millis.has_value());

  // A state whose package cannot be opened is skipped, though it stays.
  ASSERT_TRUE(journal->discard(testing::session_id(3)));
  auto nothing = run_welcome_job(ports_of(fixture, journal), WelcomeJob{WelcomeJob::Refresh{}});
  auto& empty = std::get<WelcomeOutcome::Findings>(nothing.kind);
  ASSERT_TRUE(empty.result);
  EXPECT_FALSE(empty.result->offer);
  // With no offer, this flag alone tells that session 4's state is still in the journal.
  EXPECT_TRUE(empty.result->any_abandoned);
}

TEST(WelcomeWorker, OpeningMatchesByIdOrByTheRecordedPath) {
  StoreFixture fixture;
  const domain::Document saved = testing::small_document("Saved");
  fixture.save("a/doc.florn", saved);
  fixture.save("other.florn", testing::small_document("Other"));
  const std::string full = (fixture.root() / "a" / "doc.florn").string();
  // Joining paths does not normalize them, so the "." parts survive into the string.
  const std::string dotted = (fixture.root() / "." / "a" / "." / "doc.florn").string();
  // Put together as text, since joining path parts would not give the doubled separators.
  const std::string doubled = fixture.root().string() + "//a//doc.florn/";
  const std::pair<std::string, std::string> origins[] = {{"dot", dotted}, {"double slash", doubled}};

  for (const auto& [label, origin] : origins) {
    SCOPED_TRACE(label);
    // Another document id, but recorded at the package's path.
    fixture.abandon(2, testing::small_document("Recovered"), StoreFixture::at("a/doc.florn"), origin);
    auto journal = fixture.journal(1);
    // The project is opened by its plain path while the state holds the odd spelling. The ids
    // differ, so only the comparison by components can bring the two together.
    auto opened = run_welcome_job(ports_of(fixture, journal), WelcomeJob{WelcomeJob::Open{full}});
    auto* question = std::get_if<WelcomeOutcome::RecoveryQuestion>(&opened.kind);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->offer.state.summary.session, testing::session_id(2));
    ASSERT_TRUE(question->offer.saved);
    EXPECT_EQ(question->offer.saved->document, saved);
    EXPECT_TRUE(question->offer.saved_at_millis.has_value());

    // A package that matches no state opens plainly.
    auto plain = run_welcome_job(ports_of(fixture, journal),
                                 WelcomeJob{WelcomeJob::Open{(fixture.root() / "other.florn").string()}});
    auto* result = std::get_if<WelcomeOutcome::Opened>(&plain.kind);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->result) << result->result.error();
    // Session 2's state is still in the journal here, so a state that does not match must not hold
    // up the opening of another project.
    EXPECT_EQ(result->result->opened.document.name(), "Other");
    // Asking the question has discarded nothing, so the state is still there to remove. The next
    // pass then records session 2 again with the other spelling.
    ASSERT_TRUE(journal->discard(testing::session_id(2)));
  }
}

TEST(WelcomeWorker, WithoutAJournalNothingIsOfferedOrAdopted) {
  StoreFixture fixture;
  fixture.save("doc.florn", testing::small_document("Doc"));
  // There is recovered work on disk, so finding none below is due to the missing journal and not
  // to an empty one.
  fixture.abandon(2, testing::small_document("Loose"));
  const WelcomePorts ports = ports_of(fixture, nullptr);
  // Opening the project once puts it on the recents list, which the refresh must still deliver
  // without a journal.
  ASSERT_TRUE(ports.access->open(fixture.root() / "doc.florn"));

  auto refreshed = run_welcome_job(ports, WelcomeJob{WelcomeJob::Refresh{}});
  auto& findings = std::get<WelcomeOutcome::Findings>(refreshed.kind);
  ASSERT_TRUE(findings.result) << findings.result.error();
  ASSERT_EQ(findings.result->recents.size(), 1u);
  EXPECT_EQ(findings.result->recents[0].path, fixture.root() / "doc.florn");
  EXPECT_FALSE(findings.result->offer);
  // The abandoned state goes unreported, because there is no journal to ask.
  EXPECT_FALSE(findings.result->any_abandoned);

  // A separate journal reads the state just to build a believable offer; the ports under test
  // still have none.
  auto reader = fixture.journal(1);
  auto state = reader->read(testing::session_id(2));
  ASSERT_TRUE(state);
  auto chosen = run_welcome_job(
      ports, WelcomeJob{WelcomeJob::RecoveryChoice{RecoveryOffer{std::move(*state), std::nullopt, std::nullopt}, false,
                                                   false}});
  // The choice is turned down before any adoption is tried.
  EXPECT_EQ(std::get<WelcomeOutcome::Adopted>(chosen.kind).result.error(), "Recovery journal is unavailable");
}

TEST(WelcomeWorker, BodyEndsWhenTheLoopIsGone) {
  StoreFixture fixture;
  testing::CollectedEvents events;
  auto [jobs, receiver] = base::channel<WelcomeJob>();
  spawn_welcome_worker(std::move(receiver), events.proxy(), ports_of(fixture, nullptr));
  // One full round trip first, which shows that the thread is running and can post.
  ASSERT_TRUE(jobs.send(WelcomeJob{WelcomeJob::Grant{fixture.root().string()}}));
  auto posted = events.next();
  ASSERT_TRUE(posted);
  auto& granted = std::get<WelcomeOutcome::Granted>(std::get<WelcomeEvent>(*posted).outcome.kind);
  ASSERT_TRUE(granted.result) << granted.result.error();
  EXPECT_EQ(granted.result->display_path, fixture.root());

  events.end();
  // The send still succeeds: the worker is waiting for a job and learns that the loop is gone only
  // when it tries to post the outcome.
  ASSERT_TRUE(jobs.send(WelcomeJob{WelcomeJob::Refresh{}}));
  // The failed post ends the thread, which drops the receiving end.
  for (int i = 0; i < 10000 && jobs.receiver_alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_FALSE(jobs.receiver_alive());
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
