/*
 * Checks the workspace on a real file system, from creation to removal, and then the wording of
 * its errors. The first test points the runtime folder at a scratch folder, goes through the
 * package store and looks at what appears on disk. The second builds store errors by hand and
 * compares the translated messages, then makes a creation fail.
 */
#include "infrastructure/storage/asset_workspace.hpp"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "base/system/testing/scoped_environment.hpp"
#include "base/text/format.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "infrastructure/storage/testing/scratch_folder.hpp"

namespace florn::infrastructure::storage {
namespace FLORN_UNIT {

using application::assets::Bytes;
using domain::AssetId;
using testing::ScratchFolder;

TEST(TemporaryAssetWorkspace, APrivateFolderGoneWithTheWorkspace) {
  ScratchFolder scratch;
  base_testing::ScopedEnvironment environment;
  // Must come before the store is opened and the workspace created, so that the workspace lands in
  // the scratch folder, where the test can list it.
  environment.set("XDG_RUNTIME_DIR", scratch.path().string());
  auto store = *ScopedPackageStore::open({});
  auto created = store->create_workspace();
  ASSERT_TRUE(created) << created.error().message();
  // Moving out of `created` leaves `workspace` as the only owner held by the test; a copy left
  // behind would keep the folder alive past the reset below.
  std::shared_ptr<const application::assets::AssetWorkspace> workspace = std::move(*created);

  std::vector<std::filesystem::path> folders;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  const std::string name = folders[0].filename();
  EXPECT_TRUE(name.starts_with("florn-asset-workspace-")) << name;
  EXPECT_EQ(name.size(), std::string_view("florn-asset-workspace-").size() + 6);
  struct stat status{};
  ASSERT_EQ(::stat(folders[0].c_str(), &status), 0);
  // The mask drops the file type bits but keeps set-id and sticky bits, so an extra one of those
  // would fail the test too.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_TRUE(std::filesystem::is_directory(folders[0] / "assets"));

  const Bytes bytes{'i', 'm', 'g'};
  const AssetId id = *workspace->insert(bytes);
  // The id comes from the content, so the same bytes inserted twice give one id and, as the next
  // check shows, one file.
  EXPECT_EQ(*workspace->insert(bytes), id);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders[0] / "assets"), {}), 1);
  EXPECT_EQ(workspace->load(id), bytes);

  // Bytes changed behind the workspace's back are refused.
  scratch.put(name + "/assets/" + id.to_string(), "changed");
  // The file keeps the name made from `img` while its content now hashes as `changed`, so the
  // message must name both ids.
  EXPECT_EQ(workspace->load(id).error().message(),
            fmt::format("the asset stored as `{}` hashes to `{}`; its bytes are not the bytes the document asked for",
                        id, AssetId::from_content(Bytes{'c', 'h', 'a', 'n', 'g', 'e', 'd'})));

  // Drops the last reference, which runs the destructor and with it the removal.
  workspace.reset();
  EXPECT_FALSE(std::filesystem::exists(folders[0]));
}

TEST(TemporaryAssetWorkspace, StoreErrorsInTheWorkspacesWords) {
  using StoreCases = AssetStoreErrorCases;
  const AssetId a = AssetId::from_content(Bytes{1});
  const AssetId b = AssetId::from_content(Bytes{2});
  const IoError denied{IoError::Kind::PermissionDenied, "Permission denied"};
  // The path `/p` must not show up in the message.
  EXPECT_EQ(asset_workspace_error_from_store(StoreCases::Prepare{"/p", denied}).message(),
            "a private asset workspace could not be created: Permission denied");
  EXPECT_EQ(asset_workspace_error_from_store(StoreCases::Missing{a}).message(),
            fmt::format("asset `{}` could not be written to its private workspace: the private asset store disappeared", a));
  EXPECT_EQ(asset_workspace_error_from_store(StoreCases::TooLarge{a, 536870912}).message(),
            fmt::format("asset `{}` exceeds the 536870912-byte workspace limit", a));
  // Two different ids show which goes where: `a` names the asset, `b` is the hash found.
  EXPECT_EQ(asset_workspace_error_from_store(StoreCases::Mismatch{a, b}).message(),
            fmt::format("asset `{}` could not be written to its private workspace: stored bytes hash to `{}`", a, b));
  EXPECT_EQ(asset_workspace_error_from_store(StoreCases::Write{a, denied}).message(),
            fmt::format("asset `{}` could not be written to its private workspace: Permission denied", a));

  // Opening the parent fails before a folder name is minted, so the system's own text is what
  // comes through.
  auto refused = TemporaryAssetWorkspace::create("/no/such/folder");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(), "a private asset workspace could not be created: No such file or directory");
}

}  // namespace
}  // namespace florn::infrastructure::storage
