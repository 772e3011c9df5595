#include "infrastructure/raster/raster_worker.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <new>
#include <span>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include "application/raster/decode.hpp"
#include "application/raster/pixel_buffer.hpp"
#include "infrastructure/raster/error_frame.hpp"
#include "infrastructure/raster/populate.hpp"

namespace florn::infrastructure::raster_worker {

using application::images::DecodedImage;
using application::images::ImageDecodeError;

namespace {

// Writes all of `bytes`, repeating interrupted and partial writes.
bool write_all(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A success frame's pixels on their way out: passed on while the decoder
// still produces them, so that the editor copies them out of the pipe while
// the rest is decoded instead of after. Pages are handed to the pipe rather
// than copied (when standard output is not a pipe everything is copied).
//
// A decoder that produces its rows in order writes them to a ring of a few
// MiB instead (row_at), so that the image's own pages are never touched:
// the editor keeps the pixels, and readying 64 MiB of fresh pages here for
// a 4096 × 4096 picture, only to send them away, cost as much again as the
// editor's copy. A ring slot is written again only once the rows it held
// have left the pipe: the pipe holds at most its capacity, so rows handed
// more than that before the last are read, and the ring is larger than the
// capacity by more rows than a decoder asks for ahead of the rows it has
// reported final. (The editor sets the capacity before the start and never
// changes it.)
//
// Otherwise the rows stay in the image's buffer, whose whole pages are
// handed (the partial pages at either end are copied); a handed page stays
// shared with the pipe until the editor reads it, so only final bytes are
// passed on.
//
// Pages given to the pipe are dropped from this process, the image's huge
// pages as they go while the rest waits for room and all of them once the
// frame is out (handed()): the pipe keeps them until the editor has read
// them, and nothing this process does afterwards, freeing the image or
// reusing its memory, can change what the editor reads. Failures are
// ignored as with write_all.
class PixelStream final : public application::raster::PixelProgress {
 public:
  // Writes the frame's header; the pixels follow through rows_final and
  // finish.
  void started(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) override {
    std::uint8_t header[9] = {kSuccessTag};
    write_le32(header + 1, width);
    write_le32(header + 5, height);
    write_all(header);
    pixels_ = pixels;
    stride_ = std::size_t{width} * 4;
    height_ = height;
    size_ = stride_ * height;
    pages_ = whole_pages(pixels, size_);
    handed_end_ = pages_.begin;
    const int capacity = ::fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    pipe_capacity_ = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    several_cores_ = on_several_cores();
    piece_ = several_cores_ ? kPiece : std::max(kPiece, pipe_capacity_);
    begun_ = true;
  }

  std::uint8_t* row_at(std::uint32_t row) override {
    if (row == 0) start_ring();
    if (ring_.empty()) return nullptr;
    if (row >= ring_rows_) {
      // The rows this slot held must have left the pipe.
      const std::size_t slot_free_from = (std::size_t{row} - ring_rows_ + 1) * stride_;
      if (sent_ < slot_free_from + (by_reference_ ? pipe_capacity_ : 0)) ring_out(final_, true);
    }
    return ring_.data() + std::size_t{row % ring_rows_} * stride_;
  }

  // Passes on what is final, but only in pieces worth a wake-up of the
  // editor (a quarter of its pipe, or on a single processor all the pipe
  // holds: on_several_cores) and only as far as the pipe has room: the
  // decoder waits for the editor only when a ring slot it needs is still in
  // the pipe.
  void rows_final(std::size_t length) override {
    final_ = length;
    if (ring_.empty()) {
      pass_on(length, false);
    } else {
      ring_out(length, false);
    }
  }

  bool begun() const { return begun_; }

  // The rest of the pixels, waiting for room in the pipe.
  void finish() {
    if (ring_.empty()) {
      pass_on(size_, true);
    } else {
      ring_out(size_, true);
    }
  }

  // The pages given to the pipe.
  std::span<const std::uint8_t> handed() const {
    if (!ring_.empty()) return ring_.bytes();
    return {pixels_ + pages_.begin, handed_end_ - pages_.begin};
  }

 private:
  static constexpr std::size_t kPiece = std::size_t{1} << 18;
  // A huge page. The ring's size is a multiple of it, so that every page of
  // the ring is the ring's alone, and the image is given back in them.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  // Rows of the ring beyond the pipe's capacity: more than the 16 rows a
  // decoder asks for past those it has reported final.
  static constexpr std::size_t kRingRowsBeyondPipe = 64;

  static void write_le32(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }

  // Copies the final bytes up to `until` from where the stream stands.
  void copy_until(std::size_t until) {
    if (until <= sent_) return;
    write_all({pixels_ + sent_, until - sent_});
    sent_ = until;
  }

  void pass_on(std::size_t final_length, bool wait) {
    copy_until(std::min(final_length, pages_.begin));
    if (sent_ < pages_.begin) return;
    const std::size_t page = pages_.page;
    const std::size_t whole = std::min(pages_.end, pages_.begin + (final_length - pages_.begin) / page * page);
    if (by_reference_ && whole > sent_ && (wait || whole - sent_ >= piece_)) {
      while (sent_ < whole) {
        iovec piece{const_cast<std::uint8_t*>(pixels_) + sent_, whole - sent_};
        const ssize_t moved = ::vmsplice(STDOUT_FILENO, &piece, 1, wait ? 0 : SPLICE_F_NONBLOCK);
        if (moved < 0 && errno == EINTR) continue;
        if (moved < 0 && errno == EAGAIN && !wait) return;  // the pipe is full: later
        if (moved <= 0) {
          by_reference_ = false;  // not a pipe, or closed: copies from here on
          break;
        }
        sent_ += static_cast<std::size_t>(moved);
        handed_end_ = std::min(pages_.end, pages_.begin + (sent_ - pages_.begin + page - 1) / page * page);
        if (wait) release_handed();
      }
    }
    // Copies go in the same pieces: one write for every few rows would
    // cost a system call each.
    if (wait) {
      copy_until(final_length);
    } else if (!by_reference_ && whole > sent_ && whole - sent_ >= piece_) {
      copy_until(whole);
    }
  }

  // Drops the whole huge pages of the image given to the pipe so far: the
  // pipe keeps each until the editor has read it and then frees it, so that
  // it can serve the editor's own copy of the image as it reads the rest,
  // instead of the two processes holding two whole images at once.
  void release_handed() {
    const auto start = reinterpret_cast<std::uintptr_t>(pixels_);
    const std::uintptr_t from = std::max(released_, (start + pages_.begin + kHugePage - 1) & ~(kHugePage - 1));
    const std::uintptr_t to = (start + handed_end_) & ~(kHugePage - 1);
    if (to <= from) return;
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    released_ = to;
  }

  // The ring's least size. On a single processor the decoder never runs
  // while the editor reads, so one huge page beside the editor's 1 MiB pipe
  // is room enough, and a 1024 × 1024 picture goes round 2 MiB instead of
  // readying all 4 MiB of its image; on several, a second one lets the
  // decoder run ahead while the editor copies.
  std::size_t least_ring() const { return several_cores_ ? 2 * kHugePage : kHugePage; }

  // Makes the ring when the picture is taller than it; otherwise, or when
  // the budget refuses it, the rows stay in the image's buffer.
  void start_ring() {
    if (stride_ == 0) return;
    const std::size_t least = pipe_capacity_ + kRingRowsBeyondPipe * stride_;
    const std::size_t bytes = std::max(least_ring(), (least + kHugePage - 1) / kHugePage * kHugePage);
    if (bytes / stride_ >= height_) return;
    try {
      ring_ = application::images::PixelBuffer::uninitialized(bytes);
    } catch (const std::bad_alloc&) {
      return;
    }
    ring_rows_ = static_cast<std::uint32_t>(bytes / stride_);
  }

  // Passes the ring's rows from where the stream stands up to `until`, by
  // reference while standard output takes them so.
  void ring_out(std::size_t until, bool wait) {
    const std::size_t ring_bytes = std::size_t{ring_rows_} * stride_;
    while (sent_ < until) {
      if (!wait && until - sent_ < piece_) return;
      const std::size_t at = sent_ % ring_bytes;
      const std::size_t piece = std::min(until - sent_, ring_bytes - at);
      ssize_t moved = -1;
      if (by_reference_) {
        iovec part{ring_.data() + at, piece};
        moved = ::vmsplice(STDOUT_FILENO, &part, 1, wait ? 0 : SPLICE_F_NONBLOCK);
        if (moved < 0 && errno == EAGAIN && !wait) return;  // the pipe is full: later
        if (moved < 0 && errno != EINTR) {
          by_reference_ = false;  // not a pipe, or closed: copies from here on
          continue;
        }
      } else {
        moved = ::write(STDOUT_FILENO, ring_.data() + at, piece);
      }
      if (moved < 0 && errno == EINTR) continue;
      if (moved <= 0) {
        sent_ = until;  // standard output is gone: the rest is lost
        return;
      }
      sent_ += static_cast<std::size_t>(moved);
    }
  }

  const std::uint8_t* pixels_ = nullptr;
  std::size_t stride_ = 0;
  std::uint32_t height_ = 0;
  std::size_t size_ = 0;
  WholePages pages_{};           // the whole pages of the pixels
  std::size_t final_ = 0;        // bytes the decoder has reported final
  std::size_t sent_ = 0;         // bytes passed on
  std::size_t handed_end_ = 0;   // offset past the last page given to the pipe
  bool by_reference_ = true;
  bool begun_ = false;
  application::images::PixelBuffer ring_;
  std::uint32_t ring_rows_ = 0;
  std::size_t pipe_capacity_ = 0;  // bytes the pipe on standard output holds at most
  std::size_t piece_ = kPiece;     // bytes worth a wake-up of the editor
  bool several_cores_ = true;      // whether this process may run on more than one processor
  std::uintptr_t released_ = 0;  // address up to which the image's pages were given back
};

// Closes standard output once the frame is written, so that the editor
// sees the end of the stream while this process still drops its pages,
// frees its memory and exits, not only after that.
void end_stream() { ::close(STDOUT_FILENO); }

// Standard input to its end or to the cap, in a buffer that grows
// geometrically. From 2 MiB on the worker's platform maps the buffer on its
// own on a 2 MiB boundary (kPlatformAllocator), so that it lies in huge
// pages and grows by remapping them, never by copying or by touching fresh
// ones.
class Input {
 public:
  Input() = default;
  Input(Input&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        capacity_(std::exchange(other.capacity_, 0)),
        length_(std::exchange(other.length_, 0)),
        ready_(std::exchange(other.ready_, 0)) {}
  Input& operator=(Input&&) = delete;
  ~Input() { std::free(data_); }

  std::span<const std::uint8_t> bytes() const { return {data_, length_}; }
  std::size_t length() const { return length_; }
  std::size_t capacity() const { return capacity_; }

  // False when the budget or the platform refuses; the bytes read so far
  // stay.
  [[nodiscard]] bool grow(std::size_t capacity) {
    void* larger = std::realloc(data_, capacity);
    if (larger == nullptr) return false;
    data_ = static_cast<std::uint8_t*>(larger);
    capacity_ = capacity;
    advise_huge_pages();
    return true;
  }

  // Reads once into the free room, at most `piece_limit` bytes: the byte
  // count, 0 at the end of input, or -1 with errno set. The room is readied
  // (populate) a little ahead of the reads, so little more than the input's
  // own pages.
  ssize_t read_some(int fd, std::size_t piece_limit) {
    constexpr std::size_t kReadyAhead = std::size_t{1} << 20;
    const std::size_t piece = std::min(capacity_ - length_, piece_limit);
    if (length_ + piece > ready_) {
      const std::size_t until = std::min(capacity_, length_ + std::max(kReadyAhead, piece));
      populate(data_ + ready_, until - ready_);
      ready_ = until;
    }
    const ssize_t got = ::read(fd, data_ + length_, piece);
    if (got > 0) length_ += static_cast<std::size_t>(got);
    return got;
  }

 private:
  // Large inputs take far fewer page faults in huge pages. The advice
  // covers the whole pages around the block, which is most of its mapping;
  // the platform advises the rest before the block grows again. Only
  // advice: a refusal leaves ordinary pages.
  void advise_huge_pages() {
    if (capacity_ < kMappedBlock) return;
    const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data_);
    const std::uintptr_t first = start & ~(page - 1);
    const std::uintptr_t end = (start + capacity_ + page - 1) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
  }

  std::uint8_t* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t length_ = 0;
  std::size_t ready_ = 0;  // bytes from the start readied for writing
};

// A read takes at most a quarter of the editor's 1 MiB pipe, so that the
// editor, woken by each read that frees room, refills the pipe while this
// copies out the rest; on a single processor all the pipe holds
// (on_several_cores).
std::size_t input_piece() {
  constexpr std::size_t kPiece = std::size_t{1} << 18;
  if (on_several_cores()) return kPiece;
  const int capacity = ::fcntl(STDIN_FILENO, F_GETPIPE_SZ);
  return std::max(kPiece, capacity > 0 ? static_cast<std::size_t>(capacity) : 0);
}

std::expected<Input, ImageDecodeError> read_input() {
  const auto truncated = [] { return ImageDecodeError::invalid("image decoder input is truncated"); };
  const std::size_t piece = input_piece();
  Input input;
  if (!input.grow(std::size_t{1} << 16)) return std::unexpected(truncated());
  for (;;) {
    if (input.length() == input.capacity()) {
      if (input.length() == kInputCap) break;
      if (!input.grow(std::min(kInputCap, input.capacity() * 2))) return std::unexpected(truncated());
    }
    const ssize_t got = input.read_some(STDIN_FILENO, piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(truncated());
    if (got == 0) break;
  }
  return input;
}

std::expected<DecodedImage, ImageDecodeError> answer_for(WorkerAllocator& allocator, PixelStream& stream) {
  if (!allocator.set_ceiling(WorkerAllocator::kBudget)) {
    return std::unexpected(ImageDecodeError::invalid("image decoder memory ceiling unavailable"));
  }
  auto input = read_input();
  if (!input) return std::unexpected(input.error());
  // The input is released on return, before the rest of the frame is
  // written.
  return application::raster::decode(input->bytes(), &stream);
}

// Each part of the frame is attempted even when an earlier one failed. The
// answer is spent: the pixels' pages may be given to the pipe.
void write_frame(std::expected<DecodedImage, ImageDecodeError> answer, PixelStream& stream) {
  if (answer) {
    if (!stream.begun()) stream.started(answer->width(), answer->height(), answer->rgba().data());
    stream.finish();
    end_stream();
    const std::span<const std::uint8_t> handed = stream.handed();
    if (!handed.empty()) ::madvise(const_cast<std::uint8_t*>(handed.data()), handed.size(), MADV_DONTNEED);
    return;
  }
  // A refusal after the pixels began to go out leaves no frame to finish:
  // the stream ends short, which the editor reports as a failed decode.
  if (!stream.begun()) {
    const std::uint8_t tag[1] = {kErrorTag};
    const std::string json = error_frame_json(answer.error());
    write_all(tag);
    write_all(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
  }
  end_stream();
}

}  // namespace

void run(WorkerAllocator& allocator) {
  std::signal(SIGPIPE, SIG_IGN);
  application::raster::remember_processor_features();
  const std::uint8_t ready[1] = {kReadyByte};
  if (!write_all(ready)) return;
  PixelStream stream;
  auto answer = answer_for(allocator, stream);
  write_frame(std::move(answer), stream);
}

}  // namespace florn::infrastructure::raster_worker
