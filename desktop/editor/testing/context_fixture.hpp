#pragma once
// What a component tested without a window is handed: a document session
// over `document`, a canvas view at scale 1, an outbox and the clock, with
// the redraws counted.

#include <utility>

#include "domain/document/document.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/context/window_config.hpp"
#include "protocol/control/outbox.hpp"
#include "renderer/core/camera/camera_2d.hpp"

namespace florn::renderer::window {

// Counts the redraws asked of it.
struct RedrawCount final : RedrawHandle {
  int count = 0;
  void request_redraw() override { ++count; }
};

struct ContextFixture {
  explicit ContextFixture(domain::Document document = domain::Document::untitled())
      : session(std::move(document), clock),
        context{session, CanvasView{camera, viewport, scale}, outbox, redraws, clock} {}

  EditorClock clock;
  DocumentSession session;
  camera::Camera2d camera;
  DesignSize viewport;
  double scale = 1.0;
  protocol::Outbox outbox;
  RedrawCount redraws;
  EditorContext context;
};

}  // namespace florn::renderer::window
