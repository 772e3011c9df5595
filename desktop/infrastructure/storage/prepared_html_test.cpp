/*
 * Exercises how a staged export is given up, on real folders below the system's temporary
 * directory. The fixture stages an export containing links to a folder outside the root, and the
 * tests then disturb the tree before aborting or dropping it. They check which folders go and
 * which stay, and several also check that the outside folder kept its file. A last test covers the
 * debug text of CreatedParents.
 */
#include "infrastructure/storage/prepared_html.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

namespace fs = std::filesystem;

// A failed open yields a handle holding -1, which valid() reports to the caller.
OwnedFd open_directory(const fs::path& path) {
  return OwnedFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

// A temporary approved root, and beside it a folder the export must never
// reach.
class PreparedHtmlTest : public ::testing::Test {
 protected:
  // Process id and test name keep parallel runs apart; remove_all clears what an earlier run with
  // the same id may have left.
  void SetUp() override {
    base_ = fs::temp_directory_path() /
            ("florn-html-abort-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(base_);
    root_ = base_ / "root";
    outside_ = base_ / "outside";
    fs::create_directories(root_);
    fs::create_directories(outside_);
    write_file(outside_ / "keep.txt", "precious");
  }
  void TearDown() override { fs::remove_all(base_); }

  // Stages an export below root/<created...>, creating those folders the
  // way the preparation does, with links planted in the staging folder.
  PreparedHtml stage(const std::vector<std::string>& created, const fs::path& existing = {}) {
    fs::path at = existing.empty() ? root_ : existing;
    CreatedParents parents;
    for (const std::string& name : created) {
      // The handle is opened on the containing folder before the new one is made, because an entry
      // pairs a holder with a name inside it. For {"exports", "web"} the entries are root with
      // "exports", then root/exports with "web".
      OwnedFd holder = open_directory(at);
      EXPECT_TRUE(holder.valid());
      EXPECT_EQ(::mkdirat(holder.get(), name.c_str(), 0700), 0);
      parents.push(std::move(holder), name);
      at /= name;
    }
    parent_ = at;
    const fs::path staging = at / ".florn-html-0190a000-0000-7000-8000-000000000001";
    fs::create_directories(staging / "assets" / "deep");
    write_file(staging / "index.html", "<html>");
    write_file(staging / "styles.css", "body{}");
    write_file(staging / "assets" / "deep" / "a.png", "png");
    // One link leads to a folder and one to a file, at different depths, so a removal that
    // followed either would damage outside_.
    fs::create_symlink(outside_, staging / "assets" / "linked-folder");
    fs::create_symlink(outside_ / "keep.txt", staging / "linked-file");
    return PreparedHtml(open_directory(at), staging.filename().string(), "site", std::move(parents));
  }

  // Reading the text back catches a file that was emptied or overwritten, not just one that was
  // deleted.
  void expect_outside_untouched() {
    EXPECT_TRUE(fs::exists(outside_ / "keep.txt"));
    std::ifstream in(outside_ / "keep.txt");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "precious");
  }

  fs::path base_;
  fs::path root_;
  fs::path outside_;
  fs::path parent_;
};

TEST_F(PreparedHtmlTest, AbortRemovesTheStagingAndTheCreatedFoldersInnermostFirst) {
  PreparedHtml staged = stage({"exports", "web"});
  PreparedHtml::abort(std::move(staged));
  EXPECT_FALSE(fs::exists(root_ / "exports"));
  EXPECT_TRUE(fs::exists(root_));
  EXPECT_FALSE(fs::exists(root_ / "exports" / "web" / "site"));
  expect_outside_untouched();
}

// Nothing is listed as created here, so abort may remove the staging folder but not "web". The
// count of 1 shows that other.txt is all that remains.
TEST_F(PreparedHtmlTest, AFolderThatExistedStaysWithEverythingElseItHolds) {
  fs::create_directories(root_ / "web");
  write_file(root_ / "web" / "other.txt", "x");
  PreparedHtml::abort(stage({}, root_ / "web"));
  EXPECT_TRUE(fs::exists(root_ / "web" / "other.txt"));
  EXPECT_TRUE(fs::is_empty(root_ / "web") == false);
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "web"), fs::directory_iterator()), 1);
  expect_outside_untouched();
}

// The empty "c" can go, but "b" holds a foreign file and must stay, which in turn keeps "a" from
// being empty.
TEST_F(PreparedHtmlTest, AForeignFileKeepsItsFolderAndEveryFolderAbove) {
  PreparedHtml staged = stage({"a", "b", "c"});
  write_file(root_ / "a" / "b" / "foreign.txt", "someone else's");
  PreparedHtml::abort(std::move(staged));
  EXPECT_FALSE(fs::exists(root_ / "a" / "b" / "c"));
  EXPECT_TRUE(fs::exists(root_ / "a" / "b" / "foreign.txt"));
}

// Failing to find the staging folder must not stop the removal of the created folders.
TEST_F(PreparedHtmlTest, AMissingStagingFolderStillLetsTheCreatedFoldersGo) {
  PreparedHtml staged = stage({"gone"});
  fs::remove_all(parent_ / staged.staging());
  PreparedHtml::abort(std::move(staged));
  EXPECT_FALSE(fs::exists(root_ / "gone"));
}

// The path now leads outside while the held handle still refers to the removed folder, so cleanup
// by path would go wrong here. The link itself must survive too.
TEST_F(PreparedHtmlTest, ACreatedFolderSwappedForALinkIsNotFollowed) {
  PreparedHtml staged = stage({"swap"});
  fs::remove_all(root_ / "swap");
  fs::create_symlink(outside_, root_ / "swap");
  PreparedHtml::abort(std::move(staged));
  expect_outside_untouched();
  EXPECT_TRUE(fs::is_symlink(root_ / "swap"));
}

TEST_F(PreparedHtmlTest, AStagingFolderSwappedForALinkLosesOnlyTheLink) {
  PreparedHtml staged = stage({"site-parent"});
  const fs::path staging = parent_ / staged.staging();
  fs::remove_all(staging);
  fs::create_symlink(outside_, staging);
  PreparedHtml::abort(std::move(staged));
  expect_outside_untouched();
  // symlink_status looks at the link itself; a plain exists on the path would follow it to
  // outside_.
  EXPECT_FALSE(fs::exists(fs::symlink_status(staging)));
  EXPECT_FALSE(fs::exists(root_ / "site-parent"));
}

// The inner block ends without abort, so the destructor alone does the cleanup.
TEST_F(PreparedHtmlTest, DroppingAStagedExportGivesItUp) {
  { PreparedHtml staged = stage({"dropped"}); }
  EXPECT_FALSE(fs::exists(root_ / "dropped"));
  expect_outside_untouched();
}

TEST(CreatedParents, DebugListsItsEntries) {
  CreatedParents empty;
  EXPECT_EQ(empty.debug(), "CreatedParents([])");
  CreatedParents one;
  // An empty handle prints as -1, and quotes within the name are escaped.
  one.push(OwnedFd(), "a \"b\"");
  EXPECT_EQ(one.debug(), R"(CreatedParents([CreatedParent { parent: -1, name: "a \"b\"" }]))");
}

}  // namespace
}  // namespace florn::infrastructure::storage
