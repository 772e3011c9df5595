#pragma once
// `RequestRoad`: one control request run on the editor's own road, with
// the checks a client's request meets, and its reply; `RequestIntake`: one
// request posted as a client's is, claimed, checked and run or handed to a
// worker. The control road implements both; the command road, the
// inspector, the canvas tools, the context menu, the pickers and the image
// imports are handed the first, the agent pump and the project menu the
// second.

#include "editor/events/user_event.hpp"
#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window {

class RequestRoad {
 public:
  [[nodiscard]] virtual protocol::Reply control(const protocol::Request& request) = 0;

 protected:
  ~RequestRoad() = default;
};

class RequestIntake {
 public:
  virtual void handle_control_event(ControlEvent event) = 0;

 protected:
  ~RequestIntake() = default;
};

}  // namespace florn::renderer::window
