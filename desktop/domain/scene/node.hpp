#pragma once
// `Node`: one element of a scene — the properties every node has (identity,
// place in the tree, transform, visibility, appearance, layout, styles,
// prototype interactions) and its kind payload (`NodeData`). A record owns
// all it holds; scenes share records only as whole records.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/paint/blend_mode.hpp"
#include "domain/paint/effect.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/interaction.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/node_data.hpp"
#include "domain/scene/style.hpp"
#include "domain/geometry/transform.hpp"

namespace florn::domain {

// A default-constructed record holds the neutral values: the nil id, no
// name, no parent or children, the identity transform, visible, unlocked,
// not a mask, a group payload, opacity 1 and every other field empty or at
// its first value.
struct Node {
  NodeId id;
  std::string name;
  std::optional<NodeId> parent;  // absent only for the root
  std::vector<NodeId> children;  // in stacking order, bottom first
  Transform3 transform;
  bool visible = true;
  bool locked = false;
  // A geometry mask for its later siblings up to the next mask; not drawn.
  bool mask = false;
  NodeData data;
  std::map<std::string, std::string> source;
  std::vector<Interaction> interactions;
  ScrollPosition scroll_position;
  float opacity = 1.0F;
  BlendMode blend_mode = BlendMode::Normal;
  std::vector<Effect> effects;
  Sizing sizing;
  LayoutPosition layout_position = LayoutPosition::Auto;
  Constraints constraints;
  StyleRefs styles;
  std::vector<ExportSetting> exports;
  std::vector<std::string> import_warnings;

  // Every field equal; floats compare as numbers, so a NaN never matches
  // and 0 matches -0.
  friend bool operator==(const Node&, const Node&) = default;
};

}  // namespace florn::domain
