/*
 * Carries a control request from its claim to its answer. `run_claimed` checks a request against
 * the version its sender saw, an open save commit and an open gizmo drag, lets the host run it,
 * then refreshes, hides the client's pointer or highlights as the outcome asks. The rules rest on
 * members that outlive one request, above all the version a drag is bound to, and on marks that
 * hold for a single run. `answer` expects a request claimed before, while `send_reply` claims it
 * first. The remaining methods are called back during a run or a key's routing and rely on those
 * marks.
 */
#include "editor/control/control_connection.hpp"

#include <algorithm>
#include <variant>

#include <spdlog/spdlog.h>

#include "editor/control/internal/request_kinds.hpp"

namespace florn::renderer::window {
namespace {

using protocol::Request;

using internal::holds;

// Null for a request that is not a command; the helpers below pass that on, so they can be asked
// about any request.
const protocol::Command* command_of(const Request& request) {
  return std::get_if<protocol::Command>(&request.value);
}

// The agent activity property: a short road with no checks but the
// envelope's kind.
bool is_agent_activity(const Request& request) {
  const auto* command = command_of(request);
  if (command == nullptr) return false;
  const auto* property = std::get_if<protocol::Command::SetProperty>(&command->value);
  return property != nullptr && std::holds_alternative<protocol::Property::AgentActivity>(property->property.value);
}

// The press that releases the pointer (or presses it) under control.
const protocol::Command::Press* press_of(const Request& request) {
  // Returns a press in either direction; callers must look at `pressed` to tell the press from the
  // release.
  const auto* command = command_of(request);
  return command == nullptr ? nullptr : std::get_if<protocol::Command::Press>(&command->value);
}

bool is_cursor(const Request& request) {
  const auto* command = command_of(request);
  return command != nullptr && std::holds_alternative<protocol::Command::Cursor>(command->value);
}

}  // namespace

// Judges by kind alone, whatever the run really does. A new kind that edits the document must be
// listed here, or it would run during a save commit and get neither the refresh nor the pointer's
// hiding afterwards.
bool changes_document(const Request& request) {
  return holds<Request::CommentReply>(request) || holds<Request::CommentResolve>(request) ||
         holds<protocol::Command>(request) || holds<protocol::Edit>(request) || holds<protocol::Project>(request) ||
         holds<Request::PngImport>(request) || holds<Request::SvgImport>(request) ||
         holds<protocol::ZqvImport>(request);
}

std::optional<std::string_view> envelope_refusal(const Request& request,
                                                 const std::optional<protocol::ProjectVersion>& envelope,
                                                 const protocol::ProjectVersion& window) {
  // Presence is compared first: a mutation needs a version and a read must have none. Past this
  // line a missing envelope belongs to a read and has nothing left to compare.
  if (envelope.has_value() != request.is_mutation()) return kInvalidEnvelope;
  if (envelope && *envelope != window) return kStaleProjectVersion;
  return std::nullopt;
}

// ------------------------------------------------------------- transport

std::expected<void, ControlError> ControlConnection::open(const WindowConfig& config, const EventProxy& proxy) {
  auto opened = open_control_surface(config, proxy);
  if (!opened) return std::unexpected(opened.error());
  // An open that succeeds without yielding a surface leaves the present slot in place, as an error
  // does.
  if (*opened) {
    slot_.reset();
    slot_.emplace(std::move(**opened));
  }
  return {};
}

// --------------------------------------------------------------- answers

void ControlConnection::answer(PendingRequest request, protocol::Reply reply) const {
  auto sent = request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{std::move(reply), host_.control_version()}});
  if (!sent) spdlog::debug("a control client left before its reply");
  // Done is reached from Claimed alone, so a claim abandoned in the meantime keeps its state. The
  // claim is finished even when the send failed.
  if (request.claim) request.claim->move(protocol::ClaimState::Claimed, protocol::ClaimState::Done);
}

void ControlConnection::send_reply(PendingRequest request, protocol::Reply reply) const {
  // A requester that withdrew has answered its client already.
  if (!request.claim->move(protocol::ClaimState::Posted, protocol::ClaimState::Claimed)) return;
  // The claim had to reach Claimed first, because `answer` moves it on to Done from there.
  answer(std::move(request), std::move(reply));
}

protocol::ControlOutcome::Versioned ControlConnection::run_claimed(const Request& request,
                                                             const std::optional<protocol::ProjectVersion>& envelope,
                                                             std::optional<FlashTarget> targets) {
  // Taken before anything runs: refusals report this version, and a drag opened by this request is
  // bound to it.
  const protocol::ProjectVersion entry = host_.control_version();
  const auto refuse = [&entry](std::string_view text) {
    return protocol::ControlOutcome::Versioned{protocol::Reply::refused(std::string(text)), entry};
  };

  // Handled ahead of the marks and checks below, so it runs during a drag or a save commit and
  // leaves `under_control_` alone.
  if (is_agent_activity(request)) {
    if (envelope) return refuse(kInvalidEnvelope);
    return protocol::ControlOutcome::Versioned{host_.run_control(request).reply, entry};
  }

  under_control_ = client_name_.has_value();
  client_pointer_placed_ = false;
  // Clears the mark on each way out, including the early refusals below.
  struct ClearMark {
    bool& mark;
    ~ClearMark() { mark = false; }
  } clear_mark{under_control_};

  // These kinds skip the save-commit, drag and version checks, but only without an envelope; with
  // one they go through the checks like other requests.
  const bool observed_agent = !envelope && (request.is_agent_request() ||
                                            holds<Request::OnboardingEndpoint>(request) ||
                                            holds<Request::IdentityLocal>(request));
  // Read before the run, so that a drag this request opens can be told from one that was open
  // already.
  const bool had_drag = host_.gizmo_dragging();
  if (!observed_agent) {
    // Comes before the version check, so an edit that is also stale is told about the save commit.
    if (host_.save_commit_open() && changes_document(request)) return refuse(kSaveCommitInProgress);
    if (!had_drag) {
      if (auto refusal = envelope_refusal(request, envelope, entry)) return refuse(*refusal);
    } else {
      const auto* press = press_of(request);
      // Only the press that opened the drag sets the bound version, so a drag of the local pointer
      // refuses even cursor moves and releases.
      const bool may_run = control_drag_version_.has_value() && (is_cursor(request) || (press && !press->pressed));
      if (!may_run) return refuse(kGizmoDragInProgress);
      if (!envelope) return refuse(kInvalidEnvelope);
      // Both must match. With the drag bound at revision 7 and the window now at 8, an envelope of
      // 7 fails the first test and one of 8 the second.
      if (*envelope != entry || *control_drag_version_ != entry) return refuse(kStaleProjectVersion);
    }
  }

  ControlHost::Ran ran = host_.run_control(request);
  // A press under control that opened a gizmo drag binds the drag to the
  // version it ran under; the drag's end forgets it.
  const bool dragging = host_.gizmo_dragging();
  if (const auto* press = press_of(request); press && press->pressed && !had_drag && dragging) {
    control_drag_version_ = entry;
  }
  if (!dragging) control_drag_version_.reset();
  // A drag whose previews move the revision (the scale tool's gesture)
  // goes on under the version its last step ended on.
  if (dragging && had_drag && control_drag_version_) control_drag_version_ = host_.control_version();

  const bool refused = std::holds_alternative<protocol::Reply::Refused>(ran.reply.value);
  if (changes_document(request) && !refused) {
    // A step that landed during the run may have put the pointer on its nodes; hiding it here
    // would undo that.
    if (!client_pointer_placed_) hide_client_pointer();
    // A change refreshes the window as it lands; the run refreshes it only
    // when nothing did since the document last changed.
    if (!ran.refreshed) host_.refresh_after_control();
  }
  if (!refused && targets) host_.highlight_control_targets(std::move(*targets));
  return protocol::ControlOutcome::Versioned{std::move(ran.reply), host_.control_version()};
}

// ---------------------------------------------------------------- client

void ControlConnection::name_client(std::string name, base::Vec2 centre) {
  if (name.empty()) {
    client_name_.reset();
  } else {
    client_name_ = std::move(name);
  }
  ActivityCursor& pointer = host_.client_pointer();
  canvas_chrome::reset_presence(pointer.presence, client_name_.value_or(std::string()));
  pointer.presence.place = centre;
  pointer.presence.motion.final = centre;
  pointer.hide();
  client_pointer_placed_ = true;
}

// Hiding first drops the targets of the step before. Outside a client's run the method stops
// there, and the step's creation mark stays untaken.
void ControlConnection::follow_step(StepHints& step) {
  ActivityCursor& pointer = host_.client_pointer();
  pointer.hide();
  client_pointer_placed_ = true;
  if (!under_control_) return;
  const CommandHints& hints = step.command_hints();
  for (const HintedNode& node : hints.nodes) pointer.targets.push_back(ActivityTarget{node.scene, node.node});
  pointer.before = hints.hit;
  pointer.created = step.take_created();
}

void ControlConnection::hide_client_pointer() {
  host_.client_pointer().hide();
  client_pointer_placed_ = true;
}

// The flag makes a nested call return false, which ends the loop when the general road hands the
// command back here.
bool ControlConnection::hand_over(const std::function<void()>& run) {
  if (dispatching_command_) return false;
  dispatching_command_ = true;
  struct Clear {
    bool& mark;
    ~Clear() { mark = false; }
  } clear{dispatching_command_};
  run();
  return true;
}

protocol::Reply ControlConnection::catch_key_reply(const std::function<void()>& route) {
  // A key a panel or field takes answers "ok"; one that reaches the key
  // handling answers what it said.
  protocol::Reply answer{protocol::Reply::Ok{}};
  // The outer target is kept and put back after the route, so nested calls each catch their own
  // answer and `key_reply_` does not go on pointing at this local.
  protocol::Reply* outer = std::exchange(key_reply_, &answer);
  route();
  key_reply_ = outer;
  return answer;
}

void ControlConnection::answer_key(protocol::Reply reply) {
  // Of several answers during one route the last one stays; outside a route the answer is dropped.
  if (key_reply_ != nullptr) *key_reply_ = std::move(reply);
}

// ---------------------------------------------------------------- cursor

bool ControlConnection::keep_cursor(std::uint8_t code) {
  if (code == cursor_code_) return false;
  cursor_code_ = code;
  ++cursor_changes_;
  return true;
}

// ----------------------------------------------------------- diagnostics

const protocol::Reply* ControlConnection::kept_diagnostics(
    const DiagnosticsKey& key, const std::function<bool(const domain::AssetId&)>& failed) const {
  // The cheap comparison of keys comes first; `failed` is asked about assets only when the keys
  // agree. With images but no assets looked at, equal keys are enough.
  if (!diagnostics_cache_ || !(diagnostics_cache_->key == key)) return nullptr;
  const bool fresh = !key.images ? diagnostics_cache_->assets.empty()
                                 : std::ranges::all_of(diagnostics_cache_->assets, [&](const auto& seen) {
                                     return failed(seen.first) == seen.second;
                                   });
  // The pointer leads into the cache, so it holds until `keep_diagnostics` puts another report
  // there.
  return fresh ? &diagnostics_cache_->reply : nullptr;
}

void ControlConnection::keep_diagnostics(DiagnosticsCache report) {
  ++diagnostics_builds_;
  diagnostics_cache_ = std::move(report);
}

}  // namespace florn::renderer::window
