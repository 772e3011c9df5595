#pragma once
// `ControlConnection`: the editor's side of the control surface. It holds the
// listener's slot, answers requests (claiming the unclaimed ones first),
// runs a claimed request through its envelope, gizmo-drag and save-commit
// rules, and keeps the connected client's name and moves its pointer, the canvas
// cursor code and the last diagnostics report. What a request does to the
// editor it leaves to its `ControlHost`. Start with `run_claimed`.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/ids.hpp"
#include "editor/control/control_slot.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/events/pending.hpp"
#include "editor/control/activity.hpp"
#include "editor/documents/step_hint.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"
#include "protocol/control/control_claim.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::renderer::window {

// The refusals of the desk's rules for a claimed request.
inline constexpr std::string_view kInvalidEnvelope = "invalid request envelope";
inline constexpr std::string_view kStaleProjectVersion = "stale project version";
inline constexpr std::string_view kGizmoDragInProgress = "a gizmo drag is in progress";
inline constexpr std::string_view kSaveCommitInProgress = "a save commit is in progress";
// The intake's refusals, and those the roads it hands a request to share.
inline constexpr std::string_view kChooseProjectFirst = "Choose a project in Welcome before controlling the editor";
inline constexpr std::string_view kRecoveryChoiceInProgress = "a recovery choice is in progress; try again";
inline constexpr std::string_view kGestureAlreadyOpen = "a gesture is already open";
inline constexpr std::string_view kStaleOrMissingVersion = "stale or missing project version";
inline constexpr std::string_view kAsyncOperationOrDrag = "another asynchronous operation or drag is in progress";
inline constexpr std::string_view kExportUnavailable = "export worker/store unavailable";

// The kinds that may change the document: comments, commands, edits,
// project requests and imports.
[[nodiscard]] bool changes_document(const protocol::Request& request);

// The envelope against the request's kind and the window's version:
// "invalid request envelope" when a mutation comes observed or a read comes
// versioned, "stale project version" when the versions differ in any part;
// nothing when it fits.
[[nodiscard]] std::optional<std::string_view> envelope_refusal(
    const protocol::Request& request, const std::optional<protocol::ProjectVersion>& envelope,
    const protocol::ProjectVersion& window);

// What the desk asks of the editor; `RequestDispatcher` implements it.
class ControlHost {
 public:
  // One request's run: its reply, and whether the run already refreshed
  // the window at the revision it ends on.
  struct Ran {
    protocol::Reply reply;
    bool refreshed = false;
  };

  // The version every reply carries, read when the reply is sent.
  [[nodiscard]] virtual protocol::ProjectVersion control_version() const = 0;
  // Whether a save has reached its commit: document changes wait then.
  [[nodiscard]] virtual bool save_commit_open() const = 0;
  // Whether a gizmo drag is open, by the local pointer or under control.
  [[nodiscard]] virtual bool gizmo_dragging() const = 0;
  // Runs one request against the editor.
  virtual Ran run_control(const protocol::Request& request) = 0;
  // Refreshes what hangs on the document after a request changed it.
  virtual void refresh_after_control() = 0;
  // Queues the highlight over what a served request aimed at.
  virtual void highlight_control_targets(FlashTarget targets) = 0;
  // The pointer the canvas draws for the connected client: labelled with
  // its name, resting on the nodes its last step concerned.
  [[nodiscard]] virtual ActivityCursor& client_pointer() = 0;

 protected:
  ~ControlHost() = default;
};

// What the last diagnostics report depended on.
struct DiagnosticsKey {
  protocol::ProjectVersion version;
  std::vector<std::pair<domain::SceneId, std::uint64_t>> scenes;
  std::optional<domain::SceneId> open_scene;
  std::uint64_t styles = 0;
  std::optional<std::string> theme;
  std::array<float, 2> canvas{};
  // The image store's generation; none without image assets.
  std::optional<std::uint64_t> images;
  bool operator==(const DiagnosticsKey&) const = default;
};

// A built report with what it was built from.
struct DiagnosticsCache {
  DiagnosticsKey key;
  protocol::Reply reply;
  // The image assets looked at and whether each had failed.
  std::vector<std::pair<domain::AssetId, bool>> assets;
};

class ControlConnection : public RequestAnswers {
 public:
  explicit ControlConnection(ControlHost& host) : host_(host) {}
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  // ------------------------------------------------------------ transport
  // Opens the surface the configuration asks for (nothing without a port
  // and a token), replacing any open one; the configuration's or the
  // bind's error otherwise, leaving the open one as it was.
  [[nodiscard]] std::expected<void, ControlError> open(const WindowConfig& config, const EventProxy& proxy);
  // The listener stops accepting; it is not waited for.
  void close() { slot_.reset(); }
  [[nodiscard]] const std::optional<ControlSlot>& slot() const { return slot_; }

  // -------------------------------------------------------------- answers
  // Answers a request claimed earlier with the host's version now and
  // marks the claim done; a requester that left costs a debug line.
  void answer(PendingRequest request, protocol::Reply reply) const override;
  // Answers a request nobody has claimed yet: claims it first; one its
  // requester withdrew is dropped unanswered.
  void send_reply(PendingRequest request, protocol::Reply reply) const override;
  // The synchronous road once the request is claimed: the envelope, the
  // gizmo-drag and save-commit rules, the run, the refresh after a change
  // and the highlight over `targets` once it is served. A refusal carries
  // the version at entry; a reply the version after the run.
  [[nodiscard]] protocol::ControlOutcome::Versioned run_claimed(
      const protocol::Request& request, const std::optional<protocol::ProjectVersion>& envelope,
      std::optional<FlashTarget> targets);

  // --------------------------------------------------------------- client
  // None when no client named itself.
  [[nodiscard]] const std::optional<std::string>& client_name() const { return client_name_; }
  // Set while a request of a named client runs.
  [[nodiscard]] bool under_control() const { return under_control_; }
  // Stores the name (empty clears it) and starts the client's pointer
  // afresh: labelled with the name (none for an empty one), no move queued
  // or running, at rest at `centre` on nothing.
  void name_client(std::string name, base::Vec2 centre);
  // A history step landed: under control the client's pointer moves onto
  // the nodes it named (taking the creation mark, which is cleared), else
  // it rests on nothing.
  void follow_step(StepHints& hints);
  // The pointer rests on nothing until the client's next step.
  void hide_client_pointer();

  // Runs `run` once as a command handed to the editor's general command
  // road; false, without running it, while a hand-over is already under
  // way (the command came back).
  [[nodiscard]] bool hand_over(const std::function<void()>& run);
  // Routes a key by name: `route` runs with the key handling's answer
  // caught, "ok" unless the handling gives one to `answer_key`.
  [[nodiscard]] protocol::Reply catch_key_reply(const std::function<void()>& route);
  // The key handling's answer; kept only while `catch_key_reply` routes.
  void answer_key(protocol::Reply reply);

  // --------------------------------------------------------------- cursor
  [[nodiscard]] std::uint8_t cursor_code() const { return cursor_code_; }
  // How many times the code changed.
  [[nodiscard]] std::uint64_t cursor_changes() const { return cursor_changes_; }
  // Keeps `code`; false when it is the one kept already.
  [[nodiscard]] bool keep_cursor(std::uint8_t code);

  // ---------------------------------------------------------- diagnostics
  // The kept report when it was built under `key` and, with image assets,
  // each asset it looked at still fails (`failed`) as it did then; none
  // otherwise.
  [[nodiscard]] const protocol::Reply* kept_diagnostics(
      const DiagnosticsKey& key, const std::function<bool(const domain::AssetId&)>& failed) const;
  // Keeps a report built afresh in place of the last one.
  void keep_diagnostics(DiagnosticsCache report);
  // How many reports were built rather than reused.
  [[nodiscard]] std::uint64_t diagnostics_builds() const { return diagnostics_builds_; }

 private:
  ControlHost& host_;
  std::optional<ControlSlot> slot_;
  std::optional<std::string> client_name_;
  bool under_control_ = false;
  // The client pointer was placed or cleared during the current run.
  bool client_pointer_placed_ = false;
  // The version a gizmo drag opened by a control press runs under; none for
  // a drag of the local pointer.
  std::optional<protocol::ProjectVersion> control_drag_version_;
  bool dispatching_command_ = false;
  protocol::Reply* key_reply_ = nullptr;
  std::uint8_t cursor_code_ = 0;
  std::uint64_t cursor_changes_ = 0;
  std::optional<DiagnosticsCache> diagnostics_cache_;
  std::uint64_t diagnostics_builds_ = 0;
};

}  // namespace florn::renderer::window
