#pragma once
// Identity fields: every identity is written as the hyphenated lower-case
// UUID; readers take any of the four UUID text forms in either case, except
// scene identities, which must be hyphenated (36 characters).

#include <optional>
#include <string_view>

#include "base/uuid/uuid.hpp"
#include "domain/scene/ids.hpp"

namespace florn::protocol {

std::optional<base::Uuid> parse_uuid(std::string_view text);
std::optional<domain::NodeId> parse_node_id(std::string_view text);
std::optional<domain::SceneId> parse_scene_id(std::string_view text);
std::optional<domain::StyleId> parse_style_id(std::string_view text);

}  // namespace florn::protocol
