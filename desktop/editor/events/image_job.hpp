#pragma once
// The image worker's jobs and outcomes as the editor names them.

#include "renderer/canvas/image_assets/image_worker.hpp"

namespace florn::renderer::window {

using ImageJob = image_assets::ImageJob;
using ImageOutcome = image_assets::ImageOutcome;

}  // namespace florn::renderer::window
