// The agent's control requests, drained by the pump: a request of another
// project's turn is refused at once; the edits of one agent turn on the
// current document merge into a single undo step (each merged edit undoes
// the group's last step, re-applies its commands and adds its own inside
// one gesture); every other request takes the standard control road.

#include <utility>

#include <spdlog/spdlog.h>

#include "editor/agent/agent_pump.hpp"
#include "editor/events/control_requests.hpp"
#include "editor/documents/document_session.hpp"
#include "editor/screens/playback.hpp"
#include "editor/workers/pending_jobs.hpp"
#include "editor/documents/document_edits.hpp"

namespace florn::renderer::window {

namespace {

using protocol::ClaimState;

constexpr std::string_view kStaleProject = "stale project version";
constexpr std::string_view kEditorBusy = "an editor gesture is in progress";

ControlEvent as_control_event(protocol::InProcessRequest request) {
  return ControlEvent{protocol::RequestEnvelope{std::move(request.request), request.version}, std::move(request.reply),
                      std::move(request.claim)};
}

// Claims, answers the refusal with `version` and marks the request done;
// a request someone else claimed is dropped.
void refuse(const protocol::InProcessRequest& request, std::string_view text, const protocol::ProjectVersion& version) {
  if (!request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
  (void)request.reply.send(
      protocol::ControlOutcome{protocol::ControlOutcome::Versioned{protocol::Reply::refused(std::string(text)), version}});
  request.claim->move(ClaimState::Claimed, ClaimState::Done);
}

}  // namespace

bool AgentPump::drain_agent_requests(AgentPanel& panel) {
  if (!panel.requests) return false;
  bool taken = false;
  while (true) {
    auto request = panel.requests->try_recv();
    if (!request) break;
    taken = true;
    handle_agent_request(panel, std::move(*request));
  }
  return taken;
}

void AgentPump::handle_agent_request(AgentPanel& panel, protocol::InProcessRequest request) {
  if (request.claim->state() != ClaimState::Posted) return;
  if (request.binding && !same_project(*request.binding))
    return refuse(request, kStaleProject, context_.session.project_version());
  if (!request.group) return intake_.handle_control_event(as_control_event(std::move(request)));
  // Only edits merge; every other request, and an edit of another version,
  // takes the standard road and its checks.
  const bool edit = std::holds_alternative<protocol::Edit>(request.request.value);
  if (!edit || !request.version || *request.version != context_.session.project_version()) {
    return intake_.handle_control_event(as_control_event(std::move(request)));
  }
  const bool busy = context_.session.gesture().has_value() || work_.pending_persistence().has_value() ||
                    work_.pending_capture().has_value() || work_.pending_export().has_value() ||
                    work_.pending_recovery().has_value() || work_.pending_image_import().has_value() ||
                    playback_.running || window_.gizmo_drag;
  if (busy) return refuse(request, kEditorBusy, context_.session.project_version());
  merge_agent_edit(panel, std::move(request));
}

void AgentPump::merge_agent_edit(AgentPanel& panel, protocol::InProcessRequest request) {
  // a.
  if (auto opened = document_.begin_gesture(); !opened)
    return refuse(request, opened.error().message(), context_.session.project_version());
  // b. The first claim stays with the pump; c. the standard road claims a
  // fresh one.
  std::shared_ptr<protocol::ControlClaim> first = request.claim;
  if (!first->move(ClaimState::Posted, ClaimState::Claimed)) {
    (void)document_.abort_gesture();
    return;
  }
  request.claim = protocol::ControlClaim::posted();
  auto refuse_merge = [&](const MutationError& error) {
    (void)document_.abort_gesture();
    if (!request.claim->move(ClaimState::Posted, ClaimState::Claimed)) return;
    (void)request.reply.send(protocol::ControlOutcome{protocol::ControlOutcome::Versioned{
        protocol::Reply::refused(error.message()), context_.session.project_version()}});
    request.claim->move(ClaimState::Claimed, ClaimState::Done);
    first->move(ClaimState::Claimed, ClaimState::Done);
  };
  // d. The group's last step is taken back and its commands recorded again
  // in the open gesture, so the history keeps one entry for the turn.
  std::optional<AgentUndoGroup> group = std::exchange(panel.undo_group, std::nullopt);
  if (group && group->group == *request.group && group->revision == context_.session.revision() && group->session == context_.session.project_id() &&
      group->document == context_.session.document().id()) {
    auto undone = context_.session.take_last_step_into_gesture();
    if (!undone) return refuse_merge(undone.error());
    if (*undone) document_.document_changed(**undone);
    for (domain::command::Command& command : group->commands) {
      if (auto applied = document_.apply_command(std::move(command)); !applied) return refuse_merge(applied.error());
    }
  }
  // e. and f.
  request.version = context_.session.project_version();
  auto [sender, receiver] = base::channel<protocol::ControlOutcome>();
  base::Sender<protocol::ControlOutcome> own_reply = std::exchange(request.reply, std::move(sender));
  const std::string group_name = *request.group;
  intake_.handle_control_event(as_control_event(std::move(request)));
  // g. to i.
  std::vector<domain::command::Command> commands;
  if (context_.session.gesture()) {
    for (const domain::command::Command& command : context_.session.gesture()->commands) commands.push_back(command.clone());
  }
  auto committed = document_.commit_gesture();
  panel.undo_group = AgentUndoGroup{group_name, std::move(commands), context_.session.project_id(), context_.session.document().id(), context_.session.revision()};
  // j.
  auto answer = receiver.try_recv();
  if (answer) {
    protocol::Reply reply = std::visit([](auto& outcome) { return std::move(outcome.reply); }, answer->value);
    if (!committed) reply = protocol::Reply::refused(committed.error().message());
    (void)own_reply.send(protocol::ControlOutcome{
        protocol::ControlOutcome::Versioned{std::move(reply), context_.session.project_version()}});
  }
  first->move(ClaimState::Claimed, ClaimState::Done);
}

}  // namespace florn::renderer::window
