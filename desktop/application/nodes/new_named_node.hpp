#pragma once
// `new_named_node`: a node as an editor or importer first makes it — a
// fresh version-7 id, a name and a kind payload, every other field at the
// value of a newly made node (identity transform, visible, opacity 1).

#include <string>

#include "domain/scene/node.hpp"

namespace florn::application {

[[nodiscard]] domain::Node new_named_node(std::string name, domain::NodeData data);

}  // namespace florn::application
