// Queue submission: each encoder's first uses are joined to the state
// earlier submissions left behind (barriers, and zeroing of textures never
// written), then everything goes out under one lock with the next value of
// the queue's timeline semaphore.

#include <cstring>

#include "gpu/internal/core.hpp"

namespace florn::gpu {

using namespace internal;

namespace {

// Holds the commands that must run before an encoder's own segments: buffer fills, texture clears
// and barriers. get() opens the command buffer on its first call, so an encoder that needs none of
// them leaves cmd null and submit_buffers adds nothing for it.
struct Prologue {
  EncoderState* encoder = nullptr;
  VkCommandBuffer cmd = VK_NULL_HANDLE;
  VkCommandBuffer get() {
    if (cmd == VK_NULL_HANDLE) cmd = encoder->new_segment();
    return cmd;
  }
};

// Staging of at most this size is kept between writes.
constexpr std::uint64_t kept_staging = 64ull << 20;

// Host-visible staging of at least `size` bytes that no submission still
// reads; the caller holds the device's staging mutex while it fills and
// submits it.
std::expected<std::pair<Buffer, std::byte*>, GpuError> staging_for(const std::shared_ptr<DeviceShared>& device,
                                                                   std::uint64_t size) {
  auto& kept = device->write_staging;
  // The kept buffer is reused only when the last submission that used it has completed: with
  // last_use 7 and a completed value of 6 a new buffer is made, since filling the old one would
  // change bytes the GPU may still be copying.
  if (kept && kept->size >= size && kept->last_use.load() <= device->completed_value()) {
    return std::pair{Buffer{kept}, kept->host};
  }
  FLORN_TRY(Buffer buffer, create_buffer(device, {"write staging", (size + 3) / 4 * 4,
                                                  BufferUsage::map_write | BufferUsage::copy_src, false},
                                         false));
  // Only a buffer at least as large takes over the slot, so while a kept 4 MiB buffer is busy a 1
  // MiB write gets a one-off buffer. A replaced buffer that is still being read stays alive
  // through the keep list of its in-flight entry.
  if (size <= kept_staging && (!kept || kept->size <= size)) kept = buffer.shared_;
  return std::pair{buffer, buffer.shared_->host};
}

}  // namespace

// Moves the texture's acquire semaphore, if it has one, into the submission's waits. The handle is
// cleared afterwards because one signal of a binary semaphore can be waited on once; a later use
// of the texture finds null and returns early.
void internal::take_acquire_wait(TextureShared& texture, std::vector<VkSemaphoreSubmitInfo>& waits, InFlight& entry) {
  if (texture.acquire_semaphore == VK_NULL_HANDLE) return;
  VkSemaphoreSubmitInfo wait{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
  wait.semaphore = texture.acquire_semaphore;
  wait.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  waits.push_back(wait);
  // Reusable once this submission has completed.
  entry.semaphores.push_back(texture.acquire_semaphore);
  texture.acquire_semaphore = VK_NULL_HANDLE;
}

// Expects the submit mutex to be held, as submit_buffers does, because entry.index is derived from
// last_submitted. On success the entry moves to in_flight; on failure its pools go back to the
// device and last_submitted stays put, so the next submission takes the same index.
bool internal::submit_locked(DeviceShared& device, const std::vector<VkCommandBufferSubmitInfo>& commands,
                             const std::vector<VkSemaphoreSubmitInfo>& waits, VkSemaphore binary_signal,
                             InFlight entry, const char* what) {
  VkSemaphoreSubmitInfo signals[2]{{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO}, {VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO}};
  signals[0].semaphore = device.timeline;
  signals[0].value = entry.index;
  signals[0].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  signals[1].semaphore = binary_signal;
  signals[1].stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
  VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
  submit.waitSemaphoreInfoCount = static_cast<std::uint32_t>(waits.size());
  submit.pWaitSemaphoreInfos = waits.data();
  submit.commandBufferInfoCount = static_cast<std::uint32_t>(commands.size());
  submit.pCommandBufferInfos = commands.data();
  submit.signalSemaphoreInfoCount = binary_signal != VK_NULL_HANDLE ? 2 : 1;
  submit.pSignalSemaphoreInfos = signals;
  if (VkResult r = vkQueueSubmit2(device.queue, 1, &submit, VK_NULL_HANDLE); r != VK_SUCCESS) {
    device.report(vk_error(what, r));
    for (CommandPoolPtr& pool : entry.pools) device.give_back(std::move(pool));
    return false;
  }
  device.last_submitted.store(entry.index);
  std::lock_guard lock(device.state_mutex);
  device.in_flight.push_back(std::move(entry));
  return true;
}

namespace {

// Works in two passes under the submit mutex: the first only checks, the second joins states and
// records. On refusal or failure it returns the last index that was really submitted. An empty
// list still submits, signalling the next timeline value with no commands, and leaves pending
// fills for a later call.
SubmissionIndex submit_buffers(DeviceShared& device, std::vector<CommandBuffer>& buffers) {
  std::lock_guard submit_lock(device.submit_mutex);

  // Refuse the whole submission before anything changes.
  for (const CommandBuffer& buffer : buffers) {
    const EncoderState* state = buffer.shared_ ? buffer.shared_->state.get() : nullptr;
    if (state == nullptr || !state->finished || state->submitted) {
      device.report(GpuErrorCases::Validation{"a command buffer can be submitted once, after it is finished"});
      return {device.last_submitted.load()};
    }
    std::lock_guard lock(device.state_mutex);
    for (const LocalBuffer& local : state->buffers) {
      if (local.buffer->map_state != MapState::unmapped) {
        device.report(GpuErrorCases::Validation{
            fmt::format("buffer \"{}\" is used by a submission while it is mapped", local.buffer->label)});
        return {device.last_submitted.load()};
      }
    }
  }

  const std::uint64_t index = device.last_submitted.load() + 1;
  InFlight entry;
  entry.index = index;
  std::vector<VkCommandBufferSubmitInfo> command_buffers;
  std::vector<VkSemaphoreSubmitInfo> waits;
  // Fills go into the first encoder's prologue, which comes before everything else in this
  // submission, so buffers used by later encoders are zeroed in time too.
  bool fills_done = device.pending_fills.empty();

  for (CommandBuffer& buffer : buffers) {
    EncoderState& state = *buffer.shared_->state;
    Prologue prologue{&state};
    std::vector<VkImageMemoryBarrier2> images;
    VkMemoryBarrier2 memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER_2};
    bool memory_needed = false;

    if (!fills_done) {
      // New buffers without host-visible memory are zeroed before first use.
      for (const auto& fill : device.pending_fills) {
        vkCmdFillBuffer(prologue.get(), fill->buffer, 0, VK_WHOLE_SIZE, 0);
        // Marking the fill as the last write gives the buffer loop below a state to synchronise
        // with; a buffer not used here keeps this state for the submission that first uses it.
        fill->state = {VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_UNDEFINED, true};
        entry.keep.push_back(fill);
      }
      device.pending_fills.clear();
      fills_done = true;
    }

    for (const LocalTexture& local : state.textures) {
      TextureShared& texture = *local.texture;
      // This is the state after earlier submissions and after earlier encoders of this call,
      // because each encoder stores its final state back below. The order of the list is therefore
      // the order in which uses are joined.
      Access global = texture.state;
      if (local.first_needs_content && !texture.initialized) {
        const Access dst = transfer_dst_access();
        const VkImageMemoryBarrier2 to_dst = image_barrier(texture, {}, dst);
        VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
        VkImageMemoryBarrier2 barrier = to_dst;
        // The barrier is built from an empty access, as the old content does not matter, but the
        // clear must still wait for whatever last used the image, so the source scope is filled in
        // from the tracked state.
        barrier.srcStageMask = global.stage == 0 ? VK_PIPELINE_STAGE_2_NONE : global.stage;
        barrier.srcAccessMask = global.write ? global.access : VK_ACCESS_2_NONE;
        dep.imageMemoryBarrierCount = 1;
        dep.pImageMemoryBarriers = &barrier;
        vkCmdPipelineBarrier2(prologue.get(), &dep);
        record_clear(prologue.get(), texture);
        global = dst;
      }
      if (needs_barrier(global, local.first)) images.push_back(image_barrier(texture, global, local.first));
      texture.state = local.current;
      // An encoder that leaves the content unknown keeps the earlier flag; Init::no resets it, so
      // the next submission that needs the content zeroes the texture again.
      if (local.init != Init::unknown) texture.initialized = local.init == Init::yes;
      if (local.written) texture.content_version.fetch_add(1, std::memory_order_relaxed);
      take_acquire_wait(texture, waits, entry);
      entry.keep.push_back(local.texture);
    }
    for (const LocalBuffer& local : state.buffers) {
      BufferShared& b = *local.buffer;
      if (needs_barrier(b.state, local.first)) {
        memory_needed = true;
        // The buffers share one memory barrier whose masks are widened by each buffer that needs
        // it. Source access is added for writes alone: after reads an execution dependency is
        // enough, as there is nothing to make available.
        memory.srcStageMask |= b.state.stage;
        if (b.state.write) memory.srcAccessMask |= b.state.access;
        memory.dstStageMask |= local.first.stage;
        memory.dstAccessMask |= local.first.access;
      }
      b.state = local.current;
      b.last_use.store(index);
      entry.keep.push_back(local.buffer);
    }
    if (!images.empty() || memory_needed) {
      if (memory_needed && memory.srcStageMask == 0) memory.srcStageMask = VK_PIPELINE_STAGE_2_NONE;
      VkDependencyInfo dep{VK_STRUCTURE_TYPE_DEPENDENCY_INFO};
      dep.imageMemoryBarrierCount = static_cast<std::uint32_t>(images.size());
      dep.pImageMemoryBarriers = images.data();
      if (memory_needed) {
        dep.memoryBarrierCount = 1;
        dep.pMemoryBarriers = &memory;
      }
      vkCmdPipelineBarrier2(prologue.get(), &dep);
    }
    // The prologue is listed ahead of its encoder's segments because its barriers act on commands
    // that come later in submission order.
    if (prologue.cmd != VK_NULL_HANDLE) {
      vkEndCommandBuffer(prologue.cmd);
      VkCommandBufferSubmitInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
      info.commandBuffer = prologue.cmd;
      command_buffers.push_back(info);
    }
    for (VkCommandBuffer segment : state.segments) {
      VkCommandBufferSubmitInfo info{VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO};
      info.commandBuffer = segment;
      command_buffers.push_back(info);
    }
    state.submitted = true;
    entry.pools.push_back(std::move(state.pool));
    for (auto& kept : state.keep) entry.keep.push_back(std::move(kept));
    state.keep.clear();
  }

  if (!submit_locked(device, command_buffers, waits, VK_NULL_HANDLE, std::move(entry), "submitting to the queue")) {
    return {device.last_submitted.load()};
  }
  return {index};
}

}  // namespace

SubmissionIndex Queue::submit(std::vector<CommandBuffer> buffers) const {
  DeviceShared& device = *owner_->shared;
  const SubmissionIndex index = submit_buffers(device, buffers);
  // What the queue finished meanwhile goes back now: a caller that never
  // polls (a window presenting frame after frame) keeps no more in flight
  // than the queue is behind.
  device.retire_finished();
  return index;
}

std::expected<void, GpuError> Queue::write_buffer(const Buffer& buffer, std::uint64_t offset,
                                                  std::span<const std::byte> bytes) const {
  const std::uint64_t size = bytes.size();
  // Written as a subtraction because offset + size could wrap around. With a 16-byte buffer,
  // offset 8 and size 12 give 12 > 8 and are refused.
  if (offset > buffer.size() || size > buffer.size() - offset) {
    return std::unexpected(GpuErrorCases::BufferRange{"write", offset, size, buffer.size()});
  }
  if (offset % 4 != 0 || size % 4 != 0) {
    return std::unexpected(GpuErrorCases::Validation{fmt::format(
        "buffer writes cover multiples of 4 bytes at offsets that are multiples of 4, got {} bytes at {}", size,
        offset)});
  }
  if (size == 0) return {};
  Device device{owner_};
  // Held past the submit: until last_use is stored there, another write could pick the same
  // staging buffer and overwrite these bytes.
  std::lock_guard lock(owner_->shared->staging_mutex);
  FLORN_TRY(auto staged, staging_for(owner_->shared, size));
  auto& [staging, host] = staged;
  std::memcpy(host, bytes.data(), size);
  CommandEncoder encoder = device.create_command_encoder("buffer write");
  FLORN_TRY_VOID(encoder.copy_buffer_to_buffer(staging, 0, buffer, offset, size));
  submit({encoder.finish()});
  return {};
}

std::expected<void, GpuError> Queue::write_texture(const ImageCopyTexture& destination, std::span<const std::byte> bytes,
                                                   const ImageDataLayout& layout, const Extent3d& size) const {
  if (!destination.texture) return std::unexpected(GpuErrorCases::Validation{"texture write without a texture"});
  const TextureFormat format = destination.texture.format();
  const std::uint32_t texel = format == TextureFormat::stencil8 ? 1
                              : format == TextureFormat::depth32float ? 4
                                                                      : bytes_per_texel(format);
  if (texel == 0) {
    return std::unexpected(GpuErrorCases::Validation{fmt::format("cannot write {} texels", format_name(format))});
  }
  const std::uint64_t row_bytes = std::uint64_t{size.width} * texel;
  const std::uint64_t bytes_per_row = layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row_bytes));
  const std::uint64_t rows_per_image = layout.rows_per_image.value_or(size.height);
  if (bytes_per_row < row_bytes || rows_per_image < size.height) {
    return std::unexpected(GpuErrorCases::Validation{fmt::format(
        "texture write has {} bytes per row and {} rows per image for {}x{} texels", bytes_per_row, rows_per_image,
        size.width, size.height)});
  }
  // An empty copy leaves before the subtractions of one below, which would wrap around for a
  // height or layer count of zero.
  if (size.width == 0 || size.height == 0 || size.depth_or_array_layers == 0) return {};
  // The last row needs only its texels, not the full stride: 3 × 2 texels of 4 bytes at 16 bytes
  // per row need 16 + 12 = 28 bytes, not 32.
  const std::uint64_t needed = bytes_per_row * rows_per_image * (size.depth_or_array_layers - 1) +
                               bytes_per_row * (size.height - 1) + row_bytes;
  if (layout.offset > bytes.size() || needed > bytes.size() - layout.offset) {
    return std::unexpected(GpuErrorCases::BufferRange{"texture write data", layout.offset, needed, bytes.size()});
  }
  // Staged with rows padded to 256 bytes, as buffer-to-texture copies want.
  const std::uint64_t pitch = (row_bytes + 255) / 256 * 256;
  const std::uint64_t staged = pitch * size.height * size.depth_or_array_layers;
  Device device{owner_};
  std::lock_guard lock(owner_->shared->staging_mutex);
  FLORN_TRY(auto staging_and_host, staging_for(owner_->shared, staged));
  auto& [staging, out] = staging_and_host;
  // With equal strides one copy does, and it stops after the texels of the last row because the
  // source may end there: four 12-byte rows at a pitch of 256 copy 256 * 3 + 12 = 780 bytes.
  if (pitch == bytes_per_row && rows_per_image == size.height) {
    std::memcpy(out, bytes.data() + layout.offset, pitch * (std::uint64_t{size.height} * size.depth_or_array_layers - 1) + row_bytes);
  } else {
    for (std::uint32_t z = 0; z < size.depth_or_array_layers; ++z) {
      for (std::uint32_t y = 0; y < size.height; ++y) {
        std::memcpy(out + (std::uint64_t{z} * size.height + y) * pitch,
                    bytes.data() + layout.offset + z * bytes_per_row * rows_per_image + y * bytes_per_row, row_bytes);
      }
    }
  }
  CommandEncoder encoder = device.create_command_encoder("texture write");
  FLORN_TRY_VOID(encoder.copy_buffer_to_texture(
      {staging, {0, static_cast<std::uint32_t>(pitch), size.height}}, destination, size));
  submit({encoder.finish()});
  return {};
}

float Queue::timestamp_period() const { return owner_->shared->adapter->timestamp_period; }

}  // namespace florn::gpu
