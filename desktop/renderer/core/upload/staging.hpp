#pragma once
// `Staging`: the upload belt through which every per-frame buffer and
// texture write goes. Writes land in large mapped "frame upload staging"
// chunks and become copy commands on the frame's encoder; after the
// submission the chunks are mapped again in the background and reused,
// within a byte budget. Start with `Staging::write_buffer` and
// `submit_with_staging`.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "gpu/gpu.hpp"

namespace florn::renderer {

struct StagingChunk {
  gpu::Buffer buffer;
  std::uint64_t size = 0;
  // Bytes handed out in the current frame.
  std::uint64_t offset = 0;
};

class Staging {
 public:
  static constexpr std::uint64_t kChunkSize = 1048576;
  // What a window frame keeps between frames.
  static constexpr std::uint64_t kFrameBudget = 2097152;
  // Submissions remembered in the in-flight list.
  static constexpr std::size_t kInFlightLimit = 8;

  struct Allocation {
    std::size_t chunk = 0;  // index into `active()`
    std::uint64_t offset = 0;
  };

  // An empty belt; creates no buffer.
  Staging();
  Staging(Staging&&) noexcept = default;
  Staging& operator=(Staging&&) noexcept = default;

  // First fit over the active chunks, then over the free ones, else a new
  // chunk of max(1 MiB, size rounded up to 8). Offsets are aligned to
  // max(alignment, 8). Nothing when the chunk cannot be created (reported
  // to the device).
  std::optional<Allocation> allocate(const gpu::Device& device, std::uint64_t size, std::uint64_t alignment);

  // Copies `bytes` into `target` at `target_offset`, padded with zeros to a
  // multiple of 4. Zero bytes do nothing. A write whose padded length runs
  // past the target's end is refused (reported to the device) and nothing
  // is written.
  void write_buffer(const gpu::Device& device, gpu::CommandEncoder& encoder, const gpu::Buffer& target,
                    std::uint64_t target_offset, std::span<const std::byte> bytes);

  // Stages the rows with their pitch padded to 256 and records a copy into
  // `destination`. Does nothing unless bytes per row is given and non-zero,
  // the height is non-zero and the depth is 1. Rows past the end of a short
  // source arrive as zeros.
  void write_texture(const gpu::Device& device, gpu::CommandEncoder& encoder,
                     const gpu::ImageCopyTexture& destination, std::span<const std::byte> bytes,
                     const gpu::ImageDataLayout& layout, const gpu::Extent3d& size);

  // Moves chunks whose re-mapping completed into the free list; nothing
  // when another thread holds the returned list.
  void recall();
  // Unmaps the active chunks and moves them to the closed list, before the
  // commands that read them are submitted.
  void close_active();
  // After a submission: keeps free and closed chunks within `budget` bytes
  // (pending re-mappings included) and re-maps the closed ones it keeps. A
  // changed memory-pressure `generation` drops every free and closed chunk
  // and everything still on its way back.
  void recycle(std::uint64_t generation, std::uint64_t budget);
  // Remembers a submission made with this belt; keeps the latest eight.
  void note_submission(gpu::SubmissionIndex index);
  // Drops the oldest remembered submission.
  std::optional<gpu::SubmissionIndex> take_oldest_submission();

  const std::vector<StagingChunk>& active() const { return active_; }
  const std::vector<StagingChunk>& closed() const { return closed_; }
  const std::vector<StagingChunk>& free() const { return free_; }
  const std::deque<gpu::SubmissionIndex>& in_flight_submissions() const { return submissions_; }
  std::uint64_t in_flight_bytes() const;
  std::uint64_t discard_bytes() const;
  std::uint64_t generation() const { return generation_; }
  // Chunks this belt has created so far: steady once the chunks it keeps
  // come back from their re-mapping.
  std::uint64_t chunks_made() const { return chunks_made_; }

 private:
  // Shared with the mapping completions, which may run on another thread.
  struct Shared {
    std::mutex mutex;
    std::vector<StagingChunk> returned;
    std::atomic<std::uint64_t> in_flight{0};
    std::atomic<std::uint64_t> discard{0};
  };

  std::vector<StagingChunk> active_;
  std::vector<StagingChunk> closed_;
  std::vector<StagingChunk> free_;
  std::shared_ptr<Shared> shared_;
  std::uint64_t generation_ = 0;
  std::uint64_t chunks_made_ = 0;
  std::deque<gpu::SubmissionIndex> submissions_;
};

// Finishes and submits a frame's commands: closes the belt's chunks, counts
// a flush, submits, then recycles the belt within the frame budget at the
// current memory-pressure generation. Waits for nothing. Returns the
// submission's index.
gpu::SubmissionIndex submit_with_staging(const gpu::Queue& queue, Staging& staging, gpu::CommandEncoder encoder);

}  // namespace florn::renderer
