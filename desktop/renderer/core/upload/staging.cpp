/*
 * Sub-allocates staging memory from mapped chunks and records copies out of it onto the caller's
 * encoder. A chunk travels from active (being written) to closed (unmapped for the submission),
 * then through an asynchronous re-map to the shared returned list, and from there to free.
 * Completions touch the shared state alone, which is why it is split off with its own mutex and
 * atomics. The order close, submit, recycle matters, and `submit_with_staging` keeps it.
 */
#include "renderer/core/upload/staging.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/memory/memory_pressure.hpp"
#include "renderer/core/gpu/frame_counters.hpp"

namespace florn::renderer {

namespace {

// The multiple must be non-zero but need not be a power of two: 5 to a multiple of 4 gives (5 + 3)
// / 4 * 4 = 8.
std::uint64_t round_up(std::uint64_t value, std::uint64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Room for `size` bytes after the chunk's offset aligned up.
bool fits(const StagingChunk& chunk, std::uint64_t size, std::uint64_t alignment) {
  // Comparing the start with the size first keeps the unsigned subtraction from wrapping when
  // alignment pushes the start past the chunk's end.
  const std::uint64_t start = round_up(chunk.offset, alignment);
  return start <= chunk.size && chunk.size - start >= size;
}

// Stops at zero instead of wrapping. A failed exchange reloads `current`, so the clamp is worked
// out again from the value another thread just stored.
void saturating_sub(std::atomic<std::uint64_t>& value, std::uint64_t amount) {
  std::uint64_t current = value.load();
  while (!value.compare_exchange_weak(current, current - std::min(current, amount))) {
  }
}

}  // namespace

Staging::Staging() : shared_(std::make_shared<Shared>()) {}

std::uint64_t Staging::in_flight_bytes() const { return shared_->in_flight.load(); }
std::uint64_t Staging::discard_bytes() const { return shared_->discard.load(); }

std::optional<Staging::Allocation> Staging::allocate(const gpu::Device& device, std::uint64_t size,
                                                     std::uint64_t alignment) {
  // Buffer writes ask for 4 and get 8, so a 5-byte write reserves bytes 0 to 7 and the next one
  // starts at 8.
  alignment = std::max<std::uint64_t>(alignment, 8);
  const auto place = [&](std::size_t index) {
    StagingChunk& chunk = active_[index];
    const std::uint64_t offset = round_up(chunk.offset, alignment);
    chunk.offset = offset + size;
    return Allocation{index, offset};
  };
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (fits(active_[i], size, alignment)) return place(i);
  }
  // Picks up chunks whose re-mapping finished since the last look, so that a new one is made only
  // if none of them fits.
  recall();
  for (std::size_t i = 0; i < free_.size(); ++i) {
    if (!fits(free_[i], size, alignment)) continue;
    active_.push_back(std::move(free_[i]));
    // The last free chunk fills the gap, so the free list does not keep its order.
    free_[i] = std::move(free_.back());
    free_.pop_back();
    return place(active_.size() - 1);
  }
  // Small requests share a 1 MiB chunk; one of 3 MiB gets a chunk of exactly 3 MiB.
  const std::uint64_t chunk_size = std::max(kChunkSize, round_up(size, 8));
  auto buffer = device.create_buffer(
      {"frame upload staging", chunk_size, gpu::BufferUsage::map_write | gpu::BufferUsage::copy_src, true});
  if (!buffer) {
    device.report_error(buffer.error());
    return std::nullopt;
  }
  chunks_made_ += 1;
  active_.push_back({std::move(*buffer), chunk_size, 0});
  return place(active_.size() - 1);
}

void Staging::write_buffer(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Buffer& target,
                           std::uint64_t target_offset, std::span<const std::byte> bytes) {
  if (bytes.empty()) return;
  const std::uint64_t padded = round_up(bytes.size(), 4);
  // The padding is part of the copy: refuse rather than write past the end.
  if (target_offset > target.size() || target.size() - target_offset < padded) {
    device.report_error(gpu::GpuErrorCases::BufferRange{"staged buffer write", target_offset, padded, target.size()});
    return;
  }
  const auto allocation = allocate(device, padded, 4);
  if (!allocation) return;
  // This reference points into `active_`, so it must not be used after another `allocate`, which
  // may grow the vector.
  const StagingChunk& chunk = active_[allocation->chunk];
  std::span<std::byte> mapped = chunk.buffer.mapped_range(allocation->offset, padded);
  if (mapped.size() != padded) return;
  std::memcpy(mapped.data(), bytes.data(), bytes.size());
  // A reused chunk still holds old bytes, so the padding has to be cleared explicitly.
  std::memset(mapped.data() + bytes.size(), 0, padded - bytes.size());
  if (auto copied = encoder.copy_buffer_to_buffer(chunk.buffer, allocation->offset, target, target_offset, padded);
      !copied) {
    device.report_error(copied.error());
  }
}

void Staging::write_texture(const gpu::Device& device, gpu::CommandEncoder& encoder,
                            const gpu::ImageCopyTexture& destination, std::span<const std::byte> bytes,
                            const gpu::ImageDataLayout& layout, const gpu::Extent3d& size) {
  if (!layout.bytes_per_row || *layout.bytes_per_row == 0 || size.height == 0 || size.depth_or_array_layers != 1) {
    return;
  }
  const std::uint64_t row = *layout.bytes_per_row;
  // Rows are spread out for the copy: 100-byte rows get a pitch of 256, so three of them take 768
  // bytes of staging.
  const std::uint64_t pitch = round_up(row, 256);
  const std::uint64_t total = pitch * size.height;
  const auto allocation = allocate(device, total, 256);
  if (!allocation) return;
  const StagingChunk& chunk = active_[allocation->chunk];
  std::span<std::byte> mapped = chunk.buffer.mapped_range(allocation->offset, total);
  if (mapped.size() != total) return;
  std::uint32_t r = 0;
  for (; r < size.height; ++r) {
    const std::uint64_t from = layout.offset + r * row;
    // A row that is only partly covered counts as missing too; it and the rows after it are zeroed
    // below.
    if (from > bytes.size() || bytes.size() - from < row) break;
    std::memcpy(mapped.data() + r * pitch, bytes.data() + from, row);
  }
  // A reused chunk still holds an earlier frame's bytes: rows the source
  // does not cover arrive as zeros, not as that stale content.
  if (r < size.height) std::memset(mapped.data() + r * pitch, 0, (size.height - r) * pitch);
  gpu::ImageCopyBuffer source{chunk.buffer, {allocation->offset, static_cast<std::uint32_t>(pitch), size.height}};
  if (auto copied = encoder.copy_buffer_to_texture(source, destination, size); !copied) {
    device.report_error(copied.error());
  }
}

void Staging::recall() {
  // Never waits for a completion that holds the mutex; chunks missed now are collected by a later
  // call.
  std::unique_lock lock(shared_->mutex, std::try_to_lock);
  if (!lock.owns_lock()) return;
  for (StagingChunk& chunk : shared_->returned) free_.push_back(std::move(chunk));
  shared_->returned.clear();
}

void Staging::close_active() {
  for (StagingChunk& chunk : active_) {
    chunk.buffer.unmap();
    closed_.push_back(std::move(chunk));
  }
  active_.clear();
}

void Staging::recycle(std::uint64_t generation, std::uint64_t budget) {
  recall();
  // Any difference counts, not just a larger number, and several events between two submissions
  // act as one.
  const bool pressure = generation != generation_;
  if (pressure) {
    generation_ = generation;
    free_.clear();
    // Chunks already being re-mapped cannot be called back, so their bytes are marked and the
    // completions drop them on arrival.
    shared_->discard.store(shared_->in_flight.load());
  }
  const std::uint64_t in_flight = shared_->in_flight.load();
  const std::uint64_t discard = shared_->discard.load();
  // Bytes on their way back that will really be kept. With 3 MiB in flight and 1 MiB marked for
  // discard, 2 MiB already count against the budget.
  std::uint64_t kept = in_flight - std::min(in_flight, discard);
  if (kept > budget) {
    shared_->discard.fetch_add(kept - budget);
    kept = budget;
  }
  const auto keep = [&](const StagingChunk& chunk) {
    // Testing the size first keeps `budget - chunk.size` from wrapping.
    if (chunk.size > budget || kept > budget - chunk.size) return false;
    kept += chunk.size;
    return true;
  };
  // Free chunks claim the budget before closed ones, as they are already mapped and usable at
  // once.
  std::erase_if(free_, [&](const StagingChunk& chunk) { return !keep(chunk); });

  std::vector<StagingChunk> closed = std::exchange(closed_, {});
  // Under pressure the closed chunks are released with this local vector, without being re-mapped.
  if (pressure) return;
  for (StagingChunk& chunk : closed) {
    if (!keep(chunk)) continue;
    // Counted before the mapping starts, so a completion that runs at once finds its bytes there
    // to subtract.
    shared_->in_flight.fetch_add(chunk.size);
    const std::uint64_t size = chunk.size;
    // The completion holds its own buffer handle and the shared state, so it can still run after
    // the belt is gone.
    gpu::Buffer buffer = chunk.buffer;
    buffer.map_async(gpu::MapMode::write, 0, size,
                     [shared = shared_, buffer, size](std::expected<void, gpu::GpuError> mapped) {
                       if (mapped) {
                         // Marked bytes are paid off by whichever chunks arrive first, not by
                         // particular ones.
                         if (shared->discard.load() > 0) {
                           saturating_sub(shared->discard, size);
                         } else {
                           std::lock_guard lock(shared->mutex);
                           shared->returned.push_back({buffer, size, 0});
                         }
                       }
                       // Runs for a failed mapping as well, so a lost chunk does not occupy the
                       // budget for good.
                       saturating_sub(shared->in_flight, size);
                     });
  }
}

void Staging::note_submission(gpu::SubmissionIndex index) {
  submissions_.push_back(index);
  while (submissions_.size() > kInFlightLimit) submissions_.pop_front();
}

std::optional<gpu::SubmissionIndex> Staging::take_oldest_submission() {
  if (submissions_.empty()) return std::nullopt;
  const gpu::SubmissionIndex oldest = submissions_.front();
  submissions_.pop_front();
  return oldest;
}

gpu::SubmissionIndex submit_with_staging(const gpu::Queue& queue, Staging& staging, gpu::CommandEncoder encoder) {
  // The chunks must be unmapped before the submission that reads them, and re-mapped by `recycle`
  // only after it.
  staging.close_active();
  FrameCounters& counters = frame_counters();
  counters.flushes += 1;
  counters.passes_since_flush = 0;
  const gpu::SubmissionIndex index = queue.submit({encoder.finish()});
  platform::ensure_memory_pressure_watcher();
  staging.recycle(platform::memory_pressure_generation(), Staging::kFrameBudget);
  staging.note_submission(index);
  return index;
}

}  // namespace florn::renderer
