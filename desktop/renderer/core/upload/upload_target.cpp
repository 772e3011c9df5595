/*
 * Sends buffer and texture writes either to the staging belt, recorded on the frame's encoder, or
 * straight to the queue. The staging pointer alone decides. The queue path reports errors through
 * a device obtained from the queue, because the queue-only constructor leaves `device_`
 * default-made.
 */
#include "renderer/core/upload/upload_target.hpp"

#include <vector>

namespace florn::renderer {

namespace {

// The device behind a queue, for reporting what the queue refused.
gpu::Device device_of(const gpu::Queue& queue) { return gpu::Device{queue.owner_}; }

}  // namespace

void UploadTarget::write_buffer(const gpu::Buffer& buffer, std::uint64_t offset,
                                std::span<const std::byte> bytes) const {
  if (bytes.empty()) return;
  if (staging_ != nullptr) {
    staging_->write_buffer(device_, *encoder_, buffer, offset, bytes);
    return;
  }
  // The queue's write takes multiples of 4, like the staged one.
  std::vector<std::byte> padded(bytes.begin(), bytes.end());
  // 5 bytes become 8, with three zeros added; a length that is already a multiple of 4 stays as it
  // is.
  padded.resize((bytes.size() + 3) / 4 * 4, std::byte{0});
  if (auto written = queue_.write_buffer(buffer, offset, padded); !written) {
    device_of(queue_).report_error(written.error());
  }
}

void UploadTarget::write_texture(const gpu::ImageCopyTexture& destination, std::span<const std::byte> bytes,
                                 const gpu::ImageDataLayout& layout, const gpu::Extent3d& size) const {
  if (staging_ != nullptr) {
    staging_->write_texture(device_, *encoder_, destination, bytes, layout, size);
    return;
  }
  if (auto written = queue_.write_texture(destination, bytes, layout, size); !written) {
    device_of(queue_).report_error(written.error());
  }
}

}  // namespace florn::renderer
