#pragma once
// `WorkerRequests`: the requests a worker answers later, each started on
// its road (save, open and "importzqv", "new", recovery, image imports,
// exports and screenshots), and what the intake asks before it hands one
// over: whether a recovery choice is pending, whether new projects are
// made with the import ports, whether there is a surface to capture. The
// window answers it from `ProjectStorage`, the image imports,
// `Exports` and the pending jobs (window_control_wiring.hpp).

#include <optional>

#include "editor/events/pending.hpp"
#include "editor/events/user_event.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::renderer::window {

class WorkerRequests {
 public:
  // A recovery record waits for the person's choice on the welcome screen.
  [[nodiscard]] virtual bool recovery_choice_pending() const = 0;
  // Whether "new" waits for its asset workspace (the import ports are up).
  [[nodiscard]] virtual bool new_project_on_worker() const = 0;
  // Whether a native window and its renderer are up to draw a screenshot.
  [[nodiscard]] virtual bool capture_surface_up() const = 0;

  // Handed over unclaimed: each answers its request when its work ends.
  virtual void start_persistence_request(ControlEvent event) = 0;
  virtual void start_new_project(ControlEvent event) = 0;
  virtual void handle_recovery_request(ControlEvent event) = 0;
  virtual void start_image_import(ControlEvent event) = 0;
  virtual void start_html_export(ControlEvent event) = 0;
  virtual void start_png_export(const protocol::PngExport& png, const std::optional<protocol::ProjectVersion>& version,
                                PendingRequest request) = 0;
  virtual void start_node_export(const protocol::NodeExport& request,
                                 const std::optional<protocol::ProjectVersion>& version, PendingRequest pending) = 0;
  virtual void start_capture(const std::optional<protocol::ReadRequest::ScreenshotFrame>& frame, bool mutate,
                             PendingRequest request) = 0;
  // While the welcome screen shows: a reply that installed a project ends
  // it and fits the window to its screen.
  virtual void leave_welcome_after_reply(const protocol::Reply& reply) = 0;

 protected:
  ~WorkerRequests() = default;
};

}  // namespace florn::renderer::window
