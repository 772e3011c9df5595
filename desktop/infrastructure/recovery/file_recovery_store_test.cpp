/*
 * Checks the recovery journal against real folders, forked processes and a small mounted disk,
 * from the first lock to recovery after a kill. Small documents named "Doc n" go in through the
 * recording methods, and the tests compare the files on disk, the error texts and what another
 * session can list, read or discard. A session counts as ended once the process or store holding
 * its lock is gone, so several tests fork children that exit or are killed while the parent looks
 * on. Others place state text in the folder by hand to reach cases a store does not write itself.
 */
#include "infrastructure/recovery/file_recovery_store.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "base/system/testing/scoped_environment.hpp"
#include "base/system/testing/small_disk.hpp"
#include "base/text/format.hpp"
#include "domain/layout/testing/layout_fixture.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "infrastructure/storage/testing/test_processes_and_assets.hpp"

namespace florn::infrastructure::recovery {
namespace FLORN_UNIT {

using application::assets::AssetErrorCases;
using application::assets::Bytes;
using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using application::recovery::RecoveryId;
using domain::AssetId;
using storage::testing::ScratchFolder;

// Pads `n` with zeros to the twelve digits of the last group, so 99 gives "…000000000099". Decimal
// digits are valid hexadecimal, and ids made this way sort in the order of `n`, which the listing
// tests depend on. A number of more than twelve digits would not parse, and the result is
// dereferenced unchecked.
RecoveryId session_id(int n) { return *RecoveryId::from_str(fmt::format("0190a000-0000-7000-8000-{:012}", n)); }

// Document `n`, with `scenes` scenes and, when given, an image of `asset`.
domain::Document journal_document(std::uint64_t n, std::optional<AssetId> asset = std::nullopt, int scenes = 2) {
  // The untitled document supplies valid defaults. The scenes are added to it, and a second
  // document is then built from its parts, because the name is given through the constructor.
  domain::Document base = domain::Document::untitled();
  for (int i = 0; i < scenes; ++i) {
    auto scene = domain::Scene::new_with_root("Scene " + std::to_string(i + 1),
                                              domain::SceneCamera{domain::SceneCamera::Orthographic{}});
    // Only the first scene gets the image, so a document refers to at most one asset, and with
    // `scenes` at 0 to none even when `asset` is given.
    if (asset && i == 0) {
      domain::Image image;
      image.asset = *asset;
      image.size = {4, 4};
      EXPECT_TRUE(scene.push_root(domain::layout::testing::make_node(domain::NodeData{image})));
    }
    base.add_scene(std::move(scene));
  }
  return domain::Document(base.id(), base.schema_version(), "Doc " + std::to_string(n), base.scenes(), base.styles(),
                          base.pixel_grid(), base.snap_to_pixel(), base.themes(), base.active_theme_name(),
                          base.libraries());
}

using storage::testing::in_child_process;

TEST(FileRecoveryStore, ASessionHasOneOwnerAtATime) {
  ScratchFolder scratch;
  // Neither "deep" nor "recovery" exists yet, so opening has to create the missing parent as well.
  const auto folder = scratch.path() / "deep" / "recovery";
  auto store = FileRecoveryStore::open_as(folder, session_id(1));
  ASSERT_TRUE(store) << store.error().message();
  struct stat status{};
  ASSERT_EQ(::stat(folder.c_str(), &status), 0);
  // The mask 07777 takes in the set-id and sticky bits too, so the mode must be exactly 0700, not
  // merely have those permission bits among others.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  ASSERT_EQ(::stat((folder / ".0190a000-0000-7000-8000-000000000001.owner").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  const auto started = std::chrono::steady_clock::now();
  const std::string expected = "the recovery journal at \"" + (folder / ".0190a000-0000-7000-8000-000000000001.owner").string() +
                               "\" could not be opened: another process already owns this recovery session";
  // The second open runs in a separate process while this one still holds the lock. The comparison
  // happens inside the child, and only its verdict comes back.
  EXPECT_TRUE(in_child_process([&] {
              auto second = FileRecoveryStore::open_as(folder, session_id(1));
              return !second && second.error().message() == expected;
            }));
  // "At once": far below any waiting a lock might do.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // The lock belongs to one session, not to the folder: session 2 opens beside the running session
  // 1.
  EXPECT_TRUE(in_child_process([&] { return FileRecoveryStore::open_as(folder, session_id(2)).has_value(); }));
  // Resets the shared pointer inside the result, not the result itself. It is the last reference,
  // so the store is destroyed and its lock descriptor closed, which lets the next child take
  // session 1.
  store->reset();
  EXPECT_TRUE(in_child_process([&] { return FileRecoveryStore::open_as(folder, session_id(1)).has_value(); }));
}

TEST(FileRecoveryStore, AWriteOntoAFullDiskSaysSoAndKeepsTheLastState) {
  const base_testing::SmallDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  auto store = *FileRecoveryStore::open_as(disk.path() / "recovery", session_id(1));
  // This state has to be on disk before the disk is filled, since it is the one that must survive
  // the refused write.
  ASSERT_TRUE(store->record(journal_document(1), std::nullopt));
  disk.fill();
  auto refused = store->record(journal_document(2), std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message(), "recovery state could not be written: No space left on device");
  // The last good state is still what the journal gives back.
  auto kept = store->read_state(session_id(1));
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->name, "Doc 1");
}

TEST(FileRecoveryStore, StatesAreCompactAndCheckedOnReading) {
  ScratchFolder scratch;
  auto store = *FileRecoveryStore::open_as(scratch.path(), session_id(1));
  ASSERT_TRUE(store->record(journal_document(1), std::nullopt));
  const std::string name = "0190a000-0000-7000-8000-000000000001.recovery.json";
  const std::string state = scratch.get(name);
  // The comparison is on raw text, so it fixes the order of the fields as well as their values. It
  // stops before the written time, which differs from run to run.
  EXPECT_TRUE(state.starts_with(R"({"recoveryFormatVersion":1,"session":"0190a000-0000-7000-8000-000000000001","name":"Doc 1","scenes":2,"writtenAtMillis":)"))
      << state.substr(0, 200);
  // Absent values are written as null rather than left out, and the document comes last, so the
  // text ends with the document's brace and the state's own.
  EXPECT_NE(state.find(R"(,"locatorRoot":null,"locatorRelative":null,"origin":null,"document":{)"), std::string::npos);
  EXPECT_TRUE(state.ends_with("}}"));
  EXPECT_EQ(state.find_first_of(" \n"), state.find(" 1\""));  // the only space is in the name
  struct stat status{};
  ASSERT_EQ(::stat((scratch.path() / name).c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  auto record = store->read_state(session_id(1));
  ASSERT_TRUE(record) << record.error().message();
  EXPECT_EQ(record->scenes, 2u);
  EXPECT_FALSE(record->locator_root);

  const std::string prefix = "the recovery state 0190a000-0000-7000-8000-000000000002 is not readable as one: ";
  const std::string other = "0190a000-0000-7000-8000-000000000002.recovery.json";
  struct Case {
    std::string text, expected;
  };
  // An empty object is no decodable document, yet it is enough here: `read_state` hands back the
  // parsed value without decoding it.
  const std::string document = R"("document":{})";
  // The opening fields of a state for session 2, 92 characters long and ending in a comma. Adding
  // the 26 characters of `"recoveryFormatVersion":1}` puts the closing brace at column 118, where
  // the missing document is reported.
  const std::string head = R"({"session":"0190a000-0000-7000-8000-000000000002","name":"n","scenes":1,"writtenAtMillis":5,)";
  const Case cases[] = {
      {head + R"("recoveryFormatVersion":2,)" + document + "}",
       prefix + "the state was written in journal format 2 and this build reads 1"},
      {head + R"("recoveryFormatVersion":1})", prefix + "missing field `document` at line 1 column 118"},
      {state, prefix + "the state names session 0190a000-0000-7000-8000-000000000001"},
      {head + R"("recoveryFormatVersion":1,"extra":[1],)" + document + "}", "ok"},
      {std::string(R"({"recoveryFormatVersion":1,)") + "\n" + R"("recoveryFormatVersion":1})",
       prefix + "duplicate field `recoveryFormatVersion` at line 2 column 23"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    scratch.put(other, c.text);
    auto read = store->read_state(session_id(2));
    EXPECT_EQ(read ? std::string("ok") : read.error().message(), c.expected);
  }
  // A file that is not there has its own error, distinct from the one for a file that cannot be
  // parsed.
  EXPECT_EQ(store->read_state(session_id(3)).error().message(),
            "no recovery state 0190a000-0000-7000-8000-000000000003 is present");
}

TEST(FileRecoveryStore, AbandonedListsOtherUnlockedSessionsInOrder) {
  ScratchFolder scratch;
  const auto folder = scratch.path();
  // Sessions 3 and 2 ended without releasing; 4 is live in another
  // process; 5 left an unreadable state; 6 left only its owner file.
  for (int n : {3, 2}) {
    // The child exits without calling `release`, so its state and owner file stay behind while the
    // lock goes with the process. Session 3 is written before session 2, so the ascending order
    // expected below cannot come from the order of writing.
    ASSERT_TRUE(in_child_process([&] {
                auto other = FileRecoveryStore::open_as(folder, session_id(n));
                const PackageLocator locator{*ProjectRootId::from_value(7), "a/b.florn"};
                // A null asset source is accepted because this document refers to no asset.
                return other && (*other)->record_with_origin(journal_document(n), locator, nullptr, "/x/y.svg").has_value();
              }));
  }
  int live[2];
  ASSERT_EQ(::pipe(live), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    // The child keeps `other` alive while it is paused, and so keeps the lock of session 4 until
    // it is killed.
    auto other = FileRecoveryStore::open_as(folder, session_id(4));
    if (!other || !(*other)->record(journal_document(4), std::nullopt)) ::_exit(1);
    char ready = 'r';
    if (::write(live[1], &ready, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char ready = 0;
  // Blocks until the child has reported, which it does only after its state is written. Without
  // this wait the store could be opened and the listing taken before session 4 exists.
  ASSERT_EQ(::read(live[0], &ready, 1), 1);
  // Three leftovers that must not be offered: a state that is not complete JSON, an owner file
  // without a state, and a file whose name holds no session id.
  scratch.put("0190a000-0000-7000-8000-000000000005.recovery.json", "{");
  scratch.put(".0190a000-0000-7000-8000-000000000006.owner", "");
  scratch.put("not-a-session.recovery.json", "{}");

  auto store = *FileRecoveryStore::open_as(folder, session_id(1));
  // Opening the store already swept the folder. Owner file 6 went because it has no state and no
  // holder; 2 stays because its state remains, and 4 because it also has a live holder.
  EXPECT_FALSE(scratch.has(".0190a000-0000-7000-8000-000000000006.owner"));
  EXPECT_TRUE(scratch.has(".0190a000-0000-7000-8000-000000000002.owner"));
  EXPECT_TRUE(scratch.has(".0190a000-0000-7000-8000-000000000004.owner"));
  ASSERT_TRUE(store->record(journal_document(1), std::nullopt));

  auto abandoned = store->abandoned();
  ASSERT_TRUE(abandoned) << abandoned.error().message();
  // Of the states present, 1 is the store's own, 4 is locked and 5 does not parse, which leaves 2
  // and 3. One bad state does not make the whole listing fail.
  ASSERT_EQ(abandoned->size(), 2u);
  EXPECT_EQ((*abandoned)[0].session, session_id(2));
  EXPECT_EQ((*abandoned)[1].session, session_id(3));
  EXPECT_EQ((*abandoned)[0].name, "Doc 2");
  EXPECT_EQ((*abandoned)[0].scenes, 2u);
  EXPECT_EQ((*abandoned)[0].locator, (PackageLocator{*ProjectRootId::from_value(7), "a/b.florn"}));
  EXPECT_EQ((*abandoned)[0].origin, "/x/y.svg");

  const std::string live_text = "this recovery belongs to a live editor";
  EXPECT_EQ(store->read(session_id(4)).error().message(),
            "the recovery state 0190a000-0000-7000-8000-000000000004 could not be read: " + live_text);
  // The store's own session counts as live as well, so it cannot be read through the port,
  // although `read_state` would return it.
  EXPECT_EQ(store->read(session_id(1)).error().message(),
            "the recovery state 0190a000-0000-7000-8000-000000000001 could not be read: " + live_text);
  EXPECT_EQ(store->discard(session_id(4)).error().message(),
            "the recovery state 0190a000-0000-7000-8000-000000000004 could not be read: " + live_text);
  // Discarding the own session is refused with a different error from that for another live
  // session; `release` is the call that removes the own state.
  EXPECT_EQ(store->discard(session_id(1)).error().message(),
            "recovery state could not be written: this session's own recovery state is not abandoned");
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);

  auto recovered = store->read(session_id(2));
  ASSERT_TRUE(recovered) << recovered.error().message();
  EXPECT_EQ(recovered->document.name(), "Doc 2");
  EXPECT_EQ(recovered->summary.session, session_id(2));
  ASSERT_TRUE(store->discard(session_id(2)));
  // Discarding is not repeatable: the second call finds no state and says so. Releasing, just
  // below, may be repeated and succeeds both times.
  EXPECT_EQ(store->discard(session_id(2)).error().message(),
            "no recovery state 0190a000-0000-7000-8000-000000000002 is present");
  ASSERT_TRUE(store->release());
  ASSERT_TRUE(store->release());
  EXPECT_FALSE(scratch.has("0190a000-0000-7000-8000-000000000001.recovery.json"));
}

// The state another session wrote of `document`, as the text of session
// `n` written at `millis`.
std::string foreign_state(const ScratchFolder& scratch, int n, std::string_view millis,
                          const domain::Document& document) {
  std::string text;
  {
    // Session 99 exists only to have a real store produce the text. It is released once the text
    // is copied, which removes its state, so it does not appear in the listings of the tests.
    auto writer = *FileRecoveryStore::open_as(scratch.path(), session_id(99));
    EXPECT_TRUE(writer->record(document, std::nullopt));
    text = scratch.get("0190a000-0000-7000-8000-000000000099.recovery.json");
    EXPECT_TRUE(writer->release());
  }
  const std::string session = session_id(n).to_string();
  // The first occurrence of the id is the session field near the start. Both ids have 36
  // characters, so the replacement shifts nothing.
  text.replace(text.find(session_id(99).to_string()), session.size(), session);
  // 18 is the length of `"writtenAtMillis":` with its quotes and colon, so `at` is the first digit
  // of the number. The next line replaces everything from there up to the following comma.
  const std::size_t at = text.find("\"writtenAtMillis\":") + 18;
  text.replace(at, text.find(',', at) - at, millis);
  return text;
}

std::string state_file(int n) { return session_id(n).to_string() + ".recovery.json"; }

// The writing time becomes the summary's wall-clock time, whose count of
// nanoseconds ends in the year 2262: a state dated later cannot be offered,
// so it is skipped as unreadable and refused when read, and the states
// beside it are still offered.
TEST(FileRecoveryStore, AWritingTimeBeyondTheClockMakesAStateUnreadable) {
  ScratchFolder scratch;
  struct Case {
    int session;
    std::string millis;
    bool readable;
  };
  // A signed 64-bit count of nanoseconds ends at 9223372036854775807, which is 9223372036854 whole
  // milliseconds and a remainder, so one millisecond more no longer fits. The last two values
  // still fit the record's unsigned field but not a signed one; cast to signed, 2^64 - 1 would
  // become -1, a time just before the epoch.
  const Case cases[] = {
      {2, "1767225600000", true},
      {3, "9223372036854", true},          // the clock's last whole millisecond
      {4, "9223372036855", false},
      {5, "9223372036854775808", false},   // 2^63
      {6, "18446744073709551615", false},  // 2^64 - 1
  };
  for (const auto& c : cases) scratch.put(state_file(c.session), foreign_state(scratch, c.session, c.millis, journal_document(7)));

  auto store = *FileRecoveryStore::open_as(scratch.path(), session_id(1));
  auto abandoned = store->abandoned();
  ASSERT_TRUE(abandoned) << abandoned.error().message();
  std::vector<RecoveryId> listed;
  for (const auto& summary : *abandoned) listed.push_back(summary.session);
  EXPECT_EQ(listed, (std::vector<RecoveryId>{session_id(2), session_id(3)}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.millis);
    auto read = store->read(session_id(c.session));
    if (c.readable) {
      ASSERT_TRUE(read) << read.error().message();
      // `std::stoll` is reached for readable cases only. The two largest values would make it
      // throw.
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(read->summary.written.time_since_epoch()).count(),
                std::stoll(c.millis));
      continue;
    }
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), "the recovery state " + session_id(c.session).to_string() +
                                          " could not be read: it was written " + c.millis +
                                          " ms after the epoch, a time this system cannot represent");
  }
}

// The offer lists every state whose record reads; whether its document
// decodes is learnt when it is read, which refuses it.
TEST(FileRecoveryStore, AStateWhoseDocumentDoesNotDecodeIsListedButNotRead) {
  ScratchFolder scratch;
  scratch.put(state_file(2), foreign_state(scratch, 2, "5", journal_document(2)));
  std::string broken = foreign_state(scratch, 3, "5", journal_document(3));
  // Cuts the text from the document field to its end, so the replacement must supply both closing
  // braces, the document's and the state's. The fields before it stay intact, which is why the
  // name can still be listed.
  broken.replace(broken.find("\"document\":"), std::string::npos, "\"document\":{\"schemaVersion\":8}}");
  scratch.put(state_file(3), broken);

  auto store = *FileRecoveryStore::open_as(scratch.path(), session_id(1));
  auto abandoned = store->abandoned();
  ASSERT_TRUE(abandoned) << abandoned.error().message();
  ASSERT_EQ(abandoned->size(), 2u);
  EXPECT_EQ((*abandoned)[1].session, session_id(3));
  EXPECT_EQ((*abandoned)[1].name, "Doc 3");
  EXPECT_TRUE(store->read(session_id(2)));
  auto refused = store->read(session_id(3));
  ASSERT_FALSE(refused);
  // The error gives the path of the state file and the first thing the document lacks, its `id`.
  EXPECT_EQ(refused.error().message(), "the recovery state " + session_id(3).to_string() +
                                           " is not readable as one: the document at \"" +
                                           (scratch.path() / state_file(3)).string() + "\" is not readable as one: missing field `id`");
}

// A state whose document the reader would refuse (here an override's
// opacity beyond the f32 range, written as null) is never written: the
// state before it stays the one offered after a crash.
TEST(FileRecoveryStore, AStateItsReaderWouldRefuseIsNotWritten) {
  ScratchFolder scratch;
  auto store = *FileRecoveryStore::open_as(scratch.path(), session_id(1));
  ASSERT_TRUE(store->record(journal_document(1), std::nullopt));

  const domain::Document good = journal_document(2);
  domain::SceneInstance instance;
  // The instance sits in the first scene and shows the second, so the scene does not contain
  // itself and the opacity is the one thing wrong with the document.
  instance.scene = good.scenes()[1].id();
  instance.size = {10, 10};
  instance.overrides.set({domain::NodeId::fresh()},
                         domain::OverrideValue{domain::OverrideValue::Opacity{std::numeric_limits<float>::infinity()}});
  const domain::Node node = domain::layout::testing::make_node(domain::NodeData{instance});
  // A copy of the scenes is changed and a new document built from it; `good` itself stays as it
  // was.
  std::vector<domain::Scene> scenes = good.scenes();
  ASSERT_TRUE(scenes[0].push_root(node));
  const domain::Document bad(good.id(), good.schema_version(), good.name(), scenes, good.styles(), good.pixel_grid(),
                             good.snap_to_pixel(), good.themes(), good.active_theme_name(), good.libraries());
  const std::string before = scratch.get(state_file(1));
  auto refused = store->record(bad, std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            fmt::format("recovery state could not be written: the document at \"{}\" failed structural validation: "
                        "[DocumentValidationError {{ location: \"scenes[0].nodes.{}.data.overrides[0].opacity\", "
                        "problem: \"opacity must be finite and between zero and one\" }}]",
                        (scratch.path() / state_file(1)).string(), node.id));
  // The refusal has to come before the file is touched: the bytes are compared, not only the name
  // read back.
  EXPECT_EQ(scratch.get(state_file(1)), before);
  auto kept = store->read_state(session_id(1));
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(kept->name, "Doc 1");
}

TEST(FileRecoveryStore, RecordedAssetsAreCopiedAndChecked) {
  ScratchFolder scratch;
  auto store = *FileRecoveryStore::open_as(scratch.path(), session_id(1));
  const Bytes image{'p', 'n', 'g'};
  // An asset's id is derived from its bytes, so a copy can be checked against the id alone.
  const AssetId id = AssetId::from_content(image);
  ASSERT_TRUE(store->record(journal_document(1), std::nullopt));
  const std::string before = scratch.get("0190a000-0000-7000-8000-000000000001.recovery.json");

  const auto document = journal_document(2, id);
  // Fails on the missing source. The next call has a source that returns "x" for this id, and
  // fails because those bytes do not give the id.
  EXPECT_EQ(store->record_with_assets(document, std::nullopt, nullptr).error().message(),
            fmt::format("recovery state could not be written: no source for recovered asset {}", id));
  EXPECT_EQ(store->record_with_assets(document, std::nullopt,
                                      std::make_shared<storage::testing::MapAssetSource>(std::map<AssetId, Bytes>{{id, Bytes{'x'}}}))
                .error()
                .message(),
            fmt::format("recovery state could not be written: recovered asset {} failed verification", id));
  // Neither refusal replaced the state, so no state on disk refers to an asset the folder does not
  // hold.
  EXPECT_EQ(scratch.get("0190a000-0000-7000-8000-000000000001.recovery.json"), before);

  ASSERT_TRUE(store->record_with_assets(document, std::nullopt,
                                        std::make_shared<storage::testing::MapAssetSource>(std::map<AssetId, Bytes>{{id, image}})));
  // Loads through the journal's own asset source, which shows that the bytes were copied into the
  // folder and no longer depend on the source passed in.
  EXPECT_EQ(store->assets()->load(id), image);
  struct stat status{};
  ASSERT_EQ(::stat((scratch.path() / "assets").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

TEST(FileRecoveryStore, ASharedTemporaryFolderMustBePrivate) {
  ScratchFolder scratch;
  base_testing::ScopedEnvironment environment;
  // Makes the scratch folder the runtime folder, so that the recovery folder below it falls under
  // the ownership and permission check.
  environment.set("XDG_RUNTIME_DIR", scratch.path().string());
  // The mode is set by a separate `chmod`, because the umask would take bits away from the mode at
  // creation.
  std::filesystem::create_directory(scratch.path() / "florn-recovery");
  ::chmod((scratch.path() / "florn-recovery").c_str(), 0777);
  auto refused = FileRecoveryStore::open_as(scratch.path() / "florn-recovery", session_id(1));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().ends_with("must belong to this user and be writable by nobody else"))
      << refused.error().message();
  ::chmod((scratch.path() / "florn-recovery").c_str(), 0700);
  EXPECT_TRUE(FileRecoveryStore::open_as(scratch.path() / "florn-recovery", session_id(1)));
}

// A recording process killed at random moments: another store always finds
// the session abandoned, a document at least as new as the last one
// reported, and every asset it references.
TEST(FileRecoveryStore, SurvivesKillsAtRandomMoments) {
  ScratchFolder scratch;
  const auto folder = scratch.path();
  const RecoveryId recorder = session_id(9);
  // Size and content both follow from `n`, so the expected bytes can be computed again from the
  // document's number: 600 gives 152 bytes, each of value 88. Assets repeat after 512 numbers.
  const auto asset_of = [](std::uint64_t n) { return Bytes(64 + n % 512, static_cast<std::uint8_t>(n)); };
  // The seed is fixed, so the delays are the same in each run; where in a recording the kill lands
  // still depends on the system.
  std::mt19937 random(20261217);
  std::uint64_t next = 1;
  for (int round = 0; round < 200; ++round) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      auto store = FileRecoveryStore::open_as(folder, recorder);
      if (!store) ::_exit(3);
      // Records without end until killed. Exit codes 3, 4 and 5 tell a failed open, record or
      // report apart in the status checked below.
      for (std::uint64_t n = next;; ++n) {
        const Bytes bytes = asset_of(n);
        const AssetId id = AssetId::from_content(bytes);
        auto source = std::make_shared<storage::testing::MapAssetSource>(std::map<AssetId, Bytes>{{id, bytes}});
        if (!(*store)->record_with_assets(journal_document(n, id, 1 + int(n % 3)), std::nullopt, source)) ::_exit(4);
        // The number is reported only after the recording has returned, so a number in the pipe
        // stands for a state that must survive.
        if (::write(report[1], &n, sizeof n) != sizeof n) ::_exit(5);
      }
    }
    ::close(report[1]);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the recording process stopped on its own: " << status;
    // Starts from the document recovered in the round before. If the child dies before reporting
    // anything, that older state must still be there. The loop below then takes the last complete
    // number; it ends because the parent closed its write end and the child is dead.
    std::uint64_t last = next - 1;
    std::uint64_t value = 0;
    while (::read(report[0], &value, sizeof value) == sizeof value) last = value;
    ::close(report[0]);
    if (last == 0) continue;  // killed before its first record

    auto reader = *FileRecoveryStore::open_as(folder, session_id(1));
    auto abandoned = reader->abandoned();
    ASSERT_TRUE(abandoned) << abandoned.error().message();
    // The reader has recorded nothing under session 1, so the killed recorder is the only entry.
    ASSERT_EQ(abandoned->size(), 1u) << "round " << round;
    EXPECT_EQ((*abandoned)[0].session, recorder);
    auto recovered = reader->read(recorder);
    ASSERT_TRUE(recovered) << "round " << round << ": " << recovered.error().message();
    // Skips the four characters of "Doc " to get the number.
    const std::uint64_t shown = std::stoull(recovered->document.name().substr(4));
    // The recovered document may be newer than the last report, since the kill can fall between
    // the finished recording and the write to the pipe: 41 reported and 42 found is correct, 40
    // found is a loss.
    ASSERT_GE(shown, last) << "round " << round;
    // The scene count follows from the number as in the recorder, so a mixture of two documents
    // would show up here or in the asset check.
    ASSERT_EQ(recovered->document.scenes().size(), 1 + shown % 3);
    for (const auto& id : recovered->document.referenced_assets()) {
      ASSERT_EQ(reader->assets()->load(id), asset_of(shown)) << "round " << round;
    }
    // The dead session's lock is free at once.
    ASSERT_TRUE(FileRecoveryStore::open_as(folder, recorder)) << "round " << round;
    // Carries on from the recovered number, not from the reported one, so numbers keep rising and
    // `next - 1` is the right lower bound for the next round.
    next = shown + 1;
  }
}

}  // namespace
}  // namespace florn::infrastructure::recovery
