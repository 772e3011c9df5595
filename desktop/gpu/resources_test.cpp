// Buffers, copies, mapping, polling and timestamps on lavapipe.

#include <algorithm>
#include <array>
#include <chrono>
#include <atomic>
#include <cstring>
#include <thread>

#include "gpu/testing/gpu_test_env.hpp"
#include "shaders/test_shaders.hpp"

namespace florn::gpu {
namespace FLORN_UNIT {

using testing::GpuTest;
using testing::must;
using namespace std::chrono_literals;

using ResourcesTest = GpuTest;

// A new buffer has to read as zero however its contents are reached. The first half maps a buffer
// nothing has written to; the second half reads one through read_buffer, which needs copy_src
// because storage usage alone gives no way to copy the bytes out.
TEST_F(ResourcesTest, NewBuffersReadAsZero) {
  // Mapped straight away, and a device-only buffer copied out.
  Buffer mappable = must(device().create_buffer({"fresh readback", 1024, BufferUsage::map_read | BufferUsage::copy_dst}));
  bool mapped = false;
  // The callback only runs from a later poll, and it captures a local by reference, so the poll
  // has to happen while this test body is still alive. The zero size stands for the rest of the
  // buffer.
  mappable.map_async(MapMode::read, 0, 0, [&](auto r) { mapped = r.has_value(); });
  ASSERT_TRUE(device().poll().has_value());
  ASSERT_TRUE(mapped);
  auto bytes = mappable.mapped_range();
  EXPECT_TRUE(std::ranges::all_of(bytes, [](std::byte b) { return b == std::byte{0}; }));
  mappable.unmap();

  Buffer storage = must(device().create_buffer({"fresh storage", 4096, BufferUsage::storage | BufferUsage::copy_src}));
  EXPECT_EQ(read_buffer(storage), std::vector<std::uint8_t>(4096, 0));
}

// Each refusal is checked by its exact text, so rewording a message or changing how a size is
// computed breaks this test. The same encoder takes all the refused copies and is submitted at the
// end to show that it is still usable.
TEST_F(ResourcesTest, OutOfRangeWritesAndCopiesAreRefusedWithTheirSizes) {
  Buffer buffer = must(device().create_buffer({"small", 64, BufferUsage::copy_dst | BufferUsage::copy_src}));
  const std::array<std::byte, 8> eight{};
  // 60 + 8 = 68, which passes the end of the 64-byte buffer by 4 bytes.
  auto write = queue().write_buffer(buffer, 60, eight);
  ASSERT_FALSE(write.has_value());
  EXPECT_EQ(write.error().message(), "write of 8 bytes at offset 60 exceeds the buffer's 64 bytes");

  Texture texture = must(device().create_texture(
      {"edge", {16, 16, 1}, 1, 1, TextureFormat::rgba8unorm, TextureUsage::copy_src | TextureUsage::copy_dst, {}}));
  // Large enough for 16 rows of 256 bytes, so the copy into the texture can only fail on the
  // texture's edge and not on its source.
  Buffer staging = must(device().create_buffer({"staging", 256 * 16, BufferUsage::copy_src | BufferUsage::copy_dst}));
  CommandEncoder encoder = device().create_command_encoder("refused copies");
  // Starting at x = 8 with a width of 16 reaches 24 in a texture 16 wide.
  auto past_edge = encoder.copy_buffer_to_texture({staging, {0, 256, 16}}, {texture, 0, {8, 0, 0}}, {16, 16, 1});
  ASSERT_FALSE(past_edge.has_value());
  EXPECT_EQ(past_edge.error().message(),
            "copy into a texture of 16x16x1 at (8, 0, 0) exceeds the texture's 16x16x1");
  // The last row counts only its texels and not the full stride: 15 * 256 + 16 * 4 = 3904 bytes,
  // not 4096.
  auto past_buffer = encoder.copy_texture_to_buffer({texture}, {buffer, {0, 256, 16}}, {16, 16, 1});
  ASSERT_FALSE(past_buffer.has_value());
  EXPECT_EQ(past_buffer.error().message(), "copy into a buffer of 3904 bytes at offset 0 exceeds the buffer's 64 bytes");
  // The source range fits; the destination would end at 32 + 64 = 96 in a 64-byte buffer.
  auto buffer_copy = encoder.copy_buffer_to_buffer(staging, 0, buffer, 32, 64);
  ASSERT_FALSE(buffer_copy.has_value());
  EXPECT_EQ(buffer_copy.error().message(), "copy destination of 64 bytes at offset 32 exceeds the buffer's 64 bytes");

  auto large = device().create_texture(
      {"too large", {8193, 16, 1}, 1, 1, TextureFormat::rgba8unorm, TextureUsage::texture_binding, {}});
  ASSERT_FALSE(large.has_value());
  EXPECT_EQ(large.error().message(), "texture 8193x16 exceeds the 8192-pixel texture edge limit");
  // Four bytes above the limit of 268435456.
  auto huge = device().create_buffer({"too large", 268435460, BufferUsage::storage});
  ASSERT_FALSE(huge.has_value());
  EXPECT_EQ(huge.error().message(), "buffer of 268435460 bytes exceeds the 268435456-byte buffer size limit");

  // Nothing was recorded by the refusals; the encoder and device go on.
  std::array<std::uint32_t, 16> values{};
  // The values run 1, 4, 7 up to 46. None is zero, so a refused copy that had been recorded from
  // the zeroed staging buffer would show up as a difference.
  for (std::uint32_t i = 0; i < values.size(); ++i) values[i] = i * 3 + 1;
  ASSERT_TRUE(queue().write_buffer(buffer, 0, std::as_bytes(std::span(values))).has_value());
  queue().submit({encoder.finish()});
  const std::vector<std::uint8_t> back = read_buffer(buffer);
  ASSERT_EQ(back.size(), 64u);
  EXPECT_EQ(std::memcmp(back.data(), values.data(), 64), 0);
}

// The index returned by submit is the evidence that nothing ran: it equals the last index from
// before the call. The error arrives as a message rather than as a return value.
TEST_F(ResourcesTest, SubmittingAMappedBufferIsReportedAndNothingRuns) {
  // The final true creates the buffer already mapped, so no map_async or poll is needed to reach
  // the refused state.
  Buffer mapped = must(device().create_buffer({"still mapped", 16, BufferUsage::map_write | BufferUsage::copy_src, true}));
  Buffer target = must(device().create_buffer({"target", 16, BufferUsage::copy_dst | BufferUsage::copy_src}));
  CommandEncoder encoder = device().create_command_encoder("uses a mapped buffer");
  ASSERT_TRUE(encoder.copy_buffer_to_buffer(mapped, 0, target, 0, 16).has_value());
  const SubmissionIndex before = device().last_submission();
  EXPECT_EQ(queue().submit({encoder.finish()}), before);
  const auto reported = messages().take();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], "uncaptured: buffer \"still mapped\" is used by a submission while it is mapped");
  mapped.unmap();
}

// Enough work that lavapipe is still busy right after the submission.
SubmissionIndex submit_busy_work(Device& device, Queue& queue, const Buffer& staging, const Buffer& scratch) {
  CommandEncoder encoder = device.create_command_encoder("busy");
  // Each round clears the whole scratch buffer, then copies into staging. With the 64 MiB scratch
  // the caller passes, that is 4 GiB of clearing, and staging stays in use until the last round.
  // The checks are EXPECT because ASSERT needs a function returning void.
  for (int i = 0; i < 64; ++i) {
    EXPECT_TRUE(encoder.clear_buffer(scratch).has_value());
    EXPECT_TRUE(encoder.copy_buffer_to_buffer(scratch, 0, staging, 0, 16).has_value());
  }
  return queue.submit({encoder.finish()});
}

TEST_F(ResourcesTest, AStagingBufferIsRemappedAfterSubmitWhenAWorkerPollsForItsIndex) {
  Buffer staging = must(device().create_buffer({"frame upload staging", 16, BufferUsage::map_write | BufferUsage::copy_src | BufferUsage::copy_dst, true}));
  std::memset(staging.mapped_range().data(), 7, 16);
  // Must come before the submission below, since a submission that uses a mapped buffer is
  // refused.
  staging.unmap();
  Buffer scratch = must(device().create_buffer({"scratch", 64 << 20, BufferUsage::copy_src | BufferUsage::copy_dst}));
  const SubmissionIndex index = submit_busy_work(device(), queue(), staging, scratch);

  std::atomic<bool> called{false};
  std::thread::id callback_thread;
  staging.map_async(MapMode::write, 0, 0, [&](std::expected<void, GpuError> r) {
    EXPECT_TRUE(r.has_value());
    // The thread id is a plain variable, written here on the polling thread and read by the test
    // only after join.
    callback_thread = std::this_thread::get_id();
    called = true;
  });
  EXPECT_EQ(staging.map_state(), MapState::pending);

  // A wait that times out says so and changes nothing.
  auto timed_out = device().poll(Maintain::wait_for(index, 0ns));
  ASSERT_FALSE(timed_out.has_value());
  EXPECT_TRUE(timed_out.error().is<GpuErrorCases::PollTimeout>());
  EXPECT_FALSE(called);
  EXPECT_EQ(staging.map_state(), MapState::pending);

  std::thread::id worker_id;
  std::thread worker([&] {
    worker_id = std::this_thread::get_id();
    auto polled = device().poll(Maintain::wait_for(index, 10s));
    EXPECT_TRUE(polled.has_value());
  });
  worker.join();
  EXPECT_TRUE(called);
  // Callbacks run inside poll on the thread that called it, not on the thread that asked for the
  // mapping.
  EXPECT_EQ(callback_thread, worker_id);
  EXPECT_EQ(staging.map_state(), MapState::mapped);
  EXPECT_EQ(staging.mapped_range().size(), 16u);
  staging.unmap();

  // This index was never submitted, so the wait has to fail at once; without a timeout it could
  // otherwise never end.
  auto wrong = device().poll(Maintain::wait_for({index.value + 100}));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_TRUE(wrong.error().is<GpuErrorCases::WrongSubmissionIndex>());
}

// A caller that submits frame after frame and never polls (a window that
// only presents) must not keep every submission's pool: each submission
// hands back what the queue finished before it, writes through the queue
// included. What the queue has not finished yet stays held, so the test
// lets the queue finish each submission, the write's too, before the next
// one goes out. A mapping still waits for a poll to complete.
TEST_F(ResourcesTest, SubmissionsNobodyPollsForHandTheirPoolsBack) {
  // Drains earlier work so that it does not count in the baseline taken below.
  wait_idle();
  Buffer source = must(device().create_buffer({"source", 256, BufferUsage::copy_src | BufferUsage::copy_dst}));
  Buffer target = must(device().create_buffer({"target", 256, BufferUsage::copy_dst | BufferUsage::map_read}));
  const std::array<std::byte, 16> bytes{};
  // Watches the completed index without calling poll, because a poll could itself hand pools back
  // and hide what is being tested. The 60 s limit turns a stuck queue into a failure instead of a
  // hang.
  const auto finished = [&](SubmissionIndex index) {
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (device().completed_submission().value < index.value && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::yield();
    }
    return device().completed_submission().value >= index.value;
  };
  const DeviceObjectCounts before = device().object_counts();
  constexpr int kSubmissions = 64;
  for (int i = 0; i < kSubmissions; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(queue().write_buffer(source, 0, bytes).has_value());
    // The write goes out as a submission of its own, so last_submission is its index here.
    ASSERT_TRUE(finished(device().last_submission()));
    CommandEncoder encoder = device().create_command_encoder("copy");
    ASSERT_TRUE(encoder.copy_buffer_to_buffer(source, 0, target, 0, 256).has_value());
    ASSERT_TRUE(finished(queue().submit({encoder.finish()})));
  }
  const DeviceObjectCounts after = device().object_counts();
  // The loop makes 64 writes and 64 copies, so keeping a pool for each would add about 128. The
  // bound is a small constant that does not grow with kSubmissions.
  EXPECT_LE(after.command_pools, before.command_pools + 3) << "pools made for " << kSubmissions << " submissions";
  // Finished work is handed back by the next submission, and nothing follows the last one.
  EXPECT_LE(after.in_flight, 1u) << "only the last submission is still held";

  bool mapped = false;
  target.map_async(MapMode::read, 0, 0, [&](auto r) { mapped = r.has_value(); });
  CommandEncoder last = device().create_command_encoder("after the mapping");
  ASSERT_TRUE(finished(queue().submit({last.finish()})));
  EXPECT_FALSE(mapped) << "a submission completes no mapping";
  EXPECT_EQ(device().object_counts().pending_maps, 1u);
  // Completes the pending mapping, whose callback writes to a local of this test.
  wait_idle();
  EXPECT_TRUE(mapped);
  target.unmap();
}

TEST_F(ResourcesTest, TimestampsWrittenOutsidePassesResolveAndIncrease) {
  ASSERT_TRUE(device().features().timestamp_query_inside_encoders);
  QuerySet set = must(device().create_query_set({"frame timer", QueryType::timestamp, 2}));
  Buffer resolve = must(device().create_buffer({"timestamp resolve", 16, BufferUsage::query_resolve | BufferUsage::copy_src}));
  Buffer readback = must(device().create_buffer({"timestamp readback", 16, BufferUsage::map_read | BufferUsage::copy_dst}));
  Buffer scratch = must(device().create_buffer({"scratch", 1 << 20, BufferUsage::copy_dst}));
  CommandEncoder encoder = device().create_command_encoder("timed");
  ASSERT_TRUE(encoder.write_timestamp(set, 0).has_value());
  // Gives the queue work between the two timestamps, so the second can be strictly greater.
  ASSERT_TRUE(encoder.clear_buffer(scratch).has_value());
  ASSERT_TRUE(encoder.write_timestamp(set, 1).has_value());
  // Two 64-bit results fill the 16 bytes. They go through a second buffer because the mappable one
  // is created without query_resolve usage.
  ASSERT_TRUE(encoder.resolve_query_set(set, 0, 2, resolve, 0).has_value());
  ASSERT_TRUE(encoder.copy_buffer_to_buffer(resolve, 0, readback, 0, 16).has_value());
  // The set has slots 0 and 1, so 2 is refused, and the encoder can still be finished and
  // submitted.
  EXPECT_FALSE(encoder.write_timestamp(set, 2).has_value());
  const SubmissionIndex index = queue().submit({encoder.finish()});
  bool mapped = false;
  readback.map_async(MapMode::read, 0, 16, [&](auto r) { mapped = r.has_value(); });
  ASSERT_TRUE(device().poll(Maintain::wait_for(index)).has_value());
  ASSERT_TRUE(mapped);
  std::array<std::uint64_t, 2> ticks{};
  // Copied out before unmap, after which the mapped range must not be read.
  std::memcpy(ticks.data(), readback.mapped_range().data(), 16);
  readback.unmap();
  EXPECT_GT(ticks[0], 0u);
  EXPECT_GT(ticks[1], ticks[0]);
  EXPECT_GT(queue().timestamp_period(), 0.0f);
}

TEST_F(ResourcesTest, ReportsWebGpuDefaultLimitsAndAStencilFormat) {
  EXPECT_EQ(device().limits().max_texture_dimension_2d, 8192u);
  // The same limits that the refusal messages for oversized textures and buffers quote.
  EXPECT_EQ(device().limits().max_buffer_size, 268435456u);
  EXPECT_NE(device().stencil8_storage(), "none");
  EXPECT_FALSE(adapter().info().name.empty());
  // An unknown shader name comes back as an error that repeats the name, not as an empty module.
  auto missing = device().create_shader_module({"missing", &shaders::test_shaders, "missing.frag"});
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().message(), "no embedded shader named \"missing.frag\"");
}

}  // namespace
}  // namespace florn::gpu
