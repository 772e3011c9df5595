// The image worker's body ("florn-png-import"): each job runs through the
// image asset jobs or the SVG importer (image_assets/image_worker.hpp) and
// its outcome is posted to the window. A job received after shutdown began
// is dropped unrun, and the body ends.

#include <utility>

#include "editor/workers/workers.hpp"
#include "editor/events/user_event.hpp"
#include "renderer/canvas/image_assets/image_worker.hpp"

namespace florn::renderer::window {

void image_worker_body(WorkerInbox<ImageJob> inbox, EventProxy proxy,
                       std::shared_ptr<const application::assets::AssetImportSource> import_source,
                       std::shared_ptr<const application::assets::AssetWorkspaceFactory> workspaces,
                       std::shared_ptr<const application::images::PngDecoder> decoder) {
  while (auto job = inbox.next()) {
    if (inbox.stopping()) return;
    ImageOutcome outcome = image_assets::run_image_job(std::move(*job), *decoder, *import_source, workspaces.get());
    // After the loop ended the outcome drops here.
    (void)proxy.send_event(UserEvent{ImageEvent{std::move(outcome)}});
  }
}

}  // namespace florn::renderer::window
