#include "infrastructure/storage/package_save.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/json/text_reader.hpp"
#include "base/json/writer.hpp"
#include "infrastructure/format/document_json.hpp"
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

PackageLocator at(std::string relative) { return PackageLocator{*ProjectRootId::from_value(1), std::move(relative)}; }

Document document_named(std::string name, int scenes = 2) {
  Document base = Document::untitled();
  for (int i = 0; i < scenes; ++i) {
    base.add_scene(Scene::new_with_root("Scene " + std::to_string(i + 1),
                                        SceneCamera{SceneCamera::Orthographic{{float(i), 0.0F}, 1.0F}}));
  }
  return Document(base.id(), base.schema_version(), std::move(name), base.scenes(), base.styles(), base.pixel_grid(),
                  base.snap_to_pixel(), base.themes(), base.active_theme_name(), base.libraries());
}

std::string text_of(const Document& document) { return json::to_text(*format::document_to_json_value(document)); }

base::Result<void, application::documents::DocumentStoreError> save(const ScopedPackageStore& store,
                                                                    const PackageLocator& locator,
                                                                    const Document& document) {
  FLORN_TRY(auto prepared, prepare_package_save(store, locator, document));
  return std::move(*prepared).commit();
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using testing::in_child_process;

TEST(PackageSave, NewFolderPackageIsCreatedCompleteAndReopensEqual) {
  ScratchFolder scratch;
  const Document document = document_named("Two scenes");
  auto store = *ScopedPackageStore::open({scratch.path()});
  ASSERT_TRUE(save(*store, at("sub/new.florn"), document));

  const auto mode = [&](const char* relative) {
    struct stat status{};
    ::stat((scratch.path() / relative).c_str(), &status);
    return status.st_mode & 07777;
  };
  EXPECT_EQ(mode("sub"), 0700u);
  EXPECT_EQ(mode("sub/new.florn"), 0700u);
  EXPECT_EQ(names_in(scratch.path() / "sub"), (std::vector<std::string>{".florn-save.lock", "new.florn"}));
  EXPECT_EQ(names_in(scratch.path() / "sub" / "new.florn"), (std::vector<std::string>{"document.json", "scenes"}));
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
  ASSERT_TRUE(std::move(*ZipContainer::open(scratch.fd(), "z.florn", true)).commit());
  const Document document = document_named("Zipped");
  auto saved = save(*store, at("z.florn"), document);
  ASSERT_TRUE(saved) << saved.error().message();
  ASSERT_TRUE(std::filesystem::is_regular_file(scratch.path() / "z.florn"));
  FILE* pipe = ::popen(("zipinfo " + (scratch.path() / "z.florn").string()).c_str(), "r");
  std::string listing;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, got);
  ::pclose(pipe);
  EXPECT_NE(listing.find("-rw-r--r--"), std::string::npos) << listing;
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
  const Document invalid(one.id(), 8, "Bad", twice, one.styles(), true, false, {}, std::nullopt, {});
  auto refused = prepare_package_save(*store, at("deep/er/x.florn"), invalid);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().is<application::documents::DocumentStoreErrorCases::Invalid>())
      << refused.error().message();
  EXPECT_FALSE(scratch.has("deep"));

  // Abort removes the staging folder and the folders it created, nothing else.
  auto prepared = prepare_package_save(*store, at("a/b/x.florn"), document_named("Fine"));
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_EQ(names_in(scratch.path() / "a" / "b").size(), 1u);
  std::move(**prepared).abort();
  EXPECT_FALSE(scratch.has("a"));
}

TEST(PackageSave, WriteLimitIsInclusive) {
  Document small = document_named("", 1);
  const auto size_of = [](const Document& d) {
    std::uint64_t total = 0;
    for (const auto& file : std::vector<PackageFile>(*package_files_of(d))) total += file.bytes.size();
    return total;
  };
  const std::uint64_t base = size_of(small);
  const auto named = [&](std::uint64_t length) {
    return Document(small.id(), 8, std::string(length, 'n'), small.scenes(), small.styles(), small.pixel_grid(),
                    small.snap_to_pixel(), {}, std::nullopt, {});
  };
  const Document exact = named(kDocumentReadBudget - base);
  ASSERT_EQ(size_of(exact), kDocumentReadBudget);
  EXPECT_TRUE(files_for_save(exact, "/p/document.json"));
  auto over = files_for_save(named(kDocumentReadBudget - base + 1), "/p/document.json");
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(),
            "the document at \"/p/document.json\" could not be written: document exceeds the 67108864-byte read limit");
}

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
  ASSERT_TRUE(in_child_process([&] {
    auto other = ScopedPackageStore::open({scratch.path()});
    return other && save(**other, at("p.florn"), document_named("Foreign")).has_value();
  }));
  const std::string foreign = scratch.get("p.florn/document.json");
  auto committed = std::move(**prepared).commit();
  ASSERT_FALSE(committed);
  EXPECT_TRUE(committed.error().message().ends_with(kSaveConflictText));
  EXPECT_EQ(scratch.get("p.florn/document.json"), foreign);
  EXPECT_NE(foreign.find("Foreign"), std::string::npos);
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{".florn-save.lock", "p.florn"}));
}

TEST(PackageSave, ACopyCutShortIsFinishedByTheNextCommit) {
  ScratchFolder scratch;
  auto store = *ScopedPackageStore::open({scratch.path()});
  const Document old_document = document_named("Old");
  ASSERT_TRUE(save(*store, at("p.florn"), old_document));
  // A commit that died after its first scene file: the marked staging folder
  // holds the whole new package, the target a mix of old and new.
  const Document new_document = document_named("New", 3);
  const std::string stage = ".florn-save-stage-999999-00000000000000000000000000000000";
  const auto files = *package_files_of(new_document);
  for (const auto& file : files) scratch.put(stage + "/" + file.name, file.bytes);
  scratch.put(stage + "/.florn-committing", "p.florn");
  scratch.put("p.florn/" + files[0].name, files[0].bytes);

  ASSERT_TRUE(save(*store, at("q.florn"), document_named("Other")));
  EXPECT_FALSE(scratch.has(stage));
  auto reopened = store->open_document(at("p.florn"));
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_EQ(text_of(*reopened), text_of(new_document));
}

}  // namespace
}  // namespace florn::infrastructure::storage
