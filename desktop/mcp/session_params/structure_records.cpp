/*
 * Builds the record specs that tie the JSON members of the structure tools to struct members, with
 * the limits and descriptions stated for them. Frames, texts and scene instances pass positions
 * and box sizes through two shared helpers, so one constant bounds them; the other records carry
 * handles, names, a scene index or an order word. Specs are statics built on the first spec() call
 * and handed out by reference.
 */
#include "mcp/session_params/structure_records.hpp"

namespace florn::mcp::session_params {

namespace {

// The limit holds for each number alone: x 1000000 with width 1000000 is within it, which puts the
// right edge at 2000000.
constexpr double kStructureCoordinate = 1000000;

// Positions may be negative, down to -1000000. The field is taken by value and handed back, so a
// call can wrap a member in place inside a spec's list.
template <typename T>
params::Field<T> structure_position(params::Field<T> field) {
  return std::move(field).range(-kStructureCoordinate, kStructureCoordinate);
}
// Lengths start at 0: width -5 is outside the range, while x -5 is inside its own.
template <typename T>
params::Field<T> structure_length(params::Field<T> field) {
  return std::move(field).range(0, kStructureCoordinate);
}

}  // namespace

const RecordSpec<CreateFrame>& CreateFrame::spec() {
  using R = CreateFrame;
  static const RecordSpec<R> spec{"CreateFrame", "florn::mcp::session_params::CreateFrame", {
      params::optional("parent", &R::parent),
      structure_position(params::required("x", &R::x)),
      structure_position(params::required("y", &R::y)),
      structure_length(params::required("width", &R::width)),
      structure_length(params::required("height", &R::height)),
      params::optional("name", &R::name).description("Shown in the layer tree. Defaults to 'Frame'.").max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateText>& CreateText::spec() {
  using R = CreateText;
  // The lower bound of size is exclusive: 0 is outside, 0.5 and 10000 are inside. Content must
  // have at least one character.
  static const RecordSpec<R> spec{"CreateText", "florn::mcp::session_params::CreateText", {
      params::optional("parent", &R::parent),
      structure_position(params::required("x", &R::x)),
      structure_position(params::required("y", &R::y)),
      // The largest type size every road takes (text spans, text styles and
      // the capability report's "font size").
      params::required("size", &R::size)
          .bound("exclusiveMinimum", json::Value::unsigned_integer(0))
          .maximum(json::Value::unsigned_integer(10000))
          .description("Type size in scene units."),
      params::required("content", &R::content).min_length(1).max_length(4096),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateScene>& CreateScene::spec() {
  using R = CreateScene;
  // index is a signed 64-bit member, but its range stops at kMaxSafeInteger; a double holds every
  // integer exactly only up to 2^53. The name has an upper limit only, so an empty one is within
  // bounds.
  static const RecordSpec<R> spec{"CreateScene", "florn::mcp::session_params::CreateScene", {
      params::required("name", &R::name).max_length(256),
      params::optional("index", &R::index).range(0, static_cast<double>(params::kMaxSafeInteger)),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<DeleteNode>& DeleteNode::spec() {
  static const RecordSpec<DeleteNode> spec{"DeleteNode", "florn::mcp::session_params::DeleteNode", {
      params::required("node", &DeleteNode::node),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<RenameNode>& RenameNode::spec() {
  static const RecordSpec<RenameNode> spec{"RenameNode", "florn::mcp::session_params::RenameNode", {
      params::required("node", &RenameNode::node),
      params::required("name", &RenameNode::name).max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<RenameScene>& RenameScene::spec() {
  static const RecordSpec<RenameScene> spec{"RenameScene", "florn::mcp::session_params::RenameScene", {
      params::required("scene", &RenameScene::scene),
      params::required("name", &RenameScene::name).max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<RestackNode>& RestackNode::spec() {
  // order has to be sent: Forward in the struct is merely its initial value, not a default offered
  // to callers.
  static const RecordSpec<RestackNode> spec{"RestackNode", "florn::mcp::session_params::RestackNode", {
      params::required("node", &RestackNode::node),
      params::required("order", &RestackNode::order, restack_order_names()),
  }, params::kArgumentRecord};
  return spec;
}

const RecordSpec<CreateSceneInstance>& CreateSceneInstance::spec() {
  using R = CreateSceneInstance;
  // Unlike in create_scene, index is required, so an instance cannot be appended by leaving it
  // out. parent may be omitted; the position among the siblings may not.
  static const RecordSpec<R> spec{"CreateSceneInstance", "florn::mcp::session_params::CreateSceneInstance", {
      params::required("target", &R::target),
      params::optional("parent", &R::parent),
      params::required("index", &R::index).range(0, static_cast<double>(params::kMaxSafeInteger)),
      structure_position(params::required("x", &R::x)),
      structure_position(params::required("y", &R::y)),
      structure_length(params::required("width", &R::width)),
      structure_length(params::required("height", &R::height)),
      params::optional("name", &R::name)
          .description("Shown in the layer tree. Defaults to 'Scene Instance'.")
          .max_length(256),
  }, params::kArgumentRecord};
  return spec;
}

}  // namespace florn::mcp::session_params
