/*
 * Hands each identity text to its own type's parser and turns a failure into an empty optional,
 * dropping any detail. That common form lets field readers chain these after `FieldIter::next`
 * with `and_then`.
 */
#include "protocol/wire/ids.hpp"

namespace florn::protocol {

std::optional<base::Uuid> parse_uuid(std::string_view text) {
  auto uuid = base::Uuid::parse(text);
  if (!uuid) return std::nullopt;
  return *uuid;
}

std::optional<domain::NodeId> parse_node_id(std::string_view text) {
  auto id = domain::NodeId::from_str(text);
  if (!id) return std::nullopt;
  return *id;
}

std::optional<domain::SceneId> parse_scene_id(std::string_view text) {
  auto id = domain::SceneId::from_str(text);
  if (!id) return std::nullopt;
  return *id;
}

std::optional<domain::StyleId> parse_style_id(std::string_view text) {
  auto id = domain::StyleId::from_str(text);
  if (!id) return std::nullopt;
  return *id;
}

}  // namespace florn::protocol
