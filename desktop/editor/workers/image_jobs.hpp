#pragma once
// `ImageJobs`: the image worker as the areas that hand it a job see it:
// whether it runs, and a job queued without waiting. `BackgroundWork` owns the
// worker.

#include <expected>

#include "editor/events/image_job.hpp"
#include "editor/workers/worker_owner.hpp"

namespace florn::renderer::window {

class ImageJobs {
 public:
  [[nodiscard]] virtual bool has_image_worker() const = 0;
  // A refusal gives the job back with the worker's text.
  [[nodiscard]] virtual std::expected<void, RefusedJob<ImageJob>> submit(ImageJob job) = 0;

 protected:
  ~ImageJobs() = default;
};

}  // namespace florn::renderer::window
