/*
 * Exercises staged package saves on real folders, checking both the returned error text and what
 * is left on disk. Small helpers build documents, address them by a path under one root and run
 * prepare and commit in one go; a test that needs something to happen between the two steps holds
 * the prepared save itself. A store remembers what it last saw of a package, through an open or
 * its own save, and a later save is judged against that. The order of open, outside change,
 * prepare and commit therefore decides the outcome in the conflict tests. The size tests derive
 * their documents from measured file sizes, so they follow the write limit.
 */
#include "infrastructure/storage/package_save.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "base/system/testing/small_disk.hpp"
#include "base/text/quoted.hpp"
#include "domain/scene/command/command.hpp"
#include "infrastructure/format/document_json.hpp"
#include "infrastructure/recovery/file_recovery_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "infrastructure/storage/testing/test_processes_and_assets.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using domain::Document;
using domain::Scene;
using domain::SceneCamera;
using testing::ScratchFolder;

// The stores here are opened on one folder, and root id 1 addresses it, so `relative` is a path
// below that folder.
PackageLocator at(std::string relative) { return PackageLocator{*ProjectRootId::from_value(1), std::move(relative)}; }

// Scene i gets its camera at x = i, so the default two scenes, "Scene 1" and "Scene 2", sit at x 0
// and 1 and differ in content as well as in name.
Document document_named(std::string name, int scenes = 2) {
  Document base = Document::untitled();
  for (int i = 0; i < scenes; ++i) {
    base.add_scene(Scene::new_with_root("Scene " + std::to_string(i + 1),
                                        SceneCamera{SceneCamera::Orthographic{{float(i), 0.0F}, 1.0F}}));
  }
  // The name is set by building a second document from the parts of the first; id, scenes and
  // settings are carried over unchanged.
  return Document(base.id(), base.schema_version(), std::move(name), base.scenes(), base.styles(), base.pixel_grid(),
                  base.snap_to_pixel(), base.themes(), base.active_theme_name(), base.libraries());
}

// Serialised form, used to compare a saved document with its reopened copy; a mismatch then shows
// up as readable JSON in the test output.
std::string text_of(const Document& document) { return json::to_text(*format::document_to_json_value(document)); }

// Runs both halves of a save with nothing in between. A failure of either half comes back through
// the same result, so a test that must know which half refused calls `prepare_package_save`
// itself.
base::Result<void, application::documents::DocumentStoreError> save(const ScopedPackageStore& store,
                                                                    const PackageLocator& locator,
                                                                    const Document& document) {
  // Returns early with the prepare error; past this line a staging folder exists, and the commit
  // consumes the prepared save.
  FLORN_TRY(auto prepared, prepare_package_save(store, locator, document));
  return std::move(*prepared).commit();
}

// Lists one level, hidden files included, so leftover staging folders and lock files show up in
// the comparisons. Throws when the folder does not exist.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // Directory iteration has no defined order; without the sort the comparisons with fixed lists
  // would depend on the file system.
  std::sort(names.begin(), names.end());
  return names;
}

using testing::in_child_process;

// The target's parent "sub" does not exist beforehand, so this also covers the creation of missing
// folders on the way.
TEST(PackageSave, NewFolderPackageIsCreatedCompleteAndReopensEqual) {
  ScratchFolder scratch;
  const Document document = document_named("Two scenes");
  auto store = *ScopedPackageStore::open({scratch.path()});
  ASSERT_TRUE(save(*store, at("sub/new.florn"), document));

  const auto mode = [&](const char* relative) {
    // Zeroed first, so that a failed stat yields mode 0 and fails the comparison instead of
    // reading garbage.
    struct stat status{};
    ::stat((scratch.path() / relative).c_str(), &status);
    // Drops the file type bits and keeps the permission bits, including setuid, setgid and sticky.
    return status.st_mode & 07777;
  };
  EXPECT_EQ(mode("sub"), 0700u);
  EXPECT_EQ(mode("sub/new.florn"), 0700u);
  // The lock file stays behind after a commit, while the staging folder must be gone.
  EXPECT_EQ(names_in(scratch.path() / "sub"), (std::vector<std::string>{".florn-save.lock", "new.florn"}));
  // An exact list: a pending file or the staging folder's own lock file copied into the package
  // would fail here.
  EXPECT_EQ(names_in(scratch.path() / "sub" / "new.florn"), (std::vector<std::string>{"document.json", "scenes"}));
  // Relies on `package_files_of` putting document.json last, after the scene files.
  EXPECT_EQ(scratch.get("sub/new.florn/document.json"), (*package_files_of(document)).back().bytes);

  auto reopened = store->open_document(at("sub/new.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_EQ(text_of(*reopened), text_of(document));
  // Saving again over what this store saw is no conflict.
  ASSERT_TRUE(save(*store, at("sub/new.florn"), document_named("Renamed")));
}

TEST(PackageSave, SavingOntoAZipKeepsItAZip) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  // Commits a zip with no entries, so the target is already a zip file when the save reaches it; a
  // new path would become a folder, as in the test above.
  ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "z.florn", true)).commit());
  const Document document = document_named("Zipped");
  auto saved = save(*store, at("z.florn"), document);
  ASSERT_TRUE(saved) << saved.error().message();
  ASSERT_TRUE(std::filesystem::is_regular_file(scratch.path() / "z.florn"));
  // Reads the archive with a separate tool, so the check does not rest on the code that wrote it.
  // Without zipinfo installed the listing stays empty and the expectations below fail.
  FILE* pipe = ::popen(("zipinfo " + (scratch.path() / "z.florn").string()).c_str(), "r");
  std::string listing;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, got);
  ::pclose(pipe);
  EXPECT_NE(listing.find("-rw-r--r--"), std::string::npos) << listing;
  // Deflated, and dated 1 January 1980, the earliest date a zip entry can hold; the entry's date
  // therefore does not depend on when the save ran.
  EXPECT_NE(listing.find("defN 80-Jan-01 00:00 document.json"), std::string::npos) << listing;
  auto reopened = store->open_document(at("z.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_EQ(text_of(*reopened), text_of(document));
}

TEST(PackageSave, RefusalsWriteNothing) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  // Two scenes with one id do not validate.
  Document one = document_named("Bad", 1);
  std::vector<Scene> twice{one.scenes()[0], one.scenes()[0]};
  // The constructor accepts the duplicate scene, so the fault first surfaces when the save
  // validates the document.
  const Document invalid(one.id(), 8, "Bad", twice, one.styles(), true, false, {}, std::nullopt, {});
  // Both "deep" and "deep/er" are missing; the check that "deep" is absent afterwards shows that
  // validation comes before any folder is made.
  auto refused = prepare_package_save(*store, at("deep/er/x.florn"), invalid);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<application::documents::DocumentStoreErrorCases::Invalid>())
      << refused.error().message();
  EXPECT_FALSE(scratch.has("deep"));

  // Abort removes the staging folder and the folders it created, nothing else.
  auto prepared = prepare_package_save(*store, at("a/b/x.florn"), document_named("Fine"));
  ASSERT_TRUE(prepared) << prepared.error().message();
  // The one entry is the staging folder. The save lock file is not there yet, because the lock is
  // taken by the commit and not by the prepare.
  EXPECT_EQ(names_in(scratch.path() / "a" / "b").size(), 1u);
  std::move(**prepared).abort();
  EXPECT_FALSE(scratch.has("a"));
}

// A disk with no room for one more folder refuses the staging folder
// itself: the save says its staging could not be made, and why, and leaves
// nothing behind. The disk's words alone read as if the package's own
// files had failed to be written.
TEST(PackageSave, AStagingFolderThatCannotBeMadeIsNamedAsTheSavesCause) {
  const base_testing::SmallDisk disk(1024 * 1024, 8);
  // The skip returns from the test, so nothing below runs against an ordinary folder where the
  // disk is not mounted.
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small disk needs root";
  auto store = *ScopedPackageStore::open({disk.path()});
  std::vector<std::string> files = disk.use_up_files();
  ASSERT_FALSE(files.empty());
  // Sorted to match `names_in`, which the last check compares it with.
  std::sort(files.begin(), files.end());
  auto saved = save(*store, at("x.florn"), document_named("Full"));
  ASSERT_FALSE(saved);
  // Pins the order of the message: the target's path, then the step that failed, then the system's
  // reason.
  EXPECT_EQ(saved.error().message(), "the document at " + base::quoted_path((disk.path() / "x.florn").native()) +
                                         " could not be written: could not create save staging: No space left on "
                                         "device");
  // The same names as before the save, so neither a staging folder nor a lock file was left.
  EXPECT_EQ(names_in(disk.path()), files);
}

// Sums file contents alone, without names or container overhead; this is the measure the write
// limit is compared with here.
std::uint64_t bytes_of(const std::vector<PackageFile>& files) {
  std::uint64_t total = 0;
  for (const auto& file : files) total += file.bytes.size();
  return total;
}

// A save writes pretty files while they fit the write limit, compact ones
// once the pretty ones would pass it, and is refused only when even the
// compact files pass it; each bound holds at its exact size.
TEST(PackageSave, FilesArePrettyWithinTheWriteLimitAndCompactPastIt) {
  // An empty name makes this the baseline: a name of n plain letters then adds exactly n bytes to
  // either form.
  const Document small = document_named("", 1);
  const std::uint64_t pretty = bytes_of(*package_files_of(small));
  const std::uint64_t compact = *compact_package_bytes(small);
  ASSERT_LT(compact, pretty);
  // 'n' needs no JSON escape, so each letter costs one byte. The other fields must serialise to
  // the same length as in `small`, or the sums below would be off.
  const auto named = [&](std::uint64_t length) {
    return Document(small.id(), 8, std::string(length, 'n'), small.scenes(), small.styles(), small.pixel_grid(),
                    small.snap_to_pixel(), {}, std::nullopt, {});
  };
  struct Case {
    std::uint64_t name_length;
    bool written_pretty;
    bool written;
  };
  // If pretty were 1000 bytes and compact 600, a name of limit - 1000 fills the limit exactly in
  // pretty form. One letter more puts pretty one byte over, and the compact files have 399 bytes
  // to spare. A name of limit - 600 fills the limit in compact form, and one more letter is
  // refused.
  const Case cases[] = {
      {kDocumentWriteLimit - pretty, true, true},
      {kDocumentWriteLimit - pretty + 1, false, true},
      {kDocumentWriteLimit - compact, false, true},
      {kDocumentWriteLimit - compact + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name_length);
    auto files = files_for_save(named(c.name_length), "/p/document.json");
    if (!c.written) {
      ASSERT_FALSE(files);
      EXPECT_EQ(files.error().message(),
                "the document at \"/p/document.json\" could not be written: document exceeds the 67108864-byte write "
                "limit");
      continue;
    }
    ASSERT_TRUE(files) << files.error().message();
    EXPECT_EQ(bytes_of(*files), (c.written_pretty ? pretty : compact) + c.name_length);
    EXPECT_LE(bytes_of(*files), kDocumentWriteLimit);
    for (const auto& file : *files) {
      // Tells the forms apart by their opening: pretty files break the line after the brace and
      // indent by two spaces. Each file is checked, so a mix of forms within one package fails.
      EXPECT_EQ(file.bytes.starts_with("{\n  \""), c.written_pretty) << file.name;
      EXPECT_TRUE(file.bytes.ends_with("}\n")) << file.name;
    }
  }
}

// A path of `points` short straight runs: its pretty form is several times
// its compact one, as every number takes a line of its own.
domain::Node zigzag_path(int points) {
  std::vector<base::Vec2> corners;
  // x alternates 0, 1, 0, 1 while y stays 0, so consecutive corners differ and each number is
  // short.
  for (int k = 0; k < points; ++k) corners.push_back({float(k % 2), 0.0F});
  domain::Path path;
  path.subpaths = {domain::Subpath::polyline(corners, false)};
  domain::Node node;
  node.id = domain::NodeId::fresh();
  node.name = "Zigzag";
  node.data = domain::NodeData{std::move(path)};
  return node;
}

// A document grown by edits past what pretty files can hold within the
// write limit is saved compact, reopens equal, and the journal holds it.
TEST(PackageSave, ADocumentEditedPastThePrettyLimitIsSavedReopenedAndJournaled) {
  ScratchFolder scratch;
  Document document = document_named("Large", 1);
  const domain::SceneId scene = document.scenes()[0].id();
  const domain::NodeId root = document.scenes()[0].root();
  // Each call builds a new node with a fresh id and puts it first under the scene's root, so
  // repeated inserts do not clash.
  const auto insert = [&] {
    return domain::command::Command::apply(
        domain::command::InsertNode{scene, root, 0, domain::command::Boxed<domain::Node>(zigzag_path(2000))}, document);
  };
  // Measures the file size before and after one insert to learn what a path costs in pretty form,
  // rather than assuming a figure that a format change would break.
  const std::uint64_t empty = bytes_of(*package_files_of(document));
  ASSERT_TRUE(insert());
  const std::uint64_t per_path = bytes_of(*package_files_of(document)) - empty;
  // Division rounds down, so + 1 is needed to pass the limit and + 2 leaves a margin. With 100,000
  // bytes per path, 67,108,864 / 100,000 gives 671, and 673 paths come to 67,300,000 bytes.
  const std::uint64_t paths = kDocumentWriteLimit / per_path + 2;
  // Starts at 1 because the measuring insert above already added the first path.
  for (std::uint64_t i = 1; i < paths; ++i) ASSERT_TRUE(insert());
  ASSERT_GT(empty + paths * per_path, kDocumentWriteLimit);
  // Keeps the compact form far from the limit, so the save below can succeed only by switching
  // forms and not by a narrow fit.
  ASSERT_LT(*compact_package_bytes(document), kDocumentWriteLimit / 2);

  auto store = *ScopedPackageStore::open({scratch.path()});
  auto saved = save(*store, at("large.florn"), document);
  ASSERT_TRUE(saved) << saved.error().message();
  const std::string scene_file = "large.florn/scenes/" + scene.to_string() + ".json";
  const std::string index = scratch.get("large.florn/document.json");
  // A quote straight after the brace marks the compact form; a pretty file has a line break there.
  EXPECT_TRUE(index.starts_with("{\"")) << index.substr(0, 40);
  EXPECT_LE(index.size() + scratch.get(scene_file).size(), kDocumentWriteLimit);
  auto reopened = store->open_document(at("large.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_TRUE(*reopened == document);

  const auto session = *application::recovery::RecoveryId::from_str("0190a000-0000-7000-8000-000000000001");
  auto journal = recovery::FileRecoveryStore::open_as(scratch.path() / "recovery", session);
  ASSERT_TRUE(journal) << journal.error().message();
  // Records the reopened copy, so the journal receives what came back from disk, and the last
  // comparison covers the whole chain from save to recovery.
  auto recorded = (*journal)->record(*reopened, at("large.florn"));
  ASSERT_TRUE(recorded) << recorded.error().message();
  // Reads back under the id the journal was opened with.
  auto state = (*journal)->read_state(session);
  ASSERT_TRUE(state) << state.error().message();
  auto recovered = decode_document_value(std::move(state->document), scratch.path() / "recovery");
  ASSERT_TRUE(recovered) << recovered.error().message();
  EXPECT_TRUE(*recovered == document);
}

// Another writer may store a document within the read budget in fewer
// bytes than this build writes it ("0.1" for an f32 this build writes in
// full). One that could not be written back within the write limit is
// refused when it opens, naming that limit, rather than at its first save.
TEST(PackageSave, AnOpenThatCouldNotBeSavedBackIsRefusedNamingTheWriteLimit) {
  ScratchFolder scratch;
  const base::Vec2 tenth{0.1F, 0.1F};
  domain::Subpath curves{tenth, {}, false};
  // Each cubic holds three points, thus six numbers: 420,000 segments give 2,520,000 of them.
  // "0.10000000149011612" is 16 characters longer than "0.1", so shortening them saves about 40
  // million bytes.
  curves.segments.assign(420000, domain::Segment{domain::Segment::Cubic{tenth, tenth, tenth}});
  domain::Path path;
  path.subpaths = {std::move(curves)};
  // Borrowed for its id and name; the two-point path is replaced on the next line.
  domain::Node node = zigzag_path(2);
  node.data = domain::NodeData{std::move(path)};
  Document document = document_named("Foreign", 1);
  ASSERT_TRUE(domain::command::Command::apply(
      domain::command::InsertNode{document.scenes()[0].id(), document.scenes()[0].root(), 0,
                                  domain::command::Boxed<domain::Node>(std::move(node))},
      document));

  // The files as this build writes them (compact: about 67 MB), stored with
  // the short numbers (about 29 MB).
  std::uint64_t stored = 0;
  const auto files = package_files_of(document);
  constexpr std::string_view kWritten = "0.10000000149011612";
  for (const auto& file : *files) {
    std::string shorter;
    shorter.reserve(file.bytes.size() / 2);
    std::size_t from = 0;
    // Copies the text between matches and puts "0.1" in place of each match. Inside this loop `at`
    // is a position and hides the locator helper of the same name.
    for (std::size_t at = file.bytes.find(kWritten); at != std::string::npos; at = file.bytes.find(kWritten, from)) {
      shorter.append(file.bytes, from, at - from);
      shorter += "0.1";
      from = at + kWritten.size();
    }
    // Adds the tail after the last match, or the whole file when it has no match.
    shorter.append(file.bytes, from);
    stored += shorter.size();
    scratch.put("foreign.florn/" + file.name, shorter);
  }
  // Both bounds are needed: too large to write back, yet within the read budget. Otherwise the
  // open could succeed, or be refused for the reading limit instead.
  ASSERT_GT(bytes_of(*files), kDocumentWriteLimit);
  ASSERT_LE(stored, kDocumentReadBudget);

  auto store = *ScopedPackageStore::open({scratch.path()});
  auto opened = store->open_document(at("foreign.florn"));
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message(), "the document at " + base::quoted_path((scratch.path() / "foreign.florn" /
                                                                                "document.json").native()) +
                                          " cannot be opened by this build: document exceeds the 67108864-byte "
                                          "write limit");
}

// Covers both moments at which a foreign change can be noticed: before the save is prepared, and
// between prepare and commit.
TEST(PackageSave, ChangesByAnotherProcessAreNeverOverwritten) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  ASSERT_TRUE(save(*store, at("p.florn"), document_named("Mine")));
  ASSERT_TRUE(store->open_document(at("p.florn")));

  // Another process changes one byte of a scene file after the open.
  const auto scenes = names_in(scratch.path() / "p.florn" / "scenes");
  const std::string scene = "p.florn/scenes/" + scenes[0];
  ASSERT_TRUE(in_child_process([&] {
    std::string bytes = scratch.get(scene);
    // The file ends in "}\n"; the newline becomes a space and a new newline is added. The JSON
    // still parses to the same scene, so the refusal must come from the changed bytes and not from
    // a decoding error.
    bytes[bytes.size() - 1] = ' ';
    scratch.put(scene, bytes + "\n");
    return true;
  }));
  auto refused = prepare_package_save(*store, at("p.florn"), document_named("Mine again"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "the document at \"" + (scratch.path() / "p.florn").string() +
                                           "\" could not be written: " + std::string(kSaveConflictText));

  // Prepare, then a foreign commit from a fresh store in another process.
  auto fresh = *ScopedPackageStore::open({scratch.path()});
  ASSERT_TRUE(fresh->open_document(at("p.florn")));
  auto prepared = prepare_package_save(*fresh, at("p.florn"), document_named("Late"));
  ASSERT_TRUE(prepared) << prepared.error().message();
  // The other store has not opened the package, and its save is still expected to succeed; that
  // makes the prepared save stale.
  ASSERT_TRUE(in_child_process([&] {
    auto other = ScopedPackageStore::open({scratch.path()});
    return other && save(**other, at("p.florn"), document_named("Foreign")).has_value();
  }));
  // Taken before the late commit, to show afterwards that the refused commit left the foreign file
  // as it was.
  const std::string foreign = scratch.get("p.florn/document.json");
  auto committed = std::move(**prepared).commit();
  ASSERT_FALSE(committed);
  EXPECT_TRUE(committed.error().message().ends_with(kSaveConflictText));
  EXPECT_EQ(scratch.get("p.florn/document.json"), foreign);
  EXPECT_NE(foreign.find("Foreign"), std::string::npos);
  // The refused commit also removed its staging folder; the lock file is what remains beside the
  // package.
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{".florn-save.lock", "p.florn"}));
}

// Runs three kinds of loss at two moments, six combinations, each in its own scratch folder. The
// reason is expected to be the same whether prepare or commit finds the loss.
TEST(PackageSave, APackageGoneSinceItsOpenIsRefusedAsGoneNotAsChangedOrUnreadable) {
  struct Case {
    const char* name;
    // Removes (part of) the package at `package`; gives the refusal's reason.
    std::function<std::string(const std::filesystem::path&)> remove;
  };
  const std::vector<Case> cases = {
      {"the whole package",
       [](const std::filesystem::path& package) {
         std::filesystem::remove_all(package);
         return std::string(kPackageGoneText);
       }},
      {"its document file",
       [](const std::filesystem::path& package) {
         std::filesystem::remove(package / "document.json");
         return std::string(kPackageGoneText);
       }},
      {"its scene files",
       [](const std::filesystem::path& package) {
         // The names have to be read before the folder is removed, as the expected message quotes
         // the first of them in sorted order.
         const auto scenes = names_in(package / "scenes");
         std::filesystem::remove_all(package / "scenes");
         return "SaveConflict: this document changed in another window; reopen it or save to another path; no "
                "window changed it: \"scenes/" +
                scenes.at(0) + "\" is gone from the package, so save to another path";
       }},
  };
  for (const bool at_commit : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (at_commit ? " before the commit" : " before the save"));
      ScratchFolder scratch;
      auto store = *ScopedPackageStore::open({scratch.path()});
      ASSERT_TRUE(save(*store, at("p.florn"), document_named("Mine")));
      ASSERT_TRUE(store->open_document(at("p.florn")));
      const auto package = scratch.path() / "p.florn";
      const std::string shown = "the document at \"" + package.string() + "\" could not be written: ";
      std::unique_ptr<PreparedPackageSave> prepared;
      // Staged while the package is still whole, so the removal below falls between prepare and
      // commit.
      if (at_commit) {
        auto staged = prepare_package_save(*store, at("p.florn"), document_named("Mine again"));
        ASSERT_TRUE(staged) << staged.error().message();
        prepared = std::move(*staged);
      }
      const std::string reason = c.remove(package);
      if (at_commit) {
        auto committed = std::move(*prepared).commit();
        ASSERT_FALSE(committed);
        EXPECT_EQ(committed.error().message(), shown + reason);
      } else {
        auto refused = prepare_package_save(*store, at("p.florn"), document_named("Mine again"));
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), shown + reason);
      }
      // Another path takes the document.
      EXPECT_TRUE(save(*store, at("q.florn"), document_named("Mine again")));
    }
  }
}

// Builds by hand the state a killed commit leaves, then checks that the next commit in the same
// parent folder completes it.
TEST(PackageSave, ACopyCutShortIsFinishedByTheNextCommit) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  const Document old_document = document_named("Old");
  ASSERT_TRUE(save(*store, at("p.florn"), old_document));
  // A commit that died after its first scene file: the marked staging folder
  // holds the whole new package, the target a mix of old and new.
  const Document new_document = document_named("New", 3);
  // Follows the naming pattern of `reserve_save_staging`: a process id, then 32 hex digits.
  const std::string stage = ".florn-save-stage-999999-00000000000000000000000000000000";
  const auto files = *package_files_of(new_document);
  for (const auto& file : files) scratch.put(stage + "/" + file.name, file.bytes);
  // The marker's content names the package the copy was going to. It sets this folder apart from
  // abandoned staging, which would be deleted and not finished.
  scratch.put(stage + "/.florn-committing", "p.florn");
  // document.json comes last in the list, so the first entry is a scene file: the target now has
  // one new scene beside its old index.
  scratch.put("p.florn/" + files[0].name, files[0].bytes);

  // Saves a different package on purpose: the recovery belongs to the shared parent folder, not to
  // the target being saved.
  ASSERT_TRUE(save(*store, at("q.florn"), document_named("Other")));
  EXPECT_FALSE(scratch.has(stage));
  auto reopened = store->open_document(at("p.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  // The whole new document, with its three scenes, must have arrived, not the old one and not a
  // mix.
  EXPECT_EQ(text_of(*reopened), text_of(new_document));
}

}  // namespace
}  // namespace florn::infrastructure::storage
