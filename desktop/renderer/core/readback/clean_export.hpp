#pragma once
// Clean exports and readbacks: one scene, node or screen rendered offscreen
// at an exact pixel size without overlays, and the copy of a rendered
// texture into CPU memory, finished on a worker thread. Start with
// `check_clean_export_size`, `clean_export_pass` and `PendingReadback`.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/error/error_family.hpp"
#include "domain/document/document.hpp"
#include "gpu/gpu.hpp"
#include "renderer/canvas/scene_draw/draw_list.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/upload/staging.hpp"
#include "renderer/interaction/prototype/prototype_error.hpp"
#include "renderer/passes/display_list/pass_set.hpp"

namespace florn::renderer {

// Targets, readback buffer and caches of one export stay below this.
inline constexpr std::uint64_t kTransientAllocationLimit = 536870912;

struct CleanExportErrorCases {
  struct Prototype {
    prototype::PrototypeError error;
    std::string message() const { return error.message(); }
    bool operator==(const Prototype&) const = default;
  };
  struct EmptySize {
    std::uint32_t width = 0, height = 0;
    std::string message() const;
    bool operator==(const EmptySize&) const = default;
  };
  struct EdgeTooLong {
    std::uint32_t width = 0, height = 0, max_edge = 0;
    std::string message() const;
    bool operator==(const EdgeTooLong&) const = default;
  };
  struct ReadbackTooLarge {
    std::uint64_t bytes = 0, max_buffer = 0;
    std::string message() const;
    bool operator==(const ReadbackTooLarge&) const = default;
  };
  struct AttachmentsTooLarge {
    std::uint64_t bytes = 0, limit = kTransientAllocationLimit;
    // The largest export of the request's shape that fits (0 x 0 when none).
    std::uint32_t fit_width = 0, fit_height = 0;
    std::string message() const;
    bool operator==(const AttachmentsTooLarge&) const = default;
  };
  using Variant = std::variant<Prototype, EmptySize, EdgeTooLong, ReadbackTooLarge, AttachmentsTooLarge>;
};

class CleanExportError : public base::ErrorVariant<CleanExportErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

struct ReadbackErrorCases {
  struct WrongSubmission {
    std::uint64_t given = 0, last_submitted = 0;
    std::string message() const;
    bool operator==(const WrongSubmission&) const = default;
  };
  struct TimedOut {
    std::string message() const;
    bool operator==(const TimedOut&) const = default;
  };
  struct MapFailed {
    std::string detail;
    std::string message() const;
    bool operator==(const MapFailed&) const = default;
  };
  struct NotCompleted {
    std::string message() const;
    bool operator==(const NotCompleted&) const = default;
  };
  using Variant = std::variant<WrongSubmission, TimedOut, MapFailed, NotCompleted>;
};

class ReadbackError : public base::ErrorVariant<ReadbackErrorCases> {
 public:
  using ErrorVariant::ErrorVariant;
};

// Width × 4 rounded up to a multiple of 256; none when it overflows u32.
[[nodiscard]] std::optional<std::uint32_t> readback_bytes_per_row(std::uint32_t width);

// A finished readback: every row with its padding.
struct ReadbackImage {
  std::vector<std::uint8_t> bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bytes_per_row = 0;
  bool swap_red_blue = false;
};

// A copy of a texture into a mappable buffer, submitted and not yet waited
// for. Made on the main thread, finished on a worker.
class PendingReadback {
 public:
  // Records and submits the copy of the whole texture (level 0).
  static std::expected<PendingReadback, gpu::GpuError> begin(const gpu::Device& device, const gpu::Queue& queue,
                                                             const gpu::Texture& texture, bool swap_red_blue);
  // Maps the buffer and waits for the copy up to `timeout`; the buffer is
  // unmapped on every outcome.
  std::expected<ReadbackImage, ReadbackError> finish(std::chrono::nanoseconds timeout) &&;

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  std::uint32_t bytes_per_row() const { return bytes_per_row_; }
  gpu::SubmissionIndex submission() const { return submission_; }

 private:
  gpu::Device device_;
  gpu::Buffer buffer_;
  gpu::SubmissionIndex submission_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::uint32_t bytes_per_row_ = 0;
  bool swap_red_blue_ = false;
};

// What a clean export draws: a scene, and a node in it (the root when none).
struct ExportTarget {
  domain::SceneId scene;
  std::optional<domain::NodeId> node;
};

struct CleanExportRequest {
  std::optional<std::array<std::uint8_t, 3>> background;  // sRGB; transparent when none
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  ExportTarget target;
};

// The list and camera that frame an export target in a viewport.
struct PreparedExport {
  scene_draw::DrawList list;
  camera::Camera2d camera;
};
[[nodiscard]] std::expected<PreparedExport, prototype::PrototypeError> prepare_export(
    const domain::Document& document, const ExportTarget& target, std::uint32_t width, std::uint32_t height);

// The bytes an export of this size needs for its three targets and its
// readback; the largest u64 when that overflows.
[[nodiscard]] std::uint64_t clean_export_attachment_bytes(std::uint32_t width, std::uint32_t height);

// The largest width x height of the same shape (the long edge as long as it
// can be, the short one scaled down with it) whose attachments and `held`
// stay within the transient allocation limit; none when even 1 x 1 does not.
[[nodiscard]] std::optional<std::pair<std::uint32_t, std::uint32_t>> largest_fitting_export(std::uint32_t width,
                                                                                          std::uint32_t height,
                                                                                          std::uint64_t held);

// The size checks of a clean export against the device's limits; `held` is
// what the offscreen caches hold now. A refusal for the attachments names
// the largest export of the same shape that fits beside `held`.
[[nodiscard]] std::expected<void, CleanExportError> check_clean_export_size(std::uint32_t width, std::uint32_t height,
                                                                           const gpu::Limits& limits,
                                                                           std::uint64_t held);

// Renders the request offscreen with the offscreen renderers and starts its
// readback. With `frame` (min and max corner in scene units) the camera
// frames that rectangle instead: the target node alone when it names one,
// else everything of its scene the rectangle shows.
std::expected<PendingReadback, CleanExportError> clean_export_pass(
    const gpu::Device& device, const gpu::Queue& queue, const PassRenderers& renderers,
    const domain::Document& document, const CleanExportRequest& request,
    const std::optional<std::array<float, 4>>& frame);

}  // namespace florn::renderer
