#pragma once
// `FrameTimer`: how long the GPU spends on each window frame, from two
// timestamps (frame start and end) read back without ever blocking a
// frame: while one readback is in flight, later frames skip their copy and
// the last value that arrived is reported. Only `FLORN_GPU_TIMING` = "1"
// on a device with encoder timestamps turns it on.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "gpu/gpu.hpp"

namespace florn::renderer {

class FrameTimer {
 public:
  // Reads `FLORN_GPU_TIMING`; see `create_for`.
  static std::optional<FrameTimer> create(const gpu::Device& device, const gpu::Queue& queue);
  // No timer unless `setting` is exactly "1"; none either (logged at info)
  // when the device lacks timestamps. Otherwise logs a warning that timing
  // is on and builds the query set and buffers.
  static std::optional<FrameTimer> create_for(std::optional<std::string_view> setting, const gpu::Device& device,
                                              const gpu::Queue& queue);

  // Milliseconds from two tick counts; none unless end is after start.
  static std::optional<float> interval_ms(std::uint64_t start, std::uint64_t end, float period);

  // Timestamp 0, right after the frame's encoder is made.
  void begin_frame(gpu::CommandEncoder& encoder) const;
  // Timestamp 1 and the resolve, after the last pass; the copy into the
  // readback buffer only when no readback is in flight.
  void end_frame(gpu::CommandEncoder& encoder) const;
  // After the frame's submission: starts the readback unless one is in
  // flight. Its completion runs inside a later device poll.
  void collect() const;
  // The last measured GPU time; none until a readback completed.
  std::optional<float> last_ms() const;
  bool pending() const { return shared_->pending.load(); }

 private:
  struct Shared {
    std::atomic<bool> pending{false};
    std::mutex mutex;
    std::optional<float> last;
  };

  void report(const std::expected<void, gpu::GpuError>& result) const;

  gpu::Device device_;
  gpu::QuerySet queries_;
  gpu::Buffer resolve_;
  gpu::Buffer readback_;
  float period_ = 1.0f;
  std::shared_ptr<Shared> shared_;
};

}  // namespace florn::renderer
