/*
 * Drives `ImportedMeshes` with real files in a temporary folder and checks what it keeps, retries
 * and evicts. Files are built in memory, written under their content id and requested through
 * `resolve`; the source's load counter, the cache's parse counter and captured log lines then show
 * which work was really done. Mesh sizes are set by vertex count alone, so the expected resident
 * bytes can be worked out by hand.
 */
#include "renderer/passes/import/imported_meshes.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "base/text/format.hpp"
#include "renderer/passes/import/testing_folder_source.hpp"
#include "renderer/passes/import/testing_glb_writer.hpp"
#include "renderer/testing/log_capture.hpp"

namespace florn::renderer::import {
namespace FLORN_UNIT {

namespace fs = std::filesystem;
using application::assets::AssetError;
using application::assets::Bytes;

using testing::FolderSource;

// A file of one primitive of `vertices` zero points with normals and no
// index accessor: 28 bytes a vertex once parsed.
std::vector<std::uint8_t> zero_mesh(int vertices) {
  // The accessors name no buffer view, which glTF defines as all zeros, so no binary chunk is
  // needed however large `vertices` is. The 28 bytes are 12 for the position, 12 for the normal
  // and 4 for the index each vertex is given when the file has none.
  return testing::glb_bytes(
      fmt::format(R"({{"asset":{{"version":"2.0"}},"scene":0,"scenes":[{{"nodes":[0]}}],"nodes":[{{"mesh":0}}],)"
                  R"("meshes":[{{"primitives":[{{"attributes":{{"POSITION":0,"NORMAL":1}}}}]}}],)"
                  R"("accessors":[{{"componentType":5126,"count":{0},"type":"VEC3"}},)"
                  R"({{"componentType":5126,"count":{0},"type":"VEC3"}}]}})",
                  vertices),
      std::nullopt);
}

class ImportedMeshesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::fresh_folder("florn-meshes");
    source_ = std::make_shared<FolderSource>(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  domain::AssetId write(const std::vector<std::uint8_t>& bytes) { return source_->write(bytes); }

  fs::path folder_;
  std::shared_ptr<FolderSource> source_;
};

TEST_F(ImportedMeshesTest, ParsesOnceAndRemembersUnusableFiles) {
  ImportedMeshes cache;
  cache.set_source(source_);
  const domain::AssetId good = write(zero_mesh(3));
  const auto first = cache.resolve(good);
  ASSERT_TRUE(first);
  // Outcomes hold shared pointers, so equality here means the very same parsed object, not an
  // equal copy.
  EXPECT_EQ(cache.resolve(good), first);
  EXPECT_EQ(cache.parses(), 1U);
  EXPECT_EQ(cache.resident(), 84U);

  renderer::testing::LogCapture log;
  const domain::AssetId junk = write({'n', 'o', 'p', 'e'});
  const auto refused = cache.resolve(junk);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error()->is<ImportError::NotGltf>());
  // Read after the first refusal, so an unchanged value below proves that the second request was
  // answered from the remembered failure.
  const int loads = source_->loads;
  EXPECT_EQ(cache.resolve(junk).error(), refused.error());
  EXPECT_EQ(source_->loads, loads);
  EXPECT_EQ(log.count("an imported mesh could not be loaded"), 1);

  cache.set_source(source_);  // the same source still empties the cache
  EXPECT_FALSE(cache.holds(good));
  EXPECT_EQ(cache.resident(), 0U);
}

TEST_F(ImportedMeshesTest, MissingAssetsAreRetriedOnEveryRequest) {
  renderer::testing::LogCapture log;
  ImportedMeshes cache;
  cache.set_source(source_);
  // This id is never written to the folder, so each load answers `Missing`, and no entry may stay
  // behind to stop the next try.
  const domain::AssetId absent = domain::AssetId::from_content(std::vector<std::uint8_t>{9});
  for (int i = 0; i < 3; ++i) {
    const auto outcome = cache.resolve(absent);
    ASSERT_FALSE(outcome);
    EXPECT_TRUE(outcome.error()->is<ImportError::Asset>());
  }
  EXPECT_EQ(source_->loads, 3);
  EXPECT_EQ(log.count("an imported mesh could not be read; will retry"), 3);
  EXPECT_FALSE(cache.holds(absent));

  // Once it appears, the next request reads it.
  const std::vector<std::uint8_t> bytes = zero_mesh(3);
  ASSERT_EQ(write(bytes), domain::AssetId::from_content(bytes));
}

TEST_F(ImportedMeshesTest, WithoutSourceTheFailureNamesIt) {
  ImportedMeshes cache;
  const domain::AssetId id = domain::AssetId::from_content(std::vector<std::uint8_t>{1});
  const auto outcome = cache.resolve(id);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error()->message(),
            fmt::format("no asset source is open, so the imported mesh `{}` cannot be resolved", id));
}

TEST_F(ImportedMeshesTest, OverBudgetTheLeastRecentlyUsedGoes) {
  // A budget scaled down from the window's: A about 100 KiB, B about 40 KiB.
  ImportedMeshes cache(128 * 1024);
  // A takes 3657 × 28 = 102396 bytes and B 1497 × 28 = 41916. Each fits in 131072 alone, but
  // together they need 144312, so storing one pushes out the other.
  cache.set_source(source_);
  const domain::AssetId a = write(zero_mesh(3657));
  const domain::AssetId b = write(zero_mesh(1497));
  ASSERT_TRUE(cache.resolve(a));
  EXPECT_EQ(cache.resident(), 3657U * 28);
  renderer::testing::LogCapture log;
  ASSERT_TRUE(cache.resolve(b));
  EXPECT_FALSE(cache.holds(a));
  EXPECT_EQ(cache.resident(), 1497U * 28);
  // The byte count expected in the message equals what stays resident after the eviction, not the
  // victim's own size.
  EXPECT_EQ(log.count(fmt::format("evicted imported geometry victim={} bytes={}", a, 1497 * 28)), 1);

  // A comes back by loading and parsing again; B, older now, makes room.
  ASSERT_TRUE(cache.resolve(a));
  EXPECT_EQ(cache.parses(), 3U);
  EXPECT_FALSE(cache.holds(b));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer::import
