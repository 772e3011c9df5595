/*
 * Exercises the image status store, the load path and the worker thread against real temporary
 * workspaces, with PNGs generated in memory. Store tests mark statuses directly, and load tests
 * call execute_load on the test's own thread. Worker tests submit a job, block on the outcome
 * channel, and take that outcome before sending the next job, since the worker's queue holds one.
 * Jobs carry a project context and a generation, and the import test shows admit_import turning
 * down an outcome from before a rotate.
 */
#include "renderer/canvas/image_assets/image_assets.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "application/raster/identify.hpp"
#include "application/raster/pure_png_decoder.hpp"
#include "application/raster/testing/image_writers.hpp"
#include "infrastructure/storage/asset_workspace.hpp"
#include "infrastructure/storage/scoped_package_store.hpp"
#include "renderer/canvas/image_assets/image_metadata_description.hpp"
#include "renderer/canvas/image_assets/image_worker.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::image_assets {
namespace FLORN_UNIT {

namespace assets = application::assets;
namespace images = application::images;

// The in-process PNG decoder behind the decoder port.
class PureDecoder final : public images::PngDecoder {
 public:
  std::string debug_description() const override { return "PureDecoder"; }
  std::expected<DecodedImage, images::ImageDecodeError> decode(std::span<const std::uint8_t> bytes) const override {
    return application::png_decode::PurePngDecoder{}.decode(bytes);
  }
  std::expected<DecodedImage, images::ImageDecodeError> decode_named(std::span<const std::uint8_t> bytes,
                                                                     std::string_view name) const override {
    // The check runs first, so bytes it turns down under this name never reach the decoder and its
    // error is the one returned.
    if (auto valid = application::raster::validate_import(bytes, name); !valid) return std::unexpected(valid.error());
    return decode(bytes);
  }
};

// A real workspace that answers a wrong id for every insert.
class LyingWorkspace final : public assets::AssetWorkspace {
 public:
  explicit LyingWorkspace(std::shared_ptr<const assets::AssetWorkspace> inner) : inner_(std::move(inner)) {}
  std::string debug_description() const override { return "LyingWorkspace"; }
  base::Result<assets::Bytes, assets::AssetError> load(const domain::AssetId& id) const override {
    return inner_->load(id);
  }
  base::Result<assets::Bytes, assets::AssetError> load_bounded(const domain::AssetId& id,
                                                               std::uint64_t limit) const override {
    return inner_->load_bounded(id, limit);
  }
  base::Result<domain::AssetId, assets::AssetWorkspaceError> insert(std::span<const std::uint8_t> bytes) const override {
    // The real insert comes first: the bytes are stored and a storage failure still comes back as
    // itself. Only the id of a successful insert is replaced.
    FLORN_TRY_VOID(inner_->insert(bytes));
    return lie;
  }
  // The id of three bytes that are not the PNG being imported, so it cannot match the right id.
  // Public, because the import test puts it in the message it expects.
  domain::AssetId lie = domain::AssetId::from_content(std::vector<std::uint8_t>{9, 9, 9});

 private:
  std::shared_ptr<const assets::AssetWorkspace> inner_;
};

// Every sample is 200, so only the size tells two of these images apart; tests that need two
// content ids ask for two sizes.
std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h) {
  application::raster::testing::PngSpec spec;
  spec.width = w;
  spec.height = h;
  // Four samples a pixel, widened before multiplying: png(2, 3) fills 2 * 3 * 4 = 24 samples, the
  // same 24 the load test expects as decoded bytes.
  spec.samples.assign(static_cast<std::size_t>(w) * h * 4, 200);
  return application::raster::testing::write_png(spec);
}

// Throws instead of using ASSERT, which needs a function returning void; GoogleTest reports the
// exception as a failure of the running test.
std::shared_ptr<const assets::AssetWorkspace> workspace(const std::filesystem::path& folder) {
  auto made = infrastructure::storage::TemporaryAssetWorkspace::create(folder);
  if (!made) throw std::runtime_error(made.error().message());
  return *made;
}

// Gives each test its own folder, with a "project" subfolder that the import tests open as their
// package root. Workspaces are created with the folder above it.
class ImageAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name together keep tests that run at the same time in separate
    // processes out of each other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("florn-image-assets-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so what an earlier run left under this name is cleared
    // before the folder is made.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "project");
  }
  // Runs after the test body has returned, so its local workers have joined their threads and its
  // local workspaces are released before the files go.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
  PureDecoder decoder_;
};

TEST(ImageMetadata, DescribesItsSizeBytesAndPixelFormat) {
  // 8 decoded bytes are 2 * 1 pixels at four bytes each.
  EXPECT_EQ(base::description_of(ImageMetadata{2, 1, 8, PixelFormat::Rgba8SrgbStraightAlpha}),
            "ImageMetadata { width: 2, height: 1, decoded_bytes: 8, pixel_format: Rgba8SrgbStraightAlpha }");
}

// `loading` follows: some asset is loading while any one is, whatever the
// others are.
TEST_F(ImageAssetsTest, StatusesMoveAndRotateClearsThem) {
  const auto source = workspace(folder_);
  // Starts at generation 7 so that the rotate below has a definite answer, 8.
  ImageAssets store = ImageAssets::new_at(7, source, nullptr);
  const domain::AssetId id = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const domain::AssetId other = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  EXPECT_EQ(store.status(id), ImageAssetStatus{ImageAssetStatus::Unloaded{}});
  EXPECT_FALSE(store.loading());
  // Unloading an id that was never marked has to be accepted.
  store.unload(id);
  // With the other asset already ready, the check below shows that a single loading asset is
  // enough for loading() to be true.
  store.mark_ready(other, {1, 1, 4});
  store.mark_loading(id);
  EXPECT_EQ(store.status(id), ImageAssetStatus{ImageAssetStatus::Loading{}});
  EXPECT_TRUE(store.loading());
  store.mark_error(id, ImageAssetError{ImageAssetError::Missing{}});
  EXPECT_EQ(store.status(id), (ImageAssetStatus{ImageAssetStatus::Error{ImageAssetError{ImageAssetError::Missing{}}}}));
  EXPECT_FALSE(store.loading()) << "a failed load is over";
  store.unload(id);
  EXPECT_EQ(store.status(id), ImageAssetStatus{ImageAssetStatus::Unloaded{}});
  // Leaves one asset ready and one loading, so that the rotate has both kinds of status to drop.
  store.mark_ready(id, {1, 1, 4});
  store.mark_loading(other);
  EXPECT_EQ(store.rotate(source, nullptr), 8U);
  EXPECT_EQ(store.status(id), ImageAssetStatus{ImageAssetStatus::Unloaded{}});
  EXPECT_FALSE(store.loading()) << "another generation loads nothing yet";
}

TEST_F(ImageAssetsTest, AFailureIsLoggedOnceWithItsReason) {
  ImageAssets store = ImageAssets::new_at(1, workspace(folder_), nullptr);
  const domain::AssetId id = domain::AssetId::from_content(std::vector<std::uint8_t>{2});
  // The line without its reason: with a message added it counts one failure, alone it counts every
  // failure of this image.
  const std::string logged = fmt::format("image asset failed id={} reason=", id);
  testing::LogCapture log;
  // Marked again with the same failure (a later drain or probe): said once.
  store.mark_error(id, ImageAssetError{ImageAssetError::Missing{}});
  store.mark_error(id, ImageAssetError{ImageAssetError::Missing{}});
  EXPECT_EQ(log.count(logged + ImageAssetError{ImageAssetError::Missing{}}.message()), 1);
  // Another failure of the same image is news.
  const ImageAssetError read{ImageAssetError::Read{"the image worker is unavailable"}};
  store.mark_error(id, read);
  EXPECT_EQ(log.count(logged + read.message()), 1);
  // Two in all, one for Missing and one for Read; the repeated Missing added none.
  EXPECT_EQ(log.count(logged), 2);
}

TEST_F(ImageAssetsTest, LoadsPreferTheSourceThenTheNewestPackage) {
  const auto source = workspace(folder_);
  const auto older = workspace(folder_);
  const auto newer = workspace(folder_);
  const std::vector<std::uint8_t> a = png(2, 3);
  const std::vector<std::uint8_t> b = png(4, 1);
  const domain::AssetId in_source = *source->insert(a);
  // Ids come from the content, so b has the same id in both packages. The source holds only a,
  // which means a load of b has to fall through to a package.
  ASSERT_TRUE(older->insert(b));
  const domain::AssetId in_packages = *newer->insert(b);
  ImageAssets store = ImageAssets::new_at(1, source, older);
  store.prepend_committed_package(newer);
  // Adding a package is not a rotation: the generation stays at 1, the number the loads below
  // pass.
  EXPECT_EQ(store.generation(), 1U);

  LoadOutcome loaded = execute_load({store.loader(), store.generation(), in_source}, decoder_);
  ASSERT_TRUE(loaded.image.has_value());
  EXPECT_EQ(loaded.image->width(), 2U);
  // 2 * 3 pixels at four bytes are 24 decoded bytes; the pixel format is left at its default.
  EXPECT_EQ(ImageMetadata::of(*loaded.image), (ImageMetadata{2, 3, 24}));
  LoadOutcome fallback = execute_load({store.loader(), 1, in_packages}, decoder_);
  ASSERT_TRUE(fallback.image.has_value());
  EXPECT_EQ(fallback.image->width(), 4U);

  // The id is computed without inserting the bytes, so neither the source nor a package holds it.
  const domain::AssetId absent = domain::AssetId::from_content(std::vector<std::uint8_t>{5});
  LoadOutcome missing = execute_load({store.loader(), 1, absent}, decoder_);
  ASSERT_FALSE(missing.image.has_value());
  EXPECT_EQ(missing.image.error().message(), "asset is missing");
}

TEST_F(ImageAssetsTest, OversizedAndUndecodableAssetsFailWithTheirTexts) {
  const auto source = workspace(folder_);
  // One byte past the limit, 33554433 bytes, is the smallest size that must be refused. The bytes
  // are no PNG either, so getting the limit error shows that the size is judged before the
  // content.
  const std::vector<std::uint8_t> huge(image_read_limit + 1, 7);
  const domain::AssetId big = *source->insert(huge);
  const domain::AssetId junk = *source->insert(std::vector<std::uint8_t>{1, 2, 3, 4});
  ImageAssets store = ImageAssets::new_at(1, source, nullptr);
  LoadOutcome over = execute_load({store.loader(), 1, big}, decoder_);
  ASSERT_FALSE(over.image.has_value());
  EXPECT_EQ(over.image.error(), (ImageAssetError{ImageAssetError::Limit{images::DecodeResource::EncodedBytes,
                                                                        image_read_limit}}));
  EXPECT_EQ(over.image.error().message(), "image encoded bytes exceeds the limit of 33554432");
  LoadOutcome bad = execute_load({store.loader(), 1, junk}, decoder_);
  ASSERT_FALSE(bad.image.has_value());
  // Either kind will do: the point is that four junk bytes are reported as a decoding failure, not
  // as missing or over a limit.
  EXPECT_TRUE(bad.image.error().is<ImageAssetError::Unsupported>() || bad.image.error().is<ImageAssetError::Invalid>());
}

TEST_F(ImageAssetsTest, ImportsOnTheWorkerThreadAndAdmitsOnlyCurrentOutcomes) {
  {
    // The inner block closes the stream, so the whole file is on disk before the worker reads it.
    std::ofstream file(folder_ / "project" / "photo.png", std::ios::binary);
    const auto bytes = png(3, 2);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  auto store_opened = infrastructure::storage::ScopedPackageStore::open({folder_ / "project"});
  ASSERT_TRUE(store_opened) << store_opened.error().message();
  const std::shared_ptr<infrastructure::storage::ScopedPackageStore> roots = *store_opened;
  const auto root = roots->roots().front().id;
  const auto target = workspace(folder_);
  // Wraps a workspace of its own, so the lying insert leaves `target` alone.
  const auto liar = std::make_shared<LyingWorkspace>(workspace(folder_));

  auto [sender, receiver] = base::channel<ImageOutcome>();
  ImageImportWorker worker(std::make_shared<PureDecoder>(), roots, sender);
  const ProjectContext project{{1}, 42};
  ImageAssets store = ImageAssets::new_at(3, target, nullptr);
  // The deadline makes a worker that never answers fail the test instead of hanging it. std::get
  // throws when the outcome is not an import, which fails the test too.
  const auto next = [&] {
    auto outcome = receiver.recv_until(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    if (!outcome) throw std::runtime_error("no outcome from the image worker");
    return std::get<ImportOutcome>(std::move(*outcome));
  };

  // Project and generation 3 match the store, so this outcome is the one to be admitted.
  ASSERT_TRUE(worker.submit(ImportJob{root, "photo.png", target, project, 3}));
  ImportOutcome good = next();
  ASSERT_TRUE(good.imported.has_value());
  EXPECT_EQ(good.imported->name, "photo.png");
  // Copied now, because the outcome is moved into admit_import on the next line.
  const domain::AssetId id = good.imported->id;
  const AdmittedImport admitted = store.admit_import(project, std::move(good));
  ASSERT_TRUE(std::holds_alternative<ImportOutcome>(admitted));
  // Admitting the import is enough to make the image ready, with no load in between: 3 * 2 pixels,
  // 24 decoded bytes.
  EXPECT_EQ(store.status(id), (ImageAssetStatus{ImageAssetStatus::Ready{{3, 2, 24}}}));

  // The same photo again, so the right id is `id`; the import compares it with the workspace's
  // answer and fails when they differ.
  ASSERT_TRUE(worker.submit(ImportJob{root, "photo.png", liar, project, 3}));
  ImportOutcome lied = next();
  ASSERT_FALSE(lied.imported.has_value());
  EXPECT_EQ(lied.imported.error().message(),
            fmt::format("workspace returned `{}` after storing bytes named by `{}`", liar->lie, id));

  // The path climbs out of the approved root and comes back as an ordinary failed outcome, so the
  // worker is still there for the next job.
  ASSERT_TRUE(worker.submit(ImportJob{root, "../outside.png", target, project, 3}));
  ImportOutcome refused = next();
  ASSERT_FALSE(refused.imported.has_value());
  EXPECT_EQ(refused.imported.error().message(), "ImportPathNotApprovedOrUnavailable");

  // This import succeeds for generation 3. The rotate below moves the store to 4 before the
  // outcome is admitted, as when a project is replaced while its import runs.
  ASSERT_TRUE(worker.submit(ImportJob{root, "photo.png", target, project, 3}));
  ImportOutcome late = next();
  store.unload(id);
  store.rotate(target, nullptr);
  const AdmittedImport stale = store.admit_import(project, std::move(late));
  ASSERT_TRUE(std::holds_alternative<Stale>(stale));
  // Stale names the outcome's generation, 3, not the store's current 4.
  EXPECT_EQ(std::get<Stale>(stale).generation, 3U);
  // The stale import left no status behind, although its bytes were stored.
  EXPECT_EQ(store.status(id), ImageAssetStatus{ImageAssetStatus::Unloaded{}});
}

TEST_F(ImageAssetsTest, SubmitsAreRefusedWithoutWaiting) {
  // A default worker has neither queue nor thread. The job's null loader is never used, as the job
  // is handed back without being run.
  ImageImportWorker none;
  const domain::AssetId id = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  auto refused = none.submit(LoadJob{nullptr, 1, id});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().reason, SubmitRefusal::WorkerUnavailable);
  EXPECT_EQ(std::get<LoadJob>(refused.error().job).id, id);

  // Fullness is tested on the queue itself: with a live worker it would depend on how soon the
  // thread takes the first job.
  base::BoundedQueue<int> queue(1);
  ASSERT_TRUE(queue.try_push(1));
  auto full = queue.try_push(2);
  ASSERT_FALSE(full.has_value());
  // The refused value comes back with the reason, which is how submit can return the very job.
  EXPECT_EQ(full.error(), (std::pair{base::PushRefusal::Full, 2}));
  queue.close();
  EXPECT_EQ(queue.try_push(3).error().first, base::PushRefusal::Closed);
  // Closing refuses new values but keeps the queued one: pop still gives 1, and only then reports
  // the end. The worker's loop relies on this to finish a queued job before it stops.
  EXPECT_EQ(queue.pop(), 1);
  EXPECT_EQ(queue.pop(), std::nullopt);
}

TEST_F(ImageAssetsTest, SvgImportsAndWorkspacesRunOnTheWorker) {
  // The stream closes as the lambda returns, so each file is complete before a job names it.
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream file(folder_ / "project" / name, std::ios::binary);
    file << text;
  };
  write("logo.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#f00"/></svg>)");
  write("bad.svg", "not an svg at all");
  // One byte past the limit, 4194305 spaces.
  write("big.svg", std::string(svg_read_limit + 1, ' '));
  auto store_opened = infrastructure::storage::ScopedPackageStore::open({folder_ / "project"});
  ASSERT_TRUE(store_opened) << store_opened.error().message();
  const std::shared_ptr<infrastructure::storage::ScopedPackageStore> roots = *store_opened;
  const auto root = roots->roots().front().id;
  const auto target = workspace(folder_);
  const ProjectContext project{{7}, 9};

  auto [sender, receiver] = base::channel<ImageOutcome>();
  // The package store is passed twice, as the import source and as the workspace factory.
  ImageImportWorker worker(std::make_shared<PureDecoder>(), roots, sender, roots);
  const auto next = [&] {
    auto outcome = receiver.recv_until(std::chrono::steady_clock::now() + std::chrono::seconds(60));
    if (!outcome) throw std::runtime_error("no outcome from the image worker");
    return std::move(*outcome);
  };
  // Waits for the outcome before returning, so the queue is empty again at the next call and a
  // refused submission is a real failure.
  const auto svg = [&](const char* name) {
    if (!worker.submit_svg(SvgImportJob{ImportJob{root, name, target, project, 4}})) {
      throw std::runtime_error("the SVG job was refused");
    }
    return std::get<SvgOutcome>(next());
  };

  const SvgOutcome logo = svg("logo.svg");
  EXPECT_EQ(logo.context, project);
  EXPECT_EQ(logo.generation, 4U);
  ASSERT_TRUE(logo.imported.has_value()) << logo.imported.error();
  EXPECT_FALSE(logo.imported->nodes.empty());

  struct Case {
    const char* file;
    std::string starts_with;
  };
  // Compared by their beginnings, since the rest of a text comes from the importer or the package
  // store.
  const std::vector<Case> failures = {
      {"big.svg", "SVG document size limit"},
      {"bad.svg", "SVG refused: "},
      {"missing.svg", "SVG source unavailable: "},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.file);
    const SvgOutcome outcome = svg(c.file);
    ASSERT_FALSE(outcome.imported.has_value());
    EXPECT_EQ(outcome.imported.error().substr(0, c.starts_with.size()), c.starts_with);
  }
  // The size limit text stands alone, with no detail after it, so here the whole text is compared.
  EXPECT_EQ(svg("big.svg").imported.error(), "SVG document size limit");

  ASSERT_TRUE(worker.submit(CreateWorkspaceJob{project, 5}));
  const WorkspaceOutcome created = std::get<WorkspaceOutcome>(next());
  EXPECT_EQ(created.generation, 5U);
  ASSERT_TRUE(created.workspace.has_value()) << created.workspace.error();
  // The worker made the workspace, but it is used here on the test's thread, and must name the
  // bytes by their content.
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  const auto stored = (*created.workspace)->insert(bytes);
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(*stored, domain::AssetId::from_content(bytes));

  // Called directly, without a thread, to pass a null factory and the generation 6 that no worker
  // job used.
  const ImageOutcome no_factory = run_image_job(CreateWorkspaceJob{project, 6}, decoder_, *roots, nullptr);
  EXPECT_EQ(std::get<WorkspaceOutcome>(no_factory).workspace.error(), "the asset workspace factory is unavailable");

  ImageImportWorker none;
  EXPECT_EQ(none.submit_svg(SvgImportJob{ImportJob{root, "logo.svg", target, project, 4}}).error(),
            SubmitRefusal::WorkerUnavailable);
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::image_assets
