#pragma once
// `PrototypePlayer`: what prototype playback does with its state
// (`Playback`), which only it changes. It answers the seven playback
// requests under the playback token, starts and stops the sessions Present
// and the inspector's switch run, moves the clock and fires what it makes
// due, and turns the window's pointer and wheel into the prototype's
// triggers and scrolling. Playback
// never touches the document: it reads it through the session. What it needs
// of the window (its size, the authoring view it leaves and returns to, the
// inspector's key, the keyboard focus) it asks through `PlaybackHost`.
// Start at `request`, `start` and `window_event`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "editor/context/editor_context.hpp"
#include "editor/screens/playback.hpp"
#include "protocol/codec/event.hpp"
#include "protocol/codec/prototype_request.hpp"
#include "protocol/codec/reply.hpp"
#include "renderer/interaction/prototype/prototype_runtime.hpp"
#include "renderer/interaction/prototype/screen_render.hpp"
#include "shell/shell.hpp"

namespace florn::renderer::scroll {
class ScrollOffsets;
}  // namespace florn::renderer::scroll

namespace florn::renderer::window {

class PanelRequests;
class KeyboardFocus;
class PendingJobs;

// What playback asks of the window it plays in.
class PlaybackHost {
 public:
  // The window in physical pixels; the playing screen takes the canvas the
  // panels leave free in it.
  [[nodiscard]] virtual shell::PhysicalSize window_size() const = 0;
  [[nodiscard]] virtual bool left_panel_shown() const = 0;
  // Whether a gizmo or tool drag or a pan is under way.
  [[nodiscard]] virtual bool authoring_gesture() const = 0;
  // The authoring view a start leaves; its hover and repeated click are
  // forgotten.
  virtual AuthoringView leave_authoring() = 0;
  // Puts back the view a stop hands back; the repeated click is forgotten
  // and the hover found again.
  virtual void return_to_authoring(AuthoringView view) = 0;
  [[nodiscard]] virtual Instant window_now() const = 0;

 protected:
  ~PlaybackHost() = default;
};

class PrototypePlayer {
 public:
  // `PanelController`'s inspector key: its prototype mode names what the
  // switch acts on; `keys` gives the keyboard back to the canvas when
  // playback starts.
  PrototypePlayer(Playback& playback, const EditorContext& context, const PendingJobs& work, const PanelRequests& panel_controller,
                  KeyboardFocus& keys, PlaybackHost& host)
      : playback_(playback), context_(context), work_(work), panel_controller_(panel_controller), keys_(keys), host_(host) {}
  PrototypePlayer(const PrototypePlayer&) = delete;
  PrototypePlayer& operator=(const PrototypePlayer&) = delete;

  // ------------------------------------------------------------ requests
  // The seven playback requests, guarded by the playback token (session
  // first, then revision); each answers the snapshot or its refusal.
  [[nodiscard]] protocol::Reply request(const protocol::PrototypeRequest& request);
  // A start under control: refused while a gesture, playback, an authoring
  // drag, a project replacement or an image import is under way.
  [[nodiscard]] protocol::Reply start(const protocol::PrototypeScreen& screen);

  // -------------------------------------------------------------- Present
  // Prototype playback as Present runs it: a session of the runtime started
  // on a top-level frame of a 2D scene (the refusal's text otherwise),
  // stopped by its token (a stale token changes nothing).
  [[nodiscard]] std::expected<void, std::string> start(const domain::SceneId& scene, const domain::NodeId& frame);
  [[nodiscard]] std::expected<void, std::string> stop(const PrototypeToken& token);

  // ----------------------------------------------------- the chrome's own
  // Starts (`on`) or stops playback of the open scene from the inspector's
  // switch; "prototype mode view is stale" unless `fingerprint` and
  // `scene_index` are the current inspector key's; the current state when
  // nothing is to change.
  [[nodiscard]] protocol::Reply set_mode(std::uint64_t fingerprint, std::uint64_t scene_index, bool on);
  // Moves the clock `elapsed_ms` under the runtime's own token and runs the
  // after-delay interaction it makes due.
  void fire_after_delay(std::uint64_t elapsed_ms);
  // The chrome's clock ticks from `now` on; the window's idle passes move it.
  void run_clock_from(Instant now) { playback_.last_tick = now; }
  // An idle pass moves the ticking clock `elapsed_ms` on from its last tick:
  // the after-delay interaction that makes due fires, else the playing
  // screen follows the clock. True when the screen followed, so the window
  // draws again.
  bool tick_clock(std::uint64_t elapsed_ms);
  // One window event while playback runs, `pointer` the pointer's place in
  // the playback screen's own view (physical pixels): hover, press and click
  // triggers, the wheel scrolling the frame under the pointer; nothing
  // otherwise.
  void window_event(const shell::WindowEvent& event, base::Vec2 pointer);
  // The window took a new size: the playing screen is fitted again to the
  // room it leaves, with its open overlays and scrolling; a screen that
  // cannot be prepared again keeps playing as it was (logged).
  void refit();

 private:
  [[nodiscard]] protocol::Reply stop_request(const prototype::PrototypeVersion& version);
  [[nodiscard]] protocol::Reply back(const prototype::PrototypeVersion& version);
  [[nodiscard]] protocol::Reply advance_clock(const prototype::PrototypeVersion& version, std::uint64_t ms);
  [[nodiscard]] protocol::Reply trigger(const prototype::PrototypeVersion& version,
                                        const protocol::PrototypeRequest::Trigger& trigger);
  // One action (navigate, back, overlays, scroll) with its transition; with
  // a pointer, the pointer follows unless the screen changed.
  [[nodiscard]] protocol::Reply apply_action(const prototype::PrototypeVersion& version, const domain::Action& action,
                                             const domain::Transition& transition,
                                             const std::optional<prototype::PointerState>& pointer);
  protocol::Reply answer();
  [[nodiscard]] std::expected<prototype::PrototypeScreenRender, std::string> prepare(
      const protocol::PrototypeScreen& screen, const std::vector<domain::NodeId>& overlays,
      const scroll::ScrollOffsets& scrolls) const;
  [[nodiscard]] std::expected<prototype::PrototypeScreenRender, std::string> prepare_target(
      const domain::Action& action) const;
  [[nodiscard]] std::expected<prototype::PrototypeScreenRender, std::string> prepare_back() const;

  // Fires one trigger at `node` under the runtime's token; false when it
  // was refused (the refusal is dropped).
  bool fire_trigger(domain::TriggerKind kind, bool ended, const domain::NodeId& node);
  // Hover tracking: `moved_to` the pointer's new place (view pixels), none
  // when it left. Fires hover-ended at the node left, then hover at the
  // node entered; nothing without playback. A node left that is out of
  // reach (under an overlay opened since) is left all the same.
  void track_hover(std::optional<base::Vec2> moved_to);

  Playback& playback_;
  EditorContext context_;
  const PendingJobs& work_;
  const PanelRequests& panel_controller_;
  KeyboardFocus& keys_;
  PlaybackHost& host_;
};

}  // namespace florn::renderer::window
