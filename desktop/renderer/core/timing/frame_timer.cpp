/*
 * Measures GPU time between two timestamps written into a frame's command encoder and hands back
 * the latest result in milliseconds. begin_frame and end_frame record the timestamps, which are
 * resolved into one buffer and copied to a second that the CPU can map. collect then maps that
 * buffer asynchronously, and its callback stores the interval for last_ms. The pending flag in the
 * shared state links these steps: while a readback is in flight, end_frame skips the copy and
 * collect returns early, so some frames go unmeasured.
 */
#include "renderer/core/timing/frame_timer.hpp"

#include <spdlog/spdlog.h>

#include <cstdlib>
#include <cstring>

namespace florn::renderer {

std::optional<FrameTimer> FrameTimer::create(const gpu::Device& device, const gpu::Queue& queue) {
  const char* setting = std::getenv("FLORN_GPU_TIMING");
  return create_for(setting == nullptr ? std::nullopt : std::optional<std::string_view>(setting), device, queue);
}

std::optional<FrameTimer> FrameTimer::create_for(std::optional<std::string_view> setting, const gpu::Device& device,
                                                 const gpu::Queue& queue) {
  // An empty optional compares unequal too, so an unset variable, "0" and "true" all leave timing
  // off.
  if (setting != "1") return std::nullopt;
  const gpu::Features features = device.features();
  if (!features.timestamp_query || !features.timestamp_query_inside_encoders) {
    spdlog::info("gpu timestamps unavailable; frame timing disabled");
    return std::nullopt;
  }
  spdlog::warn("gpu frame timing is on; it is known to fail on window resize");
  auto queries = device.create_query_set({"frame timer", gpu::QueryType::timestamp, 2});
  auto resolve = device.create_buffer(
      {"timestamp resolve", 16, gpu::BufferUsage::query_resolve | gpu::BufferUsage::copy_src});
  auto readback = device.create_buffer(
      {"timestamp readback", 16, gpu::BufferUsage::map_read | gpu::BufferUsage::copy_dst});
  // Reports just the first failure, in creation order, and gives up on the timer.
  for (const gpu::GpuError* error : {queries ? nullptr : &queries.error(), resolve ? nullptr : &resolve.error(),
                                     readback ? nullptr : &readback.error()}) {
    if (error == nullptr) continue;
    device.report_error(*error);
    return std::nullopt;
  }
  FrameTimer timer;
  timer.device_ = device;
  timer.queries_ = *queries;
  timer.resolve_ = *resolve;
  timer.readback_ = *readback;
  timer.period_ = queue.timestamp_period();
  timer.shared_ = std::make_shared<Shared>();
  return timer;
}

std::optional<float> FrameTimer::interval_ms(std::uint64_t start, std::uint64_t end, float period) {
  // Equal or reversed ticks give no interval; this also keeps the unsigned subtraction from
  // wrapping.
  if (end <= start) return std::nullopt;
  // The period is nanoseconds per tick: 2000000 ticks at 1.0 give 2 ms.
  return static_cast<float>(end - start) * period / 1000000.0f;
}

void FrameTimer::report(const std::expected<void, gpu::GpuError>& result) const {
  if (!result) device_.report_error(result.error());
}

void FrameTimer::begin_frame(gpu::CommandEncoder& encoder) const { report(encoder.write_timestamp(queries_, 0)); }

void FrameTimer::end_frame(gpu::CommandEncoder& encoder) const {
  report(encoder.write_timestamp(queries_, 1));
  report(encoder.resolve_query_set(queries_, 0, 2, resolve_, 0));
  // The readback buffer is never written while it is mapped.
  if (!shared_->pending.load()) report(encoder.copy_buffer_to_buffer(resolve_, 0, readback_, 0, 16));
}

void FrameTimer::collect() const {
  // The exchange tests and claims the readback in one step.
  if (shared_->pending.exchange(true)) return;
  // The callback captures copies rather than this, so it doesn't depend on the timer's lifetime.
  readback_.map_async(gpu::MapMode::read, 0, 16,
                      [shared = shared_, buffer = readback_, period = period_](std::expected<void, gpu::GpuError> mapped) {
                        if (mapped) {
                          std::uint64_t ticks[2] = {0, 0};
                          const std::span<std::byte> bytes = buffer.mapped_range(0, 16);
                          // On a size mismatch both ticks stay 0, interval_ms returns nothing and
                          // the previous reading is kept.
                          if (bytes.size() == 16) std::memcpy(ticks, bytes.data(), 16);
                          buffer.unmap();
                          if (const auto ms = interval_ms(ticks[0], ticks[1], period)) {
                            std::lock_guard lock(shared->mutex);
                            shared->last = ms;
                          }
                        }
                        // Cleared after the unmap, and also when mapping failed, so later frames
                        // can copy again.
                        shared->pending.store(false);
                      });
}

std::optional<float> FrameTimer::last_ms() const {
  // Never waits for the callback: a contended lock yields nullopt, as does a timer without a
  // reading yet.
  std::unique_lock lock(shared_->mutex, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return shared_->last;
}

}  // namespace florn::renderer
