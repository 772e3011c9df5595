// The upload path: staged writes land in recording order on the frame's
// encoder; direct writes go through the queue; both pad to 4 bytes.

#include "renderer/core/upload/upload_target.hpp"

#include "gpu/testing/gpu_test_env.hpp"
#include "platform/memory/memory_pressure.hpp"

namespace florn::renderer {
namespace FLORN_UNIT {

class UploadTargetTest : public gpu::testing::GpuTest {};

TEST_F(UploadTargetTest, StagedAndDirectWritesReachTheBuffer) {
  platform::disable_memory_pressure_watcher_for_testing();
  auto buffer = device().create_buffer({"target", 8, gpu::BufferUsage::copy_dst | gpu::BufferUsage::copy_src});
  ASSERT_TRUE(buffer.has_value());
  const std::vector<std::byte> three{std::byte{1}, std::byte{2}, std::byte{3}};

  UploadTarget direct(queue());
  EXPECT_FALSE(direct.staged());
  direct.write_buffer(*buffer, 4, three);
  wait_idle();
  EXPECT_EQ(read_buffer(*buffer), (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 2, 3, 0}));

  Staging staging;
  gpu::CommandEncoder encoder = device().create_command_encoder("frame");
  UploadTarget staged(queue(), device(), encoder, staging);
  EXPECT_TRUE(staged.staged());
  staged.write_buffer(*buffer, 0, three);
  staged.write_buffer(*buffer, 0, std::vector<std::byte>{std::byte{9}});  // later writes win
  submit_with_staging(queue(), staging, std::move(encoder));
  wait_idle();
  EXPECT_EQ(read_buffer(*buffer), (std::vector<std::uint8_t>{9, 0, 0, 0, 1, 2, 3, 0}));
}

}  // namespace FLORN_UNIT
}  // namespace florn::renderer
