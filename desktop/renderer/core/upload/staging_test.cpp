// The staging belt on lavapipe: padding and alignment of buffer writes,
// chunk sizes, padded texture rows, and which chunks survive a submission.

#include "renderer/core/upload/staging.hpp"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/readback/readback.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

constexpr std::uint64_t kMiB = 1048576;

// Turns a GPU error into an exception carrying its message, so that a failed setup step ends the
// test there instead of going on without a value.
template <typename T>
T must(std::expected<T, gpu::GpuError> value) {
  if (!value) throw std::runtime_error(value.error().message());
  return std::move(*value);
}

// Gives each test a fresh belt that has already caught up with the current pressure generation.
// Tests write through `write`, submit, then call `settle` before looking at results.
class StagingTest : public gpu::testing::GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    // `submit_with_staging` asks for the watcher on every call; with it disabled, the tests decide
    // themselves when pressure is raised.
    platform::disable_memory_pressure_watcher_for_testing();
    // The belt starts at generation 0; events raised by earlier tests of
    // this process are not this test's.
    staging.recycle(platform::memory_pressure_generation(), Staging::kFrameBudget);
  }

  // `copy_dst` lets the staged copy land here, and `copy_src` lets the test read the result back.
  gpu::Buffer target(std::uint64_t size) {
    return must(device().create_buffer(
        {"target", size, gpu::BufferUsage::copy_dst | gpu::BufferUsage::copy_src}));
  }

  gpu::CommandEncoder encoder() { return device().create_command_encoder("frame"); }

  void write(gpu::CommandEncoder& e, const gpu::Buffer& buffer, std::uint64_t offset, std::uint64_t count,
             std::uint8_t value) {
    std::vector<std::byte> bytes(count, std::byte{value});
    staging.write_buffer(device(), e, buffer, offset, bytes);
  }

  // Waits for the submitted work and the re-mappings it started.
  void settle() {
    // Completed chunks are then in the shared returned list. They show up in `free()` only after a
    // `recall`, which `allocate` and `recycle` also do.
    wait_idle();
    wait_idle();
  }

  Staging staging;
};

TEST_F(StagingTest, BufferWritesArePaddedWithZerosAtEightByteOffsets) {
  gpu::Buffer buffer = target(16);
  // Filling the target with 0xFF first shows that the padding is really written: bytes 5 to 7 must
  // turn to zero rather than keep their old value.
  ASSERT_TRUE(queue().write_buffer(buffer, 0, std::vector<std::byte>(16, std::byte{0xFF})));
  gpu::CommandEncoder e = encoder();
  write(e, buffer, 0, 5, 0x11);
  ASSERT_EQ(staging.active().size(), 1u);
  EXPECT_EQ(staging.active()[0].offset, 8u) << "5 bytes reserve 8";
  write(e, buffer, 8, 5, 0x22);
  EXPECT_EQ(staging.active()[0].offset, 16u) << "the second write starts at the next 8-byte boundary";
  submit_with_staging(queue(), staging, std::move(e));
  settle();
  const std::vector<std::uint8_t> want{0x11, 0x11, 0x11, 0x11, 0x11, 0, 0, 0, 0x22, 0x22, 0x22, 0x22, 0x22, 0, 0, 0};
  EXPECT_EQ(read_buffer(buffer), want);
}

TEST_F(StagingTest, ZeroBytesWriteNothing) {
  gpu::Buffer buffer = target(16);
  gpu::CommandEncoder e = encoder();
  // The empty span returns before `allocate`, so not even a chunk is made.
  staging.write_buffer(device(), e, buffer, 0, {});
  EXPECT_TRUE(staging.active().empty());
}

TEST_F(StagingTest, AWriteWhosePaddingOverrunsItsTargetIsRefused) {
  gpu::Buffer buffer = target(8);
  ASSERT_TRUE(queue().write_buffer(buffer, 0, std::vector<std::byte>(8, std::byte{0xFF})));
  gpu::CommandEncoder e = encoder();
  // 5 bytes fit at offset 2, their padding to 8 does not.
  write(e, buffer, 2, 5, 0x11);
  // The range check comes before the allocation: 8 - 2 leaves 6 bytes, less than the padded 8, so
  // no staging space is taken either.
  EXPECT_TRUE(staging.active().empty());
  submit_with_staging(queue(), staging, std::move(e));
  settle();
  EXPECT_EQ(read_buffer(buffer), std::vector<std::uint8_t>(8, 0xFF)) << "nothing was written";
  const auto reported = messages().take();
  // One refusal gives one report, and its text names the refused operation.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("staged buffer write"), std::string::npos) << reported[0];
}

TEST_F(StagingTest, NewChunksHoldAtLeastOneMebibyte) {
  struct Case {
    std::uint64_t write;
    std::uint64_t chunk;
  };
  // The last case is padded to 4 before it reaches `allocate`: 2 MiB - 3 becomes exactly 2 MiB,
  // which needs no further rounding.
  for (const Case c : {Case{1, kMiB}, Case{kMiB, kMiB}, Case{2 * kMiB, 2 * kMiB}, Case{2 * kMiB - 3, 2 * kMiB}}) {
    SCOPED_TRACE(c.write);
    Staging belt;
    // The target has to hold the padded length, or the write would be refused and no chunk made.
    gpu::Buffer buffer = target((c.write + 3) / 4 * 4);
    gpu::CommandEncoder e = encoder();
    std::vector<std::byte> bytes(c.write, std::byte{1});
    belt.write_buffer(device(), e, buffer, 0, bytes);
    ASSERT_EQ(belt.active().size(), 1u);
    EXPECT_EQ(belt.active()[0].size, c.chunk);
    EXPECT_EQ(belt.active()[0].buffer.size(), c.chunk);
    belt.close_active();
  }
}

// A row is 25 pixels of 4 bytes, so 100 bytes, and is staged at a pitch of 256. The test checks
// both the space reserved and that the padding does not end up in the texture.
TEST_F(StagingTest, TextureRowsArePaddedTo256Bytes) {
  gpu::Texture texture = must(device().create_texture(
      {"rows", {25, 3, 1}, 1, 1, gpu::TextureFormat::rgba8unorm, gpu::TextureUsage::copy_dst | gpu::TextureUsage::copy_src}));
  std::vector<std::byte> bytes(300);
  // With a period of 251 rather than 256, a row taken from the wrong place in the staging memory
  // would show different values.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::byte(i % 251);
  gpu::CommandEncoder e = encoder();
  staging.write_texture(device(), e, {texture}, bytes, {0, 100, std::nullopt}, {25, 3, 1});
  ASSERT_EQ(staging.active().size(), 1u);
  EXPECT_EQ(staging.active()[0].offset, 3u * 256u);
  submit_with_staging(queue(), staging, std::move(e));
  settle();
  const std::vector<std::uint8_t> read = must(read_back_texture(device(), queue(), texture));
  // The readback comes without row padding: 3 rows of 100 bytes.
  ASSERT_EQ(read.size(), 300u);
  for (std::size_t i = 0; i < read.size(); ++i) ASSERT_EQ(read[i], i % 251) << "byte " << i;
}

// The four writes each break one condition: no bytes per row, zero bytes per row, zero height, and
// two layers. None may reserve staging space.
TEST_F(StagingTest, TextureWritesWithoutRowsOrOfSeveralLayersDoNothing) {
  gpu::Texture texture = must(device().create_texture(
      {"rows", {4, 4, 1}, 1, 1, gpu::TextureFormat::rgba8unorm, gpu::TextureUsage::copy_dst}));
  std::vector<std::byte> bytes(128);
  gpu::CommandEncoder e = encoder();
  staging.write_texture(device(), e, {texture}, bytes, {0, std::nullopt, std::nullopt}, {4, 4, 1});
  staging.write_texture(device(), e, {texture}, bytes, {0, 0, std::nullopt}, {4, 4, 1});
  staging.write_texture(device(), e, {texture}, bytes, {0, 16, std::nullopt}, {4, 0, 1});
  staging.write_texture(device(), e, {texture}, bytes, {0, 16, std::nullopt}, {4, 2, 2});
  EXPECT_TRUE(staging.active().empty());
}

// Rows are 64 pixels of 4 bytes, exactly 256, so the first frame fills the chunk's first 768 bytes
// with 0xAB without gaps. The second frame reuses those bytes but supplies only 512 of them.
TEST_F(StagingTest, RowsPastAShortSourceArriveAsZerosInAReusedChunk) {
  const auto make = [&] {
    return must(device().create_texture({"short", {64, 3, 1}, 1, 1, gpu::TextureFormat::rgba8unorm,
                                         gpu::TextureUsage::copy_dst | gpu::TextureUsage::copy_src}));
  };
  gpu::Texture first = make();
  gpu::Texture second = make();
  gpu::CommandEncoder e1 = encoder();
  staging.write_texture(device(), e1, {first}, std::vector<std::byte>(3 * 256, std::byte{0xAB}), {0, 256, 3},
                        {64, 3, 1});
  // The handle is copied now because the submission empties the active list; it later proves that
  // the same chunk came back.
  const gpu::Buffer chunk = staging.active().at(0).buffer;
  submit_with_staging(queue(), staging, std::move(e1));
  settle();

  gpu::CommandEncoder e2 = encoder();
  // Two rows of data for a three-row copy.
  staging.write_texture(device(), e2, {second}, std::vector<std::byte>(2 * 256, std::byte{0x01}), {0, 256, 3},
                        {64, 3, 1});
  ASSERT_EQ(staging.active().size(), 1u);
  ASSERT_TRUE(staging.active()[0].buffer == chunk) << "the first frame's chunk is reused";
  submit_with_staging(queue(), staging, std::move(e2));
  settle();
  const std::vector<std::uint8_t> read = must(read_back_texture(device(), queue(), second));
  // The first 512 bytes are the two supplied rows; the remaining 256 are the missing third one.
  EXPECT_TRUE(std::all_of(read.begin(), read.begin() + 512, [](std::uint8_t b) { return b == 0x01; }));
  EXPECT_TRUE(std::all_of(read.begin() + 512, read.end(), [](std::uint8_t b) { return b == 0; }))
      << "the third row holds no stale staging bytes";
}

TEST_F(StagingTest, ClosedChunksAreKeptWithinTheFrameBudget) {
  gpu::Buffer buffer = target(3 * kMiB);
  gpu::CommandEncoder e = encoder();
  // Each write fills a whole 1 MiB chunk, so the next finds no room and three chunks are made.
  for (int i = 0; i < 3; ++i) write(e, buffer, i * kMiB, kMiB, 7);
  ASSERT_EQ(staging.active().size(), 3u);
  submit_with_staging(queue(), staging, std::move(e));
  EXPECT_TRUE(staging.closed().empty());
  // The 2 MiB budget admits the first two closed chunks: 0 + 1, then 1 + 1. The third would make
  // 3.
  EXPECT_EQ(staging.in_flight_bytes(), 2 * kMiB) << "two re-mapped, the third dropped";
  settle();
  staging.recall();
  EXPECT_EQ(staging.free().size(), 2u);
  EXPECT_EQ(staging.in_flight_bytes(), 0u);

  // A chunk larger than the budget is never kept.
  Staging big;
  // Brings the new belt to the current generation, so that its chunk is dropped for its size and
  // not because of a pressure change.
  big.recycle(platform::memory_pressure_generation(), Staging::kFrameBudget);
  gpu::CommandEncoder e2 = encoder();
  std::vector<std::byte> bytes(3 * kMiB, std::byte{1});
  big.write_buffer(device(), e2, buffer, 0, bytes);
  submit_with_staging(queue(), big, std::move(e2));
  EXPECT_EQ(big.in_flight_bytes(), 0u);
  EXPECT_TRUE(big.closed().empty());
  settle();
  big.recall();
  EXPECT_TRUE(big.free().empty());
}

// Covers both lists at once: a 1 MiB chunk waits in the free list while a 2 MiB one is used by the
// submission that notices the event.
TEST_F(StagingTest, MemoryPressureDropsFreeChunksAndThatSubmissionsChunks) {
  gpu::Buffer buffer = target(2 * kMiB);
  gpu::CommandEncoder e1 = encoder();
  write(e1, buffer, 0, kMiB, 1);
  submit_with_staging(queue(), staging, std::move(e1));
  settle();
  staging.recall();
  ASSERT_EQ(staging.free().size(), 1u);

  gpu::CommandEncoder e2 = encoder();
  write(e2, buffer, 0, 2 * kMiB, 2);  // too big for the free chunk: a new one
  ASSERT_EQ(staging.free().size(), 1u);
  platform::raise_memory_pressure();
  submit_with_staging(queue(), staging, std::move(e2));
  EXPECT_TRUE(staging.free().empty());
  EXPECT_TRUE(staging.closed().empty());
  // Zero shows that the closed chunk was dropped without starting a re-mapping.
  EXPECT_EQ(staging.in_flight_bytes(), 0u);
  EXPECT_EQ(staging.generation(), platform::memory_pressure_generation());
  settle();
  staging.recall();
  EXPECT_TRUE(staging.free().empty());
}

// The chunk is neither free nor closed when pressure arrives, so it can only be marked and then
// dropped by its completion.
TEST_F(StagingTest, PendingChunksAreDiscardedWhenPressureArrivesBeforeTheyReturn) {
  gpu::Buffer buffer = target(kMiB);
  gpu::CommandEncoder e1 = encoder();
  write(e1, buffer, 0, kMiB, 1);
  submit_with_staging(queue(), staging, std::move(e1));
  ASSERT_EQ(staging.in_flight_bytes(), kMiB);
  // The next submission sees the event while the first chunk is on its way back.
  platform::raise_memory_pressure();
  // An empty encoder is enough, since recycling follows every submission whether or not the belt
  // was used.
  submit_with_staging(queue(), staging, encoder());
  EXPECT_EQ(staging.discard_bytes(), kMiB);
  settle();
  staging.recall();
  EXPECT_TRUE(staging.free().empty());
  // The returning 1 MiB cancels the 1 MiB marked, so later chunks are not discarded by mistake.
  EXPECT_EQ(staging.discard_bytes(), 0u);
  EXPECT_EQ(staging.in_flight_bytes(), 0u);
}

// Nine submissions against a limit of eight push out the first, so the expected list starts at the
// second and stays in submission order.
TEST_F(StagingTest, TheInFlightListHoldsTheLatestEightSubmissions) {
  gpu::Buffer buffer = target(16);
  std::vector<gpu::SubmissionIndex> made;
  for (int frame = 0; frame < 9; ++frame) {
    gpu::CommandEncoder e = encoder();
    write(e, buffer, 0, 4, static_cast<std::uint8_t>(frame));
    made.push_back(submit_with_staging(queue(), staging, std::move(e)));
  }
  const std::vector<gpu::SubmissionIndex> want(made.begin() + 1, made.end());
  EXPECT_EQ(std::vector<gpu::SubmissionIndex>(staging.in_flight_submissions().begin(),
                                              staging.in_flight_submissions().end()),
            want);
  settle();
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
