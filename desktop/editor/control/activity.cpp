/*
 * Turns outside edits into a labelled pointer that acts on the changed nodes and a band of light
 * that crosses them. Once per frame the two `advance` calls change the state, then
 * `activity_overlay` reads it without changing it. The cursor rebuilds its outlines only when the
 * document or the open scene changed, derives one click or drag from the newest outline, and plays
 * the queued moves one at a time. The flash keeps at most one showing target and one waiting
 * target. Drawing uses the frame's own time, so both sides must be given the same clock.
 */
#include "editor/control/activity.hpp"

#include <algorithm>
#include <cmath>

#include "renderer/canvas/canvas_chrome/internal/chrome_canvas.hpp"
#include "renderer/interaction/selection/selection_overlay.hpp"
#include "renderer/passes/text/shaper.hpp"

namespace florn::renderer::window {

namespace {

using canvas_chrome::PointerAction;
using canvas_chrome::PointerMotion;

// Negative when `to` lies before `from`; the flash drawing tests for that.
double activity_seconds(Instant from, Instant to) { return std::chrono::duration<double>(to - from).count(); }

// Every node from `node` up to the root exists and is visible, within as
// many steps as the scene has nodes.
bool activity_shown_to_root(const domain::Scene& scene, const domain::NodeId& node) {
  // The step limit ends the walk even if parent links form a loop. A chain that runs out of
  // parents before reaching the scene's root counts as not shown.
  std::optional<domain::NodeId> at = node;
  for (std::size_t steps = 0; steps <= scene.nodes().size() && at; ++steps) {
    const auto* record = scene.nodes().get(*at);
    if (record == nullptr || !record->visible) return false;
    if (*at == scene.root()) return true;
    at = record->parent;
  }
  return false;
}

base::Vec2 activity_origin(const hit::Hit& h) { return {h.bounds.x, h.bounds.y}; }
base::Vec2 activity_size(const hit::Hit& h) { return {h.bounds.width, h.bounds.height}; }
// The corner is added up in the node's own space and then transformed, so it stays the node's own
// corner when the node is rotated. A 60 by 60 node placed at (500, 100) gives (560, 160).
base::Vec2 activity_far_corner(const hit::Hit& h) {
  return h.transform.transform_point({h.bounds.x + h.bounds.width, h.bounds.y + h.bounds.height});
}
base::Vec2 activity_landing(const hit::Hit& h) {
  return canvas_chrome::pointer_click_point(activity_origin(h), activity_size(h), h.transform, h.node);
}

// The world box of a hit record's rectangle.
domain::Bounds activity_world_box(const hit::Hit& h) {
  // All four corners are needed: under a rotation any of them can be the leftmost or topmost, so
  // two opposite ones would not bound the rectangle.
  const base::Vec2 corners[4] = {
      h.transform.transform_point({h.bounds.x, h.bounds.y}),
      h.transform.transform_point({h.bounds.x + h.bounds.width, h.bounds.y}),
      h.transform.transform_point({h.bounds.x, h.bounds.y + h.bounds.height}),
      h.transform.transform_point({h.bounds.x + h.bounds.width, h.bounds.y + h.bounds.height})};
  domain::Bounds b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const base::Vec2& c : corners) {
    b.min_x = std::min(b.min_x, c.x);
    b.min_y = std::min(b.min_y, c.y);
    b.max_x = std::max(b.max_x, c.x);
    b.max_y = std::max(b.max_y, c.y);
  }
  return b;
}

// `at` is the index of the first of three consecutive bytes, not the number of a colour; `at + 2`
// must still lie inside the palette.
std::array<float, 4> activity_colour(const Palette& palette, std::size_t at, float alpha) {
  return {colour_unit(palette.bytes[at]), colour_unit(palette.bytes[at + 1]),
          colour_unit(palette.bytes[at + 2]), alpha};
}

// Byte offsets for `activity_colour`. The three colours sit side by side: 44 to 46, 47 to 49 and
// 50 to 52.
constexpr std::size_t kActivitySelection = 50;
constexpr std::size_t kActivityPrimary = 44;
constexpr std::size_t kActivityPrimaryForeground = 47;

}  // namespace

// ------------------------------------------------------------------ cursor

void ActivityCursor::queue_move(PointerAction action) {
  // A full queue is dropped whole, so the pointer skips stale moves instead of lagging behind.
  // With three waiting, a fourth leaves only itself. The move in progress is not touched.
  if (presence.queue.size() >= kMaxQueued) presence.queue.clear();
  presence.queue.push_back(std::move(action));
}

void ActivityCursor::advance(const domain::Scene* open, Instant now) {
  const std::optional<domain::SceneId> open_id = open != nullptr ? std::optional(open->id()) : std::nullopt;
  // Nothing below is rebuilt without one of these two triggers, so new targets or a new caption
  // take effect only once `document_changed` is set. Comparing optionals also catches a scene
  // being closed.
  if (document_changed || open_id != scene_seen) {
    const bool scene_changed = open_id != scene_seen;
    document_changed = false;
    scene_seen = open_id;
    // Moves and the before record belong to the scene just left. On a first step there are no
    // outlines yet, so a before record set ahead of it survives and can still shape the first
    // move.
    if (scene_changed && !outlines.empty()) {
      presence.motion.kind = PointerMotion::Kind::Idle;
      presence.motion.final = presence.place;
      presence.queue.clear();
      before.reset();
    }
    outlines.clear();
    if (open != nullptr && open->kind() == domain::SceneKind::TwoD && presence.caption) {
      for (const ActivityTarget& target : targets) {
        // Targets in other scenes stay in `targets`; they are only passed over while this scene is
        // open.
        if (target.scene != open->id() || !activity_shown_to_root(*open, target.node)) continue;
        if (auto h = hit::hit_for(*open, target.node)) outlines.push_back(*h);
      }
    }
    if (outlines.empty()) {
      presence.motion.kind = PointerMotion::Kind::Idle;
      presence.motion.final = presence.place;
      presence.queue.clear();
      before.reset();
    } else {
      // The last outline stands for the newest target, so the order of `targets` decides which
      // node the pointer visits. The others are only outlined.
      const hit::Hit& n = outlines.back();
      // Taking the record out makes it serve one move; left in place, the next document change
      // would replay the same drag.
      const std::optional<hit::Hit> b = std::exchange(before, std::nullopt);
      // A drag needs a before record of this same node with a different transform or bounds.
      // Everything else is a click, or a corner-to-corner drag if the node was just created.
      if (!b || b->node != n.node || (b->transform == n.transform && b->bounds == n.bounds)) {
        if (std::exchange(created, false)) {
          queue_move({PointerAction::Drag{n.transform.transform_point(activity_origin(n)), activity_far_corner(n)}});
        } else {
          queue_move({PointerAction::Click{activity_landing(n)}});
        }
      } else if (b->bounds.width == n.bounds.width && b->bounds.height == n.bounds.height) {
        queue_move({PointerAction::Drag{activity_landing(*b), activity_landing(n)}});
      } else {
        queue_move({PointerAction::Drag{activity_far_corner(*b), activity_far_corner(n)}});
      }
    }
  }
  // One move starts per call and its length is not checked until a later call. The move starts
  // from `place`, which is why a finished move must store its end there.
  if (presence.motion.kind == PointerMotion::Kind::Idle) {
    if (!presence.queue.empty()) {
      presence.motion = PointerMotion::start(presence.queue.front(), presence.place, now);
      presence.queue.pop_front();
    }
    return;
  }
  const double length = canvas_chrome::pointer_motion_length(presence.motion).count();
  if (activity_seconds(presence.motion.started_at, now) > length) {
    presence.place = presence.motion.final;
    presence.motion.kind = PointerMotion::Kind::Idle;
  }
}

void ActivityCursor::hide() {
  targets.clear();
  before.reset();
  created = false;
  // Forces the next `advance` to rebuild; with no targets left it finds no outlines and stops the
  // motion.
  document_changed = true;
}

bool ActivityCursor::animating() const { return !outlines.empty() && (!presence.queue.empty() || moving()); }

// ------------------------------------------------------------------- flash

void ActivityFlash::advance(Instant now) {
  // Ending comes before starting, so one late call can do both. The next start counts from this
  // flash's beginning: started at 0 s, it ends at 0.48 s and the next may begin at 0.6 s.
  if (current && activity_seconds(current->start, now) >= kLength) {
    next_start = current->start + std::chrono::duration_cast<Instant::duration>(std::chrono::duration<double>(kSpacing));
    current.reset();
  }
  if (!current && pending && (!next_start || now >= *next_start)) {
    // The start is the actual frame time, so a flash that begins late still shows its full length.
    // `pending` must be reset by hand, because an optional that was moved from still holds a
    // value.
    current = Current{std::move(*pending), now};
    pending.reset();
  }
}

void ActivityFlash::request(FlashTarget target) {
  if (current && current->target == target) {
    pending.reset();
    return;
  }
  pending = std::move(target);
}

// ----------------------------------------------------------------- drawing

namespace {

void draw_activity_flash(const ActivityFlash& flash, const ActivityFrame& frame, selection::Overlay& out) {
  if (!flash.current || frame.open == nullptr || flash.current->target.scene != frame.open->id()) return;
  const double t = activity_seconds(flash.current->start, frame.now);
  // Drawing checks the time itself, since the frame may be later than the last `advance`.
  if (t < 0.0 || t >= ActivityFlash::kLength) return;
  std::optional<domain::Bounds> box;
  // An empty node list leaves `box` unset and draws nothing; only an absent list means the whole
  // view.
  if (const auto& nodes = flash.current->target.nodes) {
    for (const domain::NodeId& node : *nodes) {
      if (!activity_shown_to_root(*frame.open, node)) continue;
      const auto h = hit::hit_for(*frame.open, node);
      if (!h) continue;
      const domain::Bounds b = activity_world_box(*h);
      if (!box) {
        box = b;
        continue;
      }
      box->min_x = std::min(box->min_x, b.min_x);
      box->min_y = std::min(box->min_y, b.min_y);
      box->max_x = std::max(box->max_x, b.max_x);
      box->max_y = std::max(box->max_y, b.max_y);
    }
  } else {
    const base::Vec2 a = frame.view.screen_to_scene({0, 0});
    const base::Vec2 c = frame.view.screen_to_scene(frame.view.viewport);
    box = domain::Bounds{a.x, a.y, c.x, c.y};
  }
  if (!box) return;
  // Fades in over the first 0.06 s and out over the last 0.16 s: 0.5 at t = 0.03, 1 at t = 0.24,
  // 0.5 again at t = 0.40.
  const double envelope = std::min(t / 0.06, 1.0) * std::min((ActivityFlash::kLength - t) / 0.16, 1.0);
  // The band's centre runs from -0.15 to 1.15 of the box width. The band reaches 0.15 to each
  // side, so it begins and ends just outside the box.
  const double sweep = 1.3 * t / ActivityFlash::kLength - 0.15;
  const float width = box->max_x - box->min_x;
  const float height = box->max_y - box->min_y;
  for (int i = 0; i < 48; ++i) {
    // Each of the 48 slices is 0.3 / 48 = 0.00625 wide. Clamping shrinks slices outside the box to
    // nothing, and those are skipped.
    const double u0 = std::clamp(sweep - 0.15 + 0.3 * i / 48.0, 0.0, 1.0);
    const double u1 = std::clamp(sweep - 0.15 + 0.3 * i / 48.0 + 0.00625, 0.0, 1.0);
    if (u0 >= u1) continue;
    // Opacity peaks in the middle: slices 23 and 24 get about 0.979 of 0.18, slices 0 and 47 about
    // 0.021 of it.
    const double alpha = 0.18 * envelope * (1.0 - std::abs((i + 0.5) / 24.0 - 1.0));
    scene_draw::QuadDraw quad;
    quad.axes = {1, 0, 0, 1};
    quad.place = {box->min_x + static_cast<float>(u0) * width, box->min_y, static_cast<float>(u1 - u0) * width,
                  height};
    quad.color = activity_colour(frame.palette, kActivitySelection, static_cast<float>(alpha));
    out.quads.push_back(quad);
  }
}

void draw_activity_cursor(const ActivityCursor& cursor, const ActivityFrame& frame, selection::Overlay& out) {
  if (!cursor.presence.caption || cursor.outlines.empty()) return;
  const selection::SelectionStyle style = selection::SelectionStyle::from_palette(frame.palette);
  for (const hit::Hit& h : cursor.outlines) {
    selection::Overlay outline = selection::overlay(h, frame.view, style, frame.scale);
    // Only the outline itself is wanted from the selection drawing: its texts and all quads after
    // the first four are dropped.
    outline.texts.clear();
    if (outline.quads.size() > 4) outline.quads.resize(4);
    out.merge(std::move(outline));
  }
  const canvas_chrome::PointerPlace place = canvas_chrome::pointer_at(cursor.presence.motion, frame.now);
  const base::Vec2 position = cursor.moving() ? place.position : cursor.presence.place;
  const base::Vec2 tip = frame.view.scene_to_screen(position);
  // The outlines are already merged here, so a pointer outside the view loses only its icon, press
  // mark and label.
  if (!std::isfinite(tip.x) || !std::isfinite(tip.y) || tip.x < 0 || tip.y < 0 || tip.x >= frame.view.viewport.x ||
      tip.y >= frame.view.viewport.y) {
    return;
  }
  // Written as a negated comparison so that a NaN zoom is turned away too.
  if (!(frame.view.zoom > 0.0F)) return;
  const float s = frame.scale;
  const auto selection = activity_colour(frame.palette, kActivitySelection, 1.0F);
  canvas_chrome::internal::ChromeCanvas canvas(frame.view, out);
  // The icon's tip sits at (4, 4) of its 24-unit box.
  const float icon = 16.0F * s;
  canvas.icon("mouse-pointer-2", icon, {tip.x - icon * 4.0F / 24.0F, tip.y - icon * 4.0F / 24.0F}, selection);
  if (cursor.moving() && place.pressed) {
    canvas.rect({tip.x - 10.0F * s, tip.y, tip.x - 4.0F * s, tip.y + 6.0F * s}, selection);
  }
  const std::string text = canvas_chrome::single_line(*cursor.presence.caption);
  // Measured at the unscaled size 12 and multiplied by `s` below, so the scale is applied once.
  // Without a measure function the plate is just its 8 units of padding wide.
  const float width = frame.measure ? frame.measure(text, "Inter", 12.0F) : 0.0F;
  const base::Vec2 box{tip.x + 18.0F * s, tip.y + 12.0F * s};
  canvas.rect({box.x, box.y, box.x + (width + 8.0F) * s, box.y + 23.0F * s},
              activity_colour(frame.palette, kActivityPrimary, 1.0F));
  const text::ShapeRequest request = text::ShapeRequest::plain(text, "Inter", 12.0F * s);
  canvas.text(request, {box.x + 4.0F * s, box.y + (23.0F - 15.0F) / 2.0F * s},
              activity_colour(frame.palette, kActivityPrimaryForeground, 1.0F));
}

}  // namespace

selection::Overlay activity_overlay(const ActivityFlash& flash, const ActivityCursor& cursor,
                                    const ActivityFrame& frame) {
  selection::Overlay out;
  draw_activity_flash(flash, frame, out);
  draw_activity_cursor(cursor, frame, out);
  return out;
}

}  // namespace florn::renderer::window
