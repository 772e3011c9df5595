#pragma once
// The parameter records of the tools that create nodes and change the
// document's structure.

#include <cstdint>
#include <optional>
#include <string>

#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::session_params {

// create_scene_instance: a live instance of the scene `target`, placed as a
// node under `parent` (the top level when absent) at `index` among its
// siblings, with its box and an optional name.
struct CreateSceneInstance {
  Handle target;
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  std::int64_t index = 0;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<std::string> name;

  static const RecordSpec<CreateSceneInstance>& spec();
  bool operator==(const CreateSceneInstance&) const = default;
};

}  // namespace florn::mcp::session_params
