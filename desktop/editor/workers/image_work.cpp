/*
 * Turns image job kinds and queue refusals into the window's words, and packs a project version
 * into the image worker's context.
 */
#include "editor/workers/image_work.hpp"

#include <algorithm>

namespace florn::renderer::window {

std::string_view image_import_word(ImageImportKind kind) {
  switch (kind) {
    case ImageImportKind::Raster: return "PNG";
    case ImageImportKind::Svg: return "SVG";
  }
  // Reached only by a value outside the enum, which is undefined behaviour, so a new kind needs
  // its own case above.
  std::unreachable();
}

image_assets::ProjectContext image_project_context(const OperationContext& context) {
  image_assets::ProjectContext out;
  std::copy(context.project.bytes.begin(), context.project.bytes.end(), out.identity.begin());
  // The project id takes bytes 0 to 15 and the document id starts at 16; `std::copy` checks no
  // bounds, so `identity` must have room for both.
  std::copy(context.document.bytes().begin(), context.document.bytes().end(), out.identity.begin() + 16);
  out.value = context.revision;
  return out;
}

std::string_view raster_import_queue_error(SubmitRefusal refusal) {
  switch (refusal) {
    case SubmitRefusal::QueueFull: return "the raster import worker queue is full";
    case SubmitRefusal::Unavailable: return "the raster import worker is unavailable";
  }
  std::unreachable();
}

std::string_view image_queue_error(SubmitRefusal refusal) {
  switch (refusal) {
    case SubmitRefusal::QueueFull: return "the image worker queue is full";
    case SubmitRefusal::Unavailable: return "the image worker is unavailable";
  }
  std::unreachable();
}

}  // namespace florn::renderer::window
