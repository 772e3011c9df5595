#pragma once
// `ControlRequests`: one control request run on the editor's own road, with
// the checks a client's request meets, and its reply; `RequestIntake`: one
// request posted as a client's is, claimed, checked and run or handed to a
// worker. `RequestDispatcher` implements both; `CommandExecutor`, the
// inspector, the canvas tools, the context menu, the pickers and the image
// imports are handed the first, the agent pump and the project menu the
// second. `RequestAnswers`: the reply to a posted request, which
// `ControlConnection` sends and the persistence roads are handed.

#include "editor/events/event_proxy.hpp"
#include "editor/events/pending.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window {

class ControlRequests {
 public:
  [[nodiscard]] virtual protocol::Reply control(const protocol::Request& request) = 0;

 protected:
  ~ControlRequests() = default;
};

class RequestIntake {
 public:
  virtual void handle_control_event(ControlEvent event) = 0;

 protected:
  ~RequestIntake() = default;
};

class RequestAnswers {
 public:
  // Answers a request claimed earlier with the editor's version now and
  // marks the claim done.
  virtual void answer(PendingRequest request, protocol::Reply reply) const = 0;
  // Answers a request nobody has claimed yet: claims it first; one its
  // requester withdrew is dropped unanswered.
  virtual void send_reply(PendingRequest request, protocol::Reply reply) const = 0;

 protected:
  ~RequestAnswers() = default;
};

}  // namespace florn::renderer::window
