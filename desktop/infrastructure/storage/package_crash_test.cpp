// Saving processes killed part-way: after every kill a fresh store opens
// exactly the last document the process reported as saved or the one it was
// saving, never a mix; the next save succeeds and removes what the killed
// one left, while the staging of a save still running stays.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "infrastructure/storage/asset_store.hpp"
#include "infrastructure/storage/descriptor.hpp"
#include "infrastructure/storage/package_save.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"
#include "infrastructure/storage/zip_container.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::documents::PackageLocator;
using application::documents::ProjectRootId;
using domain::Document;
using domain::Scene;
using domain::SceneCamera;

// Document `n`: its name, scene count, scene names and cameras all differ.
Document crash_document(std::uint64_t n) {
  Document document = Document::untitled();
  for (std::uint64_t i = 0; i < 1 + n % 3; ++i) {
    document.add_scene(Scene::new_with_root("Scene " + std::to_string(n) + "." + std::to_string(i),
                                            SceneCamera{SceneCamera::Orthographic{{float(n), float(i)}, 1.0F}}));
  }
  return Document(document.id(), 8, "Doc " + std::to_string(n), document.scenes(), document.styles(), n % 2 == 0,
                  false, {}, std::nullopt, {});
}

bool crash_save(const std::filesystem::path& root, const PackageLocator& locator, std::uint64_t n) {
  auto store = ScopedPackageStore::open({root});
  if (!store) return false;
  if (!(*store)->open_document(locator)) return false;
  auto prepared = prepare_package_save(**store, locator, crash_document(n));
  return prepared && std::move(**prepared).commit().has_value();
}

bool is_staging(const std::string& name) { return name.starts_with(".florn-save-stage-"); }
bool is_zip_pending(const std::string& name) { return name.starts_with(".florn-zip-") && name.ends_with(".pending"); }

// The staging folders and pending zip files in `folder`, sorted.
std::vector<std::string> save_debris(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename();
    if (is_staging(name) || is_zip_pending(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Debris that holds part of a package. A writer killed between making its
// staging folder and claiming it leaves the folder holding at most its
// unnamed claim; nothing can tell that apart from a writer about to claim.
std::vector<std::string> save_copies_left(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& name : save_debris(folder)) {
    if (is_staging(name)) {
      bool holds_package = false;
      for (const auto& entry : std::filesystem::directory_iterator(folder / name)) {
        holds_package = holds_package || entry.path().filename() != ".florn-stage-lock.claim";
      }
      if (!holds_package) continue;
    }
    names.push_back(name);
  }
  return names;
}

void kill_saves_at_random(const std::string& relative, bool zip) {
  testing::ScratchFolder scratch;
  const PackageLocator locator{*ProjectRootId::from_value(1), relative};
  if (zip) {
    ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), relative, true)).commit());
  }
  {
    auto store = *ScopedPackageStore::open({scratch.path()});
    auto prepared = prepare_package_save(*store, locator, crash_document(0));
    ASSERT_TRUE(prepared);
    ASSERT_TRUE(std::move(**prepared).commit());
  }
  std::mt19937 random(20261217);
  std::uint64_t next = 1;
  for (int round = 0; round < 120; ++round) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(report[0]);
      for (std::uint64_t n = next;; ++n) {
        if (!crash_save(scratch.path(), locator, n)) ::_exit(3);
        if (::write(report[1], &n, sizeof n) != sizeof n) ::_exit(4);
      }
    }
    ::close(report[1]);
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process stopped on its own: " << status;
    std::uint64_t last = next - 1;
    std::uint64_t value = 0;
    while (::read(report[0], &value, sizeof value) == sizeof value) last = value;
    ::close(report[0]);

    auto store = *ScopedPackageStore::open({scratch.path()});
    auto opened = store->open_document(locator);
    ASSERT_TRUE(opened) << "round " << round << ": " << opened.error().message();
    const std::string name = opened->name();
    ASSERT_TRUE(name == "Doc " + std::to_string(last) || name == "Doc " + std::to_string(last + 1))
        << "round " << round << " opened " << name << " after " << last;
    const std::uint64_t shown = std::stoull(name.substr(4));
    const auto expected = crash_document(shown);
    ASSERT_EQ(opened->scenes().size(), expected.scenes().size());
    for (std::size_t i = 0; i < expected.scenes().size(); ++i) {
      ASSERT_EQ(opened->scenes()[i].name(), expected.scenes()[i].name());
    }
    next = last + 2;
    auto prepared = prepare_package_save(*store, locator, crash_document(next));
    ASSERT_TRUE(prepared) << prepared.error().message();
    auto committed = std::move(**prepared).commit();
    ASSERT_TRUE(committed) << committed.error().message();
    ASSERT_EQ(save_copies_left(scratch.path()), std::vector<std::string>{}) << "round " << round;
    ++next;
  }
}

TEST(PackageCrash, FolderPackageIsNeverLeftMixed) { kill_saves_at_random("f.florn", false); }

TEST(PackageCrash, ZipPackageIsNeverLeftMixed) { kill_saves_at_random("z.florn", true); }

// A child process holding a prepared save of `relative` in `root`. It
// reports the staging folder's name, then commits when told to (exiting 0
// when that succeeded) or is killed.
class SavingChild {
 public:
  SavingChild(const std::filesystem::path& root, const std::string& relative, const Document& document) {
    int report[2];
    int go[2];
    if (::pipe(report) != 0 || ::pipe(go) != 0) ADD_FAILURE() << "pipe failed";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report[0]);
      ::close(go[1]);
      auto store = ScopedPackageStore::open({root});
      if (!store) ::_exit(3);
      auto prepared = prepare_package_save(**store, {*ProjectRootId::from_value(1), relative}, document);
      if (!prepared) ::_exit(4);
      const std::string line = (*prepared)->staging_name() + "\n";
      if (::write(report[1], line.data(), line.size()) != ssize_t(line.size())) ::_exit(5);
      char byte = 0;
      if (::read(go[0], &byte, 1) != 1) ::_exit(6);
      ::_exit(std::move(**prepared).commit() ? 0 : 7);
    }
    ::close(report[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    while (::read(report[0], &c, 1) == 1 && c != '\n') staging_ += c;
    ::close(report[0]);
  }
  ~SavingChild() {
    if (pid_ > 0) kill();
    ::close(go_);
  }

  const std::string& staging() const { return staging_; }

  void kill() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool commit() {
    const char byte = 1;
    int status = 0;
    const bool told = ::write(go_, &byte, 1) == 1;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return told && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  std::string staging_;
};

TEST(PackageCrash, ASaveRemovesWhatKilledSavesLeftAndKeepsLiveOnes) {
  for (const bool zip : {false, true}) {
    SCOPED_TRACE(zip ? "zip package" : "folder package");
    testing::ScratchFolder scratch;
    const std::string relative = zip ? "z.florn" : "f.florn";
    const PackageLocator locator{*ProjectRootId::from_value(1), relative};
    if (zip) {
      ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), relative, true)).commit());
    }
    auto store = *ScopedPackageStore::open({scratch.path()});
    ASSERT_TRUE(std::move(**prepare_package_save(*store, locator, crash_document(0))).commit());

    // Killed after staging the whole package.
    SavingChild killed(scratch.path(), relative, crash_document(1));
    ASSERT_FALSE(killed.staging().empty());
    killed.kill();
    // Killed while rewriting the zip: a large asset keeps the pending file
    // there long enough to be seen.
    if (zip) {
      std::vector<std::uint8_t> noise(24u << 20);
      std::mt19937 random(7);
      for (auto& byte : noise) byte = static_cast<std::uint8_t>(random());
      const pid_t writer = ::fork();
      if (writer == 0) {
        auto package = (*ScopedPackageStore::open({scratch.path()}))->open_package(locator);
        ::_exit(package && AssetStore::of_package(*package)->insert(noise) ? 0 : 3);
      }
      int status = 0;
      bool seen = false;
      while (!seen) {
        for (const auto& name : save_debris(scratch.path())) seen = seen || is_zip_pending(name);
        if (!seen && ::waitpid(writer, &status, WNOHANG) == writer) break;
        if (!seen) ::usleep(200);
      }
      ::kill(writer, SIGKILL);
      ::waitpid(writer, &status, 0);
      ASSERT_TRUE(seen) << "the rewrite ended before it was seen part-way";
    }
    // Still running: another process's save and one of this process.
    SavingChild live(scratch.path(), "other.florn", crash_document(2));
    auto own = prepare_package_save(*store, {*ProjectRootId::from_value(1), "own.florn"}, crash_document(3));
    ASSERT_TRUE(own);
    // Left by an older build, which holds no lock on its staging: kept.
    const std::string older = ".florn-save-stage-999999-0123456789abcdef0123456789abcdef";
    const auto older_files = *package_files_of(crash_document(4));
    for (const auto& file : older_files) scratch.put(older + "/" + file.name, file.bytes);

    auto before = save_debris(scratch.path());
    EXPECT_EQ(before.size(), zip ? 5u : 4u);
    auto committed = std::move(**prepare_package_save(*store, locator, crash_document(5))).commit();
    ASSERT_TRUE(committed) << committed.error().message();

    std::vector<std::string> kept{live.staging(), (*own)->staging_name(), older};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(save_debris(scratch.path()), kept);
    EXPECT_EQ(store->open_document(locator)->name(), "Doc 5");
    ASSERT_TRUE(live.commit());
    ASSERT_TRUE(std::move(**own).commit());
    EXPECT_EQ(store->open_document({*ProjectRootId::from_value(1), "other.florn"})->name(), "Doc 2");
    EXPECT_EQ(store->open_document({*ProjectRootId::from_value(1), "own.florn"})->name(), "Doc 3");
    EXPECT_EQ(save_debris(scratch.path()), std::vector<std::string>{older});
  }
}

// Document `n` with one scene whose file is about 4 MB, so that its write
// into the package lasts long enough to be caught part-way.
Document large_scene_document(std::uint64_t n) {
  Scene scene = Scene::new_with_root("Large " + std::to_string(n), SceneCamera{SceneCamera::Orthographic{}});
  for (int i = 0; i < 2000; ++i) {
    domain::Node node;
    node.id = domain::NodeId::fresh();
    node.name = std::to_string(n) + "-" + std::to_string(i) + std::string(2000, 'n');
    node.parent = scene.root();
    node.data = domain::NodeData{domain::Frame::with_size(10.0F, 10.0F)};
    EXPECT_TRUE(scene.insert(scene.root(), std::move(node), UINT64_MAX).has_value());
  }
  Document document = Document::untitled();
  document.add_scene(std::move(scene));
  return Document(document.id(), 8, "Large " + std::to_string(n), document.scenes(), document.styles(), false, false,
                  {}, std::nullopt, {});
}

// The files anywhere in `package` whose names have the pending form, as
// paths relative to it, sorted.
std::vector<std::string> pending_files_in(const std::filesystem::path& package) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(package, ignored)) {
    if (entry.is_regular_file(ignored) && is_pending_name(entry.path().filename().string())) {
      names.push_back(std::filesystem::relative(entry.path(), package).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Saves `relative` in `root` in a child process, one after another, until
// the child is caught writing a file into the package: seen under its
// pending name, stopped, seen still there, then killed with SIGKILL. The
// pending files it left (empty when it ended first).
std::vector<std::string> kill_between_write_and_rename(const std::filesystem::path& root,
                                                       const std::string& relative) {
  const PackageLocator locator{*ProjectRootId::from_value(1), relative};
  const pid_t child = ::fork();
  if (child == 0) {
    auto store = ScopedPackageStore::open({root});
    if (!store) ::_exit(3);
    for (std::uint64_t n = 1; n <= 400; ++n) {
      auto prepared = prepare_package_save(**store, locator, large_scene_document(n));
      if (!prepared || !std::move(**prepared).commit()) ::_exit(4);
    }
    ::_exit(5);
  }
  const std::filesystem::path package = root / relative;
  for (;;) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      ADD_FAILURE() << "the saving process ended before it was caught writing: " << status;
      return {};
    }
    if (pending_files_in(package).empty()) {
      ::usleep(200);
      continue;
    }
    ::kill(child, SIGSTOP);
    ::waitpid(child, &status, WUNTRACED);
    std::vector<std::string> left = pending_files_in(package);
    if (left.empty()) {
      ::kill(child, SIGCONT);
      continue;
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return left;
  }
}

// As the editor does after a kill: the package is opened (which finishes the
// cut-short copy) and saved again.
TEST(PackageCrash, AWriteKilledBeforeItsRenameLeavesNoPendingFilePastTheNextOpen) {
  testing::ScratchFolder scratch;
  const PackageLocator locator{*ProjectRootId::from_value(1), "f.florn"};
  const std::filesystem::path package = scratch.path() / "f.florn";
  {
    auto store = *ScopedPackageStore::open({scratch.path()});
    ASSERT_TRUE(std::move(**prepare_package_save(*store, locator, large_scene_document(0))).commit());
  }
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::vector<std::string> left = kill_between_write_and_rename(scratch.path(), "f.florn");
    ASSERT_FALSE(left.empty());

    auto store = *ScopedPackageStore::open({scratch.path()});
    auto opened = store->open_document(locator);
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_TRUE(opened->name().starts_with("Large ")) << opened->name();
    EXPECT_EQ(pending_files_in(package), std::vector<std::string>{}) << "left: " << left.front();
    auto committed = std::move(**prepare_package_save(*store, locator, large_scene_document(9))).commit();
    ASSERT_TRUE(committed) << committed.error().message();
    EXPECT_EQ(store->open_document(locator)->name(), "Large 9");
    EXPECT_EQ(pending_files_in(package), std::vector<std::string>{});
  }
}

TEST(PackageCrash, ASaveOrOpenRemovesOnlyPendingFilesOfTheExactForm) {
  const std::string hex = "0123456789abcdef0123456789abcdef";
  const std::vector<std::string> removed{
      ".document.json.pending-4194304-" + hex,
      "scenes/.0190e000-0000-7000-8000-000000000002.json.pending-123-" + hex,
      "assets/.b3-00.pending-1-" + hex,
      "deep/er/.x.pending-9-" + hex,
  };
  const std::vector<std::string> kept{
      "scenes/s.json.pending-123-" + hex,                        // no leading dot
      "scenes/.s.json.pending-123-" + hex.substr(1),             // 31 digits
      "scenes/.s.json.pending-123-" + hex + "0",                 // 33 digits
      "scenes/.s.json.pending-123-0123456789ABCDEF0123456789abcdef",
      "scenes/.s.json.pending--" + hex,                          // no process id
      "scenes/.s.json.pending-12345678901-" + hex,               // 11 digits
      "scenes/.s.json.pending-1x-" + hex,
      "scenes/.s.json.pend-1-" + hex,
      ".pending-1-" + hex,                                       // no target
      "notes.txt",
      // A folder of that name is no pending file.
      ".folder.pending-1-" + hex + "/inside.txt",
  };
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "a save" : "an open");
    testing::ScratchFolder scratch;
    const PackageLocator locator{*ProjectRootId::from_value(1), "f.florn"};
    auto store = *ScopedPackageStore::open({scratch.path()});
    ASSERT_TRUE(std::move(**prepare_package_save(*store, locator, crash_document(1))).commit());
    for (const auto& name : removed) scratch.put("f.florn/" + name, "old copy");
    for (const auto& name : kept) scratch.put("f.florn/" + name, "kept");
    // Beside the package, outside it: not the package's.
    const std::string beside = ".other.florn.pending-1-" + hex;
    scratch.put(beside, "kept");

    auto fresh = *ScopedPackageStore::open({scratch.path()});
    if (save) {
      ASSERT_TRUE(std::move(**prepare_package_save(*fresh, locator, crash_document(2))).commit());
    } else {
      ASSERT_TRUE(fresh->open_document(locator));
    }
    for (const auto& name : removed) EXPECT_FALSE(scratch.has("f.florn/" + name)) << name;
    for (const auto& name : kept) EXPECT_EQ(scratch.get("f.florn/" + name), "kept") << name;
    EXPECT_TRUE(scratch.has(beside));
  }
}

}  // namespace
}  // namespace florn::infrastructure::storage
