// A saving process killed at random moments: after every kill a fresh store
// opens exactly the last document the process reported as saved or the one
// it was saving, never a mix, and the next save succeeds.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include <gtest/gtest.h>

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
    ++next;
  }
}

TEST(PackageCrash, FolderPackageIsNeverLeftMixed) { kill_saves_at_random("f.florn", false); }

TEST(PackageCrash, ZipPackageIsNeverLeftMixed) { kill_saves_at_random("z.florn", true); }

}  // namespace
}  // namespace florn::infrastructure::storage
