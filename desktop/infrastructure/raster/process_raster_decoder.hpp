#pragma once
// ProcessRasterDecoder: the editor's image decoder. Each call starts one
// florn-raster-worker, sends it the encoded bytes once it has announced
// itself, reads its one answer and judges it. The worker has 10 seconds to
// announce itself and 2 seconds more to answer (WorkerDeadlines); after that
// it is killed.
// Every call kills and reaps its worker and joins both of its pipe threads
// before it returns, so nothing outlives a call.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "application/raster/png_decoder.hpp"

namespace florn::infrastructure::raster_worker {

// How long a call waits on its worker. A missed answer deadline is always
// reported as 2001 against 2000 milliseconds, whatever the deadline.
struct WorkerDeadlines {
  // For the ready byte, counted from just before the worker is started.
  std::chrono::milliseconds start{10000};
  // For the whole answer, counted from the ready byte.
  std::chrono::milliseconds answer{2000};
};

class ProcessRasterDecoder final : public application::images::PngDecoder {
 public:
  // The worker is not looked for until a decode needs it.
  explicit ProcessRasterDecoder(std::filesystem::path executable, WorkerDeadlines deadlines = {})
      : executable_(std::move(executable)), deadlines_(deadlines) {}

  const std::filesystem::path& executable() const { return executable_; }
  const WorkerDeadlines& deadlines() const { return deadlines_; }

  // "ProcessRasterDecoder { executable: \"...\" }".
  [[nodiscard]] std::string debug_description() const override;
  // Bytes that identify refuses never start a process. Every failure is an
  // ImageDecodeError; calls on one decoder may overlap.
  [[nodiscard]] std::expected<application::images::DecodedImage, application::images::ImageDecodeError>
  decode(std::span<const std::uint8_t> bytes) const override;
  [[nodiscard]] std::expected<application::images::DecodedImage, application::images::ImageDecodeError>
  decode_named(std::span<const std::uint8_t> bytes, std::string_view name) const override;

 private:
  std::filesystem::path executable_;
  WorkerDeadlines deadlines_;
};

}  // namespace florn::infrastructure::raster_worker
