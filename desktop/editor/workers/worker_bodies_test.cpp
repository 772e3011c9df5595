// The image worker's and the preferences thread's bodies, run by their real
// owners over a real project folder and preference file: SVG files at and
// one byte past the read bound, an importer refusal's exact text, and theme
// saves answered one by one in order; and the one font loading thread.

#include <gtest/gtest.h>

#include <fstream>

#include "application/raster/pure_png_decoder.hpp"
#include "editor/workers/font_threads.hpp"
#include "editor/workers/worker_test_support.hpp"
#include "editor/workers/workers.hpp"
#include "infrastructure/preferences/local_preferences.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "shell/testing/child_process.hpp"

namespace florn::renderer::window {
namespace FLORN_UNIT {
namespace {

// A rectangle, padded with spaces inside the root element to `size` bytes.
std::string svg_of_size(std::size_t size) {
  const std::string head = R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)";
  const std::string tail = R"(<rect width="10" height="10" fill="#00f"/></svg>)";
  return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

TEST(ImageWorkerBody, SvgFilesAreReadUpToTheBoundAndRefusalsKeepTheirText) {
  testing::TestFolder folder;
  const auto project = folder.path() / "project";
  std::filesystem::create_directories(project);
  std::ofstream(project / "fits.svg", std::ios::binary) << svg_of_size(4194304);
  std::ofstream(project / "over.svg", std::ios::binary) << svg_of_size(4194305);
  std::ofstream(project / "script.svg", std::ios::binary)
      << R"(<svg xmlns="http://www.w3.org/2000/svg"><script>alert(1)</script></svg>)";
  auto opened = infrastructure::storage::ScopedPackageStore::open({project});
  ASSERT_TRUE(opened.has_value()) << opened.error().message();
  const std::shared_ptr<infrastructure::storage::ScopedPackageStore> store = *opened;
  const auto root = store->roots().front().id;
  auto workspace = infrastructure::storage::TemporaryAssetWorkspace::create(folder.path());
  ASSERT_TRUE(workspace.has_value()) << workspace.error().message();

  testing::PostedEvents events;
  auto worker = ImageWorker::start([proxy = events.proxy(), store](WorkerInbox<ImageJob> inbox) {
    image_worker_body(std::move(inbox), proxy, store, nullptr, std::make_shared<testing::PureDecoder>());
  });
  ASSERT_TRUE(worker.has_value()) << worker.error();
  const auto import = [&](const char* name) {
    const image_assets::ImportJob request{root, name, *workspace, {{7}, 3}, 2};
    if (!ImageWorker::submit(worker->get(), ImageJob{image_assets::SvgImportJob{request}})) {
      throw std::runtime_error("refused");
    }
    auto event = events.next();
    if (!event) throw std::runtime_error("no outcome");
    return std::get<image_assets::SvgOutcome>(std::get<ImageEvent>(std::move(*event)).outcome);
  };

  const image_assets::SvgOutcome fits = import("fits.svg");
  ASSERT_TRUE(fits.imported.has_value()) << fits.imported.error();
  EXPECT_EQ(fits.generation, 2U);
  const image_assets::SvgOutcome over = import("over.svg");
  ASSERT_FALSE(over.imported.has_value());
  EXPECT_EQ(over.imported.error(), "SVG document size limit");
  const image_assets::SvgOutcome script = import("script.svg");
  ASSERT_FALSE(script.imported.has_value());
  EXPECT_EQ(script.imported.error().rfind("SVG refused: ", 0), 0U) << script.imported.error();
  EXPECT_EQ(script.imported.error().find("SVG refused: ", 1), std::string::npos) << script.imported.error();

  // Without a factory a workspace request fails with the worker's text.
  ASSERT_TRUE(ImageWorker::submit(worker->get(), ImageJob{image_assets::CreateWorkspaceJob{{{7}, 3}, 4}}));
  auto event = events.next();
  ASSERT_TRUE(event.has_value());
  const auto created = std::get<image_assets::WorkspaceOutcome>(std::get<ImageEvent>(std::move(*event)).outcome);
  ASSERT_FALSE(created.workspace.has_value());
  EXPECT_EQ(created.workspace.error(), "the asset workspace factory is unavailable");
}

TEST(PreferencesThread, SavesEveryChoiceInOrderAndEndsWithItsQueue) {
  testing::TestFolder folder;
  const auto preferences = std::make_shared<infrastructure::preferences::LocalPreferences>(folder.path() / "theme-preference");
  testing::PostedEvents events;
  using application::preferences::ThemeChoice;
  auto [jobs, inbox] = base::channel<ThemeChoice>();
  std::thread thread(preferences_thread_body, preferences, std::move(inbox), events.proxy());
  for (ThemeChoice choice : {ThemeChoice::Light, ThemeChoice::System, ThemeChoice::Dark}) {
    ASSERT_TRUE(jobs.send(choice).has_value());
  }
  for (int i = 0; i < 3; ++i) {
    auto event = events.next();
    ASSERT_TRUE(event.has_value());
    const auto* saved = std::get_if<ThemeSavedEvent>(&*event);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->outcome.has_value());
  }
  { auto closing = std::move(jobs); }
  thread.join();
  EXPECT_EQ(preferences->theme(), ThemeChoice::Dark);
}

TEST(FontLoadingThread, StartsOnceAndThePickerSharesTheWarmUpCatalogue) {
  // The catalogue is made once a process, by whichever test gets there
  // first: this one starts it in a process of its own.
  if (!shell::testing::own_process()) return;
  testing::PostedEvents events;
  std::atomic<int> picker_redraws{0};
  start_font_warmup(redraw_through(events.proxy()));
  const auto catalogue = start_picker_fonts([&] { ++picker_redraws; });
  // The warm-up's redraw is the loop's plain wake: an empty colour sample.
  const auto event = events.next();
  ASSERT_TRUE(event.has_value());
  EXPECT_TRUE(std::holds_alternative<ColourSampledEvent>(*event));
  ASSERT_TRUE(catalogue->loaded());
  EXPECT_FALSE(catalogue->names()->empty());
  EXPECT_EQ(start_picker_fonts({}), catalogue);
  EXPECT_EQ(picker_redraws.load(), 0);
}

}  // namespace
}  // namespace FLORN_UNIT
}  // namespace florn::renderer::window
