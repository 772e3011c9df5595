// The workspace the run asks for at start, answered after the welcome
// screen opened another document: it becomes that document's image store,
// reading the document's own assets behind it, and the start-up wait ends.
// On `ImageImports` with a real image store and background work
// (images/testing/image_imports_fixture.hpp).

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/images/testing/image_imports_fixture.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/storage/asset_workspace.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

std::shared_ptr<const application::assets::AssetWorkspace> workspace_in(const std::filesystem::path& folder) {
  auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder);
  if (!made) throw std::runtime_error(made.error().message());
  return *made;
}

TEST(StartupWorkspace, ArrivingAfterAWelcomeOpenItServesTheOpenedDocument) {
  testing::TestFolder folder;
  domain::Document first = domain::Document::untitled();
  first.add_scene(domain::layout::testing::empty_scene());
  ImageImportsFixture rig(std::move(first));
  // What the run does at start: one workspace asked for, generation 1.
  rig.work.begin_workspace_creation();
  const OperationContext at_start = rig.session().operation_context();

  // The welcome screen opens a package whose assets its own source reads.
  auto package = workspace_in(folder.path());
  const std::vector<std::uint8_t> bytes{7, 7, 7};
  const auto asset = package->insert(bytes);
  ASSERT_TRUE(asset.has_value()) << asset.error().message();
  domain::Document opened = domain::Document::untitled();
  opened.add_scene(domain::layout::testing::empty_scene());
  ASSERT_TRUE(rig.document.replace_document(std::move(opened), std::nullopt, package).has_value());
  rig.window.set_asset_source(package);
  ASSERT_NE(rig.session().operation_context(), at_start);

  // A workspace of another generation is still nobody's.
  auto startup = workspace_in(folder.path());
  rig.imports.handle_image_event(image_assets::WorkspaceOutcome{image_project_context(at_start), 2, startup});
  EXPECT_FALSE(rig.images.assets().has_value());
  EXPECT_TRUE(rig.work.workspace_creating());

  rig.imports.handle_image_event(image_assets::WorkspaceOutcome{image_project_context(at_start), 1, startup});
  ASSERT_TRUE(rig.images.assets().has_value());
  EXPECT_FALSE(rig.work.workspace_creating());
  // Imports land in the new workspace; the opened package still reads.
  const auto read = rig.images.assets()->loader()->load_bounded(*asset, 1024);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(*read, bytes);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
