#include "editor/requests/intake.hpp"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <variant>

#include <spdlog/spdlog.h>

#include "domain/scene/geometry_setters.hpp"
#include "editor/requests/request_dispatcher.hpp"
#include "editor/requests/screen_requests.hpp"
#include "editor/requests/worker_requests.hpp"
#include "editor/control/internal/request_kinds.hpp"
#include "editor/documents/document_session.hpp"
#include "renderer/interaction/layout/layout_cache.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Request;

using internal::holds;
using internal::is_project;
using internal::is_read;
using internal::waits_for_gesture;

PendingRequest pending_of(ControlEvent& event) { return PendingRequest{std::move(event.reply), event.claim}; }

// How many requests may wait for the window to grow out of the welcome
// screen; it takes a frame or two, so only a client that floods waits in
// vain.
constexpr std::size_t kMostHeldForFit = 64;

}  // namespace

bool passes_welcome_gate(const Request& request) {
  using R = protocol::ReadRequest;
  return request.is_agent_request() || holds<Request::Client>(request) || holds<protocol::ZqvImport>(request) ||
         is_project<protocol::Project::Open>(request) || is_project<protocol::Project::New>(request) ||
         is_project<protocol::Project::AdoptRecovery>(request) ||
         is_project<protocol::Project::DiscardRecovery>(request) || is_read<R::ProjectInfo>(request) ||
         is_read<R::Roots>(request) || is_read<R::Recovery>(request) || is_read<R::Capabilities>(request) ||
         is_read<R::Screenshot>(request);
}

void RequestDispatcher::handle_control_event(ControlEvent event) {
  // The reply to a project's opening can reach its client before the window
  // has grown into the editor: what the client asks next waits for that
  // rather than meeting the closed gate, so a document answered as open is
  // found open.
  if (parts_.screens.window_growing()) {
    if (held_for_fit_.size() < kMostHeldForFit) {
      spdlog::debug("a control request waits for the window to grow into the editor");
      held_for_fit_.push_back(std::move(event));
      return;
    }
    return parts_.control.send_reply(pending_of(event), protocol::Reply::refused(std::string(kChooseProjectFirst)));
  }
  run_requests_held_for_fit();
  take_control_event(std::move(event));
}

void RequestDispatcher::run_requests_held_for_fit() {
  while (!parts_.screens.window_growing() && !held_for_fit_.empty()) {
    ControlEvent event = std::move(held_for_fit_.front());
    held_for_fit_.pop_front();
    take_control_event(std::move(event));
  }
}

void RequestDispatcher::take_control_event(ControlEvent event) {
  const Request& request = event.envelope.request;

  if (!control_gate_open() && !passes_welcome_gate(request)) {
    return parts_.control.send_reply(pending_of(event), protocol::Reply::refused(std::string(kChooseProjectFirst)));
  }
  if (parts_.screens.welcome_screen_up() && parts_.workers.recovery_choice_pending() &&
      (holds<protocol::Project>(request) || holds<protocol::ZqvImport>(request))) {
    return parts_.control.send_reply(pending_of(event), protocol::Reply::refused(std::string(kRecoveryChoiceInProgress)));
  }
  if (context_.session.gesture() && waits_for_gesture(request)) {
    return parts_.control.send_reply(pending_of(event), protocol::Reply::refused(std::string(kGestureAlreadyOpen)));
  }

  // The worker roads: answered later, claimed only when they answer.
  if (is_project<protocol::Project::Save>(request) || is_project<protocol::Project::Open>(request) ||
      holds<protocol::ZqvImport>(request)) {
    return parts_.workers.start_persistence_request(std::move(event));
  }
  if (is_project<protocol::Project::New>(request) && parts_.workers.new_project_on_worker()) {
    return parts_.workers.start_new_project(std::move(event));
  }
  if (holds<Request::PngImport>(request) || holds<Request::SvgImport>(request)) {
    return parts_.workers.start_image_import(std::move(event));
  }
  if (holds<protocol::HtmlExport>(request)) return parts_.workers.start_html_export(std::move(event));
  if (const auto* png = std::get_if<protocol::PngExport>(&request.value)) {
    const protocol::PngExport export_request = *png;
    return parts_.workers.start_png_export(export_request, event.envelope.version, pending_of(event));
  }
  if (const auto* node = std::get_if<protocol::NodeExport>(&request.value)) {
    const protocol::NodeExport export_request = *node;
    return parts_.workers.start_node_export(export_request, event.envelope.version, pending_of(event));
  }
  if (is_project<protocol::Project::AdoptRecovery>(request) || is_project<protocol::Project::DiscardRecovery>(request) ||
      is_read<protocol::ReadRequest::Recovery>(request)) {
    return parts_.workers.handle_recovery_request(std::move(event));
  }
  if (is_read<protocol::ReadRequest::Screenshot>(request)) {
    return parts_.workers.start_capture(std::nullopt, event.envelope.version.has_value(), pending_of(event));
  }
  if (const auto* read = std::get_if<protocol::ReadRequest>(&request.value)) {
    if (const auto* frame = std::get_if<protocol::ReadRequest::ScreenshotFrame>(&read->value)) {
      const protocol::ReadRequest::ScreenshotFrame framed = *frame;
      return parts_.workers.start_capture(framed, event.envelope.version.has_value(), pending_of(event));
    }
  }

  // The synchronous road: claimed, run and answered at once.
  if (!event.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  auto outcome = parts_.control.run_claimed(request, event.envelope.version,
                                      parts_.reads.control_targets(request, parts_.control.client_name()));
  std::optional<protocol::Reply> created;
  if (is_project<protocol::Project::New>(request)) created = outcome.reply;
  if (!protocol::answer_claimed(event, protocol::ControlOutcome{std::move(outcome)})) {
    spdlog::debug("a control client left before its reply");
  }
  // The layout versions the request's lookups put out of the cache are
  // freed while the reply is on its way, not before it leaves.
  renderer::layout::release_retired();
  if (created) parts_.workers.leave_welcome_after_reply(*created);
  // What the request changed may have moved a handle under the pointer.
  parts_.screens.update_pointer_cursor();
}


// ------------------------------------------------------ the client left

void RequestDispatcher::handle_controller_left() {
  spdlog::info("control client left");
  // Only the gesture the client began goes with it: a person's typing run
  // or drag open at that moment is the person's work.
  if (client_gesture_ && context_.session.gesture()) parts_.document.abandon_gesture();
  client_gesture_ = false;
  if (!controller_drag_) return;
  ControllerDrag drag = std::move(*controller_drag_);
  controller_drag_.reset();
  if (drag.gesture) {
    parts_.document.abandon_gesture();
  } else if (context_.session.document().scene(drag.scene) != nullptr) {
    // The rewind changes the document like any edit, so it is journalled.
    DocumentSession::TransformsPutBack put = context_.session.put_back_transforms(drag.scene, drag.transforms);
    for (const auto& [node, error] : put.refused) {
      spdlog::warn("could not rewind an abandoned controller drag error={} node={}", error.message(), node.to_string());
    }
    parts_.document.document_changed(put.change);
  }
  spdlog::info("abandoned a disconnected controller's drag nodes={}", drag.transforms.size());
  context_.redraw.request_redraw();
}

}  // namespace florn::renderer::window
