#pragma once
// `RequestRoad`: one control request run on the editor's own road, with
// the checks a client's request meets, and its reply. The control road
// implements it; the command road, the inspector, the canvas tools, the
// context menu, the pickers and the image imports are handed it.

#include "protocol/codec/reply.hpp"
#include "protocol/codec/request.hpp"

namespace florn::renderer::window {

class RequestRoad {
 public:
  [[nodiscard]] virtual protocol::Reply control(const protocol::Request& request) = 0;

 protected:
  ~RequestRoad() = default;
};

}  // namespace florn::renderer::window
