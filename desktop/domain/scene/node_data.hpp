#pragma once
// `NodeData`: a node's kind payload, one of twelve kinds, and the questions
// every part of the system asks of it: its kind, the size it stores of its
// own and the assets it refers to. The payload records live in their own
// headers (frame.hpp, text_payload.hpp, path.hpp, mesh.hpp, ...).

#include <optional>
#include <variant>
#include <vector>

#include "base/math/vec2.hpp"
#include "domain/scene/asset_id.hpp"
#include "domain/scene/camera.hpp"
#include "domain/scene/environment.hpp"
#include "domain/scene/frame.hpp"
#include "domain/scene/group.hpp"
#include "domain/scene/image.hpp"
#include "domain/scene/light.hpp"
#include "domain/scene/mesh.hpp"
#include "domain/scene/node_kind.hpp"
#include "domain/scene/note.hpp"
#include "domain/geometry/path.hpp"
#include "domain/scene/scene_instance.hpp"
#include "domain/scene/text_payload.hpp"
#include "domain/scene/unknown_node.hpp"

namespace florn::domain {

struct NodeData {
  // In `NodeKind` order; the document reads and writes the eleven known
  // kinds by their "type" ("group", ..., "sceneInstance").
  using Kind =
      std::variant<UnknownNode, Group, Frame, Text, Note, Path, Image, Mesh, Light, Camera, Environment, SceneInstance>;

  Kind kind{Group{}};

  [[nodiscard]] NodeKind node_kind() const { return static_cast<NodeKind>(kind.index()); }
  // The word messages name the kind by ("scene instance", ...).
  [[nodiscard]] std::string_view kind_name() const { return node_kind_name(node_kind()); }

  // The payload as a `T`, or null when it is another kind.
  template <typename T>
  [[nodiscard]] const T* get_if() const {
    return std::get_if<T>(&kind);
  }
  template <typename T>
  [[nodiscard]] T* get_if() {
    return std::get_if<T>(&kind);
  }

  // The size the payload stores of its own (x the width, y the height):
  // frames, texts, images and scene instances their size; a path its shape
  // size while it has a shape, else none; an unknown payload always
  // (`UnknownNode::stored_size`); every other kind none.
  [[nodiscard]] std::optional<base::Vec2> stored_size() const;

  // The assets the payload refers to, duplicates kept: its own (an image's
  // asset; a mesh's imported data, then its texture image; an environment's
  // image), then the image paints of a frame's or path's fill in order, then
  // those of each stroke's paints, stroke by stroke.
  [[nodiscard]] std::vector<AssetId> referenced_assets() const;

  friend bool operator==(const NodeData&, const NodeData&) = default;
};

}  // namespace florn::domain
