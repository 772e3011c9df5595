#pragma once
// The canvas's answer to changes made by someone other than the person at
// the pointer: `ActivityCursor`, a labelled pointer that glides to the
// changed nodes and mimes a click or a drag on them, and `ActivityFlash`, a
// soft band that sweeps once across them. Each frame advances both
// (`advance`) and draws them into one overlay (`activity_overlay`).

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "renderer/canvas/canvas_chrome/agent_pointer.hpp"
#include "renderer/canvas/canvas_chrome/frame_labels.hpp"
#include "renderer/core/camera/camera_2d.hpp"
#include "renderer/core/gpu/palette.hpp"
#include "renderer/interaction/hit/hit_index.hpp"
#include "renderer/interaction/selection/overlay.hpp"

namespace florn::renderer::window {

using Instant = std::chrono::steady_clock::time_point;

struct ActivityTarget {
  domain::SceneId scene;
  domain::NodeId node;

  friend bool operator==(const ActivityTarget&, const ActivityTarget&) = default;
};

struct ActivityCursor {
  static constexpr std::size_t kMaxQueued = 3;

  // The label (the presence's caption: nothing is outlined or drawn while
  // it is absent), the queued moves, the move in progress and the resting
  // point (`place`).
  canvas_chrome::AgentPresence presence;
  std::vector<ActivityTarget> targets;
  // The newest target as it was before the activity, and whether the
  // activity created its node.
  std::optional<hit::Hit> before;
  bool created = false;
  // Set by the window after every document change.
  bool document_changed = false;
  std::optional<domain::SceneId> scene_seen;
  std::vector<hit::Hit> outlines;

  // The frame's step, before drawing: outlines for `open` (the open scene,
  // or none) when the document or the open scene changed, the move they
  // ask for, and the motion at `now`.
  void advance(const domain::Scene* open, Instant now);
  // Whether another frame is wanted: outlines with a move queued or running.
  [[nodiscard]] bool animating() const;
  [[nodiscard]] bool moving() const { return presence.motion.kind != canvas_chrome::PointerMotion::Kind::Idle; }
  // Rests on nothing: no targets, no before record, no creation mark; the
  // next frame drops the outlines and the moves.
  void hide();

 private:
  void queue_move(canvas_chrome::PointerAction action);
};

// What a flash covers: nodes of a scene, or (no nodes) the whole view.
struct FlashTarget {
  domain::SceneId scene;
  std::optional<std::vector<domain::NodeId>> nodes;

  friend bool operator==(const FlashTarget&, const FlashTarget&) = default;
};

struct ActivityFlash {
  static constexpr double kLength = 0.48;   // seconds a flash shows
  static constexpr double kSpacing = 0.6;   // seconds between two starts

  struct Current {
    FlashTarget target;
    Instant start;
  };
  std::optional<Current> current;
  std::optional<FlashTarget> pending;
  std::optional<Instant> next_start;

  // Ends a flash that has shown its length and starts the pending one once
  // the spacing allows.
  void advance(Instant now);
  // A request equal to the showing flash drops the pending one; any other
  // replaces it. The caller asks for a redraw either way.
  void request(FlashTarget target);
  [[nodiscard]] bool active() const { return current.has_value() || pending.has_value(); }
};

// Frame inputs of the activity drawing.
struct ActivityFrame {
  const domain::Scene* open = nullptr;  // the open scene, none without one
  camera::Camera2d view;
  float scale = 1.0F;                   // display scale
  Palette palette;
  Instant now;
  canvas_chrome::TextMeasure measure;   // width of text in a family at a size
};

// The flash, then the cursor (outlines, pointer icon, press mark, label).
[[nodiscard]] selection::Overlay activity_overlay(const ActivityFlash& flash, const ActivityCursor& cursor,
                                                  const ActivityFrame& frame);

}  // namespace florn::renderer::window
