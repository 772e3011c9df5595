#pragma once
// `UploadTarget`: the upload path a frame hands to every pass's prepare and
// upload steps. With the staged path (device, the frame's encoder and its
// staging belt) writes go through the belt and take effect in recording
// order; without it they go through the queue and take effect at the next
// submission.

#include <span>

#include "gpu/gpu.hpp"
#include "renderer/core/upload/staging.hpp"

namespace florn::renderer {

class UploadTarget {
 public:
  // Writes through the queue.
  explicit UploadTarget(gpu::Queue queue) : queue_(std::move(queue)) {}
  // Writes through `staging` onto `encoder`; both must outlive the target.
  UploadTarget(gpu::Queue queue, gpu::Device device, gpu::CommandEncoder& encoder, Staging& staging)
      : queue_(std::move(queue)), device_(std::move(device)), encoder_(&encoder), staging_(&staging) {}

  const gpu::Queue& queue() const { return queue_; }
  bool staged() const { return staging_ != nullptr; }

  // As `Staging::write_buffer` (padding to 4 included) or the queue's write.
  // Refusals go to the device's error handling.
  void write_buffer(const gpu::Buffer& buffer, std::uint64_t offset, std::span<const std::byte> bytes) const;
  // As `Staging::write_texture` or the queue's write.
  void write_texture(const gpu::ImageCopyTexture& destination, std::span<const std::byte> bytes,
                     const gpu::ImageDataLayout& layout, const gpu::Extent3d& size) const;

 private:
  gpu::Queue queue_;
  gpu::Device device_;
  gpu::CommandEncoder* encoder_ = nullptr;
  Staging* staging_ = nullptr;
};

}  // namespace florn::renderer
