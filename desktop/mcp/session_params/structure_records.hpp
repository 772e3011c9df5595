#pragma once
// The parameter records of the tools that create nodes and change the
// document's structure.

#include <cstdint>
#include <optional>
#include <string>

#include "mcp/session_params/layout_arguments.hpp"
#include "mcp/session_params/target_arguments.hpp"

namespace florn::mcp::session_params {

// create_frame: a frame under `parent` (the top level when absent).
struct CreateFrame {
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<std::string> name;
  static const RecordSpec<CreateFrame>& spec();
  bool operator==(const CreateFrame&) const = default;
};

// create_text.
struct CreateText {
  std::optional<ApplyEditsEditsItemV0Parent> parent;
  double x = 0;
  double y = 0;
  double size = 0;
  std::string content;
  static const RecordSpec<CreateText>& spec();
  bool operator==(const CreateText&) const = default;
};

// create_scene: appended when `index` is absent.
struct CreateScene {
  std::string name;
  std::optional<std::int64_t> index;
  static const RecordSpec<CreateScene>& spec();
  bool operator==(const CreateScene&) const = default;
};

// delete_node.
struct DeleteNode {
  Handle node;
  static const RecordSpec<DeleteNode>& spec();
  bool operator==(const DeleteNode&) const = default;
};

// rename_node.
struct RenameNode {
  Handle node;
  std::string name;
  static const RecordSpec<RenameNode>& spec();
  bool operator==(const RenameNode&) const = default;
};

// rename_scene.
struct RenameScene {
  Handle scene;
  std::string name;
  static const RecordSpec<RenameScene>& spec();
  bool operator==(const RenameScene&) const = default;
};

// restack_node: a move through the siblings' drawing order.
struct RestackNode {
  Handle node;
  RestackNodeOrder order = RestackNodeOrder::Forward;
  static const RecordSpec<RestackNode>& spec();
  bool operator==(const RestackNode&) const = default;
};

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
