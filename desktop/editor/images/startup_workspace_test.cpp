// The workspace the run asks for at start, answered after the welcome
// screen opened another document: it becomes that document's image store,
// reading the document's own assets behind it, and the start-up wait ends.

#include <gtest/gtest.h>

#include "domain/layout/testing/layout_fixture.hpp"
#include "editor/editor_areas.hpp"
#include "editor/testing/image_testing.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "infrastructure/storage/asset_workspace.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

using Access = ImageTesting;

std::shared_ptr<const application::assets::AssetWorkspace> workspace_in(const std::filesystem::path& folder) {
  auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder);
  if (!made) throw std::runtime_error(made.error().message());
  return *made;
}

TEST(StartupWorkspace, ArrivingAfterAWelcomeOpenItServesTheOpenedDocument) {
  testing::TestFolder folder;
  domain::Document first = domain::Document::untitled();
  first.add_scene(domain::layout::testing::empty_scene());
  auto window = EditorWindow::create(WindowConfig{}, std::move(first));
  // What the run does at start: one workspace asked for, generation 1.
  Access::begin_workspace_creation(*window);
  const OperationContext at_start = window->context().session.operation_context();

  // The welcome screen opens a package whose assets its own source reads.
  auto package = workspace_in(folder.path());
  const std::vector<std::uint8_t> bytes{7, 7, 7};
  const auto asset = package->insert(bytes);
  ASSERT_TRUE(asset.has_value()) << asset.error().message();
  domain::Document opened = domain::Document::untitled();
  opened.add_scene(domain::layout::testing::empty_scene());
  ASSERT_TRUE(window->areas().document_changes.replace_document(std::move(opened), std::nullopt, package).has_value());
  window->set_asset_source(package);
  ASSERT_NE(window->context().session.operation_context(), at_start);

  // A workspace of another generation is still nobody's.
  auto startup = workspace_in(folder.path());
  window->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{image_project_context(at_start), 2, startup});
  EXPECT_FALSE(window->areas().images.assets().has_value());
  EXPECT_TRUE(Access::workspace_creating(*window));

  window->areas().image_imports.handle_image_event(image_assets::WorkspaceOutcome{image_project_context(at_start), 1, startup});
  ASSERT_TRUE(window->areas().images.assets().has_value());
  EXPECT_FALSE(Access::workspace_creating(*window));
  // Imports land in the new workspace; the opened package still reads.
  const auto read = window->areas().images.assets()->loader()->load_bounded(*asset, 1024);
  ASSERT_TRUE(read.has_value()) << read.error().message();
  EXPECT_EQ(*read, bytes);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
