/*
 * Exercises the welcome access against real files in a scratch folder, with a store that has one
 * approved root. The tests check results together with what is left on disk: the exact list text,
 * the permission bits and the lock file. One test forks two processes that open packages against
 * the same list, and the last reads list files directly without a store.
 */
#include "infrastructure/welcome/local_welcome_access.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::welcome {
namespace FLORN_UNIT {

using application::welcome::RecentProject;
using storage::testing::ScratchFolder;

// Members are initialised in declaration order, so scratch must come first: root and recent are
// built from its path. Destruction runs in reverse, which releases access and store before
// scratch.
struct WelcomeFixture {
  ScratchFolder scratch;
  std::filesystem::path root = scratch.path() / "projects";
  std::filesystem::path recent = scratch.path() / "data" / "florn" / "recent-projects.json";
  std::shared_ptr<storage::ScopedPackageStore> store;
  std::unique_ptr<LocalWelcomeAccess> access;

  WelcomeFixture() {
    // Only the project root is made here. The "data/florn" folder is left out, so the first read
    // of the recent list meets a missing folder and the first create has to make it.
    std::filesystem::create_directory(root);
    store = *storage::ScopedPackageStore::open({root});
    access = std::make_unique<LocalWelcomeAccess>(store, recent);
  }
};

TEST(LocalWelcomeAccess, CreateOpenAndRecents) {
  WelcomeFixture f;
  EXPECT_EQ(f.access->recents(), std::vector<RecentProject>{});
  auto created = f.access->create(f.root, "First");
  ASSERT_TRUE(created) << created.error();
  const auto first = f.root / "First.florn";
  EXPECT_EQ(created->locator.relative, "First.florn");
  const auto& document = created->opened.document;
  ASSERT_EQ(document.scenes().size(), 1u);
  EXPECT_EQ(document.scenes()[0].name(), "Scene 1");
  EXPECT_EQ(document.name(), "First");
  EXPECT_EQ(document.styles().size(), 23u);
  EXPECT_TRUE(document.themes().empty());

  // The text is compared byte for byte, which also fixes the compact form without blanks or a
  // final newline.
  EXPECT_EQ(f.scratch.get("data/florn/recent-projects.json"), "[\"" + first.string() + "\"]");
  struct stat status{};
  ASSERT_EQ(::stat(f.recent.parent_path().c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permission bits, including set-id and sticky.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_TRUE(f.scratch.has("data/florn/recent-projects.lock"));
  ASSERT_EQ(::stat(f.recent.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  ASSERT_TRUE(f.access->create(f.root, "Second"));
  // The refused create must leave the list alone; the comparison below would show a change.
  EXPECT_EQ(f.access->create(f.root, "First").error(), "A project already exists at " + first.string());
  // After the second create the order is Second, First. Opening First moves it to the front,
  // giving two entries and not three.
  ASSERT_TRUE(f.access->open(first));
  const auto second = f.root / "Second.florn";
  EXPECT_EQ(f.scratch.get("data/florn/recent-projects.json"),
            "[\"" + first.string() + "\",\"" + second.string() + "\"]");

  // Deleting the package does not remove its entry; it stays in place and is reported as
  // unavailable.
  std::filesystem::remove_all(second);
  EXPECT_EQ(f.access->recents(), (std::vector<RecentProject>{{first, true}, {second, false}}));
  EXPECT_TRUE(f.access->open(f.scratch.path() / "elsewhere.florn").error().is<application::documents::DocumentStoreErrorCases::Unavailable>());
}

TEST(LocalWelcomeAccess, ProjectNamesAreChecked) {
  WelcomeFixture f;
  const std::string refusal = "Project name must be non-empty, at most 249 UTF-8 bytes, and contain no path separators";
  // The 250-byte name is the shortest one refused for its length.
  for (const std::string& name : std::vector<std::string>{"", "   ", ".", "..", "a/b", "a\\b", std::string(250, 'n')}) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(f.access->create(f.root, name).error(), refusal);
  }
  // 249 bytes pass the name check ("<name>.florn" is then 255 bytes, the
  // longest name the file system takes).
  auto longest = f.access->create(f.root, std::string(249, 'n'));
  EXPECT_TRUE(longest) << longest.error();
}

TEST(LocalWelcomeAccess, TwoProcessesOpeningAtOnceLoseNoEntries) {
  WelcomeFixture f;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(f.access->create(f.root, "p" + std::to_string(i)));
  std::vector<pid_t> children;
  // The first child opens p0 to p3 and the second p4 to p7.
  for (int c = 0; c < 2; ++c) {
    const pid_t child = ::fork();
    if (child == 0) {
      // Each child builds its own store and access, so the in-process mutex is not shared and the
      // lock file alone orders their updates.
      auto store = storage::ScopedPackageStore::open({f.root});
      LocalWelcomeAccess access(*store, f.recent);
      for (int i = c * 4; i < c * 4 + 4; ++i) {
        // Leaving through _exit skips destructors and exit handlers, so a child does not run the
        // clean-up of the fixture it inherited from the parent.
        if (!access.open(f.root / ("p" + std::to_string(i) + ".florn"))) ::_exit(1);
      }
      ::_exit(0);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto list = read_recent_list(f.recent);
  ASSERT_TRUE(list) << list.error();
  // The order depends on how the two processes interleave, so only the count is compared.
  EXPECT_EQ(list->size(), 8u);
}

TEST(LocalWelcomeAccess, GrantKeepsOrAddsIds) {
  WelcomeFixture f;
  std::filesystem::create_directory(f.scratch.path() / "more");
  // Granting a folder that is already a root returns its existing id 1, while a new folder gets
  // the next one, 2.
  auto same = f.access->grant(f.root);
  ASSERT_TRUE(same) << same.error();
  EXPECT_EQ(same->id.value(), 1u);
  auto added = f.access->grant(f.scratch.path() / "more");
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->id.value(), 2u);
  EXPECT_EQ(added->display_name, "more");
  EXPECT_EQ(f.access->grant("relative").error(),
            "approved project root \"relative\" could not be opened: approved project roots must be absolute paths");
  // The refused relative path added nothing: the original root and "more" are the two.
  EXPECT_EQ(f.store->roots().size(), 2u);
}

TEST(ReadRecentList, MissingBadAndOversizedLists) {
  ScratchFolder scratch;
  const auto file = scratch.path() / "recent-projects.json";
  EXPECT_EQ(read_recent_list(file), std::vector<std::string>{});
  EXPECT_EQ(read_recent_list(scratch.path() / "none" / "recent-projects.json"), std::vector<std::string>{});
  scratch.put("recent-projects.json", " [\"/a/b.florn\"]\n");
  EXPECT_EQ(read_recent_list(file), std::vector<std::string>{"/a/b.florn"});
  // In turn: an object, a bare number, a list with an element that is not text, and a second value
  // after the list.
  for (const char* bad : {"{}", "5", "[5]", "[] []"}) {
    SCOPED_TRACE(bad);
    scratch.put("recent-projects.json", bad);
    auto read = read_recent_list(file);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().starts_with("Recent projects could not be read: ")) << read.error();
  }
  // The brackets bring the text to 16777218 bytes, two over the limit. It would otherwise be a
  // valid empty list, so only the size can cause the refusal.
  scratch.put("recent-projects.json", "[" + std::string(16777216, ' ') + "]");
  EXPECT_EQ(read_recent_list(file).error(),
            "Recent projects could not be read: recent-projects.json exceeds the 16777216-byte read limit");
}

}  // namespace
}  // namespace florn::infrastructure::welcome
