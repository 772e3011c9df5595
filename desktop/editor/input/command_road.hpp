#pragma once
// `CommandRoad`: the one call the other areas are handed to run a command
// as the keys and menus run it (a tool chosen, a gesture aborted or
// committed). `CommandRunner` (input/command_runner.hpp) carries it out.

#include "protocol/codec/command.hpp"

namespace florn::renderer::window {

class CommandRoad {
 public:
  // A refusal is logged and the command dropped.
  virtual void execute_command(protocol::Command command) = 0;

 protected:
  ~CommandRoad() = default;
};

}  // namespace florn::renderer::window
