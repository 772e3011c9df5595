#include "infrastructure/raster/raster_worker.hpp"

#include <cerrno>
#include <csignal>
#include <expected>
#include <new>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

#include "application/raster/decode.hpp"
#include "infrastructure/raster/error_frame.hpp"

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

// Standard input to its end or to the cap, in a buffer that grows
// geometrically.
std::expected<std::vector<std::uint8_t>, ImageDecodeError> read_input() {
  const auto truncated = [] { return ImageDecodeError::invalid("image decoder input is truncated"); };
  std::vector<std::uint8_t> input;
  try {
    input.resize(std::size_t{1} << 16);
    std::size_t length = 0;
    for (;;) {
      if (length == input.size()) {
        if (length == kInputCap) break;
        input.resize(std::min(kInputCap, input.size() * 2));
      }
      const ssize_t got = ::read(STDIN_FILENO, input.data() + length, input.size() - length);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return std::unexpected(truncated());
      if (got == 0) break;
      length += static_cast<std::size_t>(got);
    }
    input.resize(length);
  } catch (const std::bad_alloc&) {
    return std::unexpected(truncated());
  }
  return input;
}

std::expected<DecodedImage, ImageDecodeError> answer_for(WorkerAllocator& allocator) {
  if (!allocator.set_ceiling(WorkerAllocator::kBudget)) {
    return std::unexpected(ImageDecodeError::invalid("image decoder memory ceiling unavailable"));
  }
  auto input = read_input();
  if (!input) return std::unexpected(input.error());
  auto decoded = application::raster::decode(*input);
  *input = {};  // released before the frame is written
  return decoded;
}

void write_le32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each part of the frame is attempted even when an earlier one failed.
void write_frame(const std::expected<DecodedImage, ImageDecodeError>& answer) {
  if (answer) {
    std::uint8_t header[9] = {kSuccessTag};
    write_le32(header + 1, answer->width());
    write_le32(header + 5, answer->height());
    write_all(header);
    write_all(answer->rgba());
    return;
  }
  const std::uint8_t tag[1] = {kErrorTag};
  const std::string json = error_frame_json(answer.error());
  write_all(tag);
  write_all(std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
}

}  // namespace

void run(WorkerAllocator& allocator) {
  std::signal(SIGPIPE, SIG_IGN);
  const std::uint8_t ready[1] = {kReadyByte};
  if (!write_all(ready)) return;
  write_frame(answer_for(allocator));
}

}  // namespace florn::infrastructure::raster_worker
