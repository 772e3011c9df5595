#pragma once
// Small pieces the node setters share: the number tests of their value
// checks and the refusals that name a node's kind.

#include <cmath>
#include <string>
#include <string_view>

#include "base/error/error.hpp"
#include "base/text/utf8.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/scene_error.hpp"

namespace florn::domain::internal {

// Finite and not below zero; -0 passes, NaN and infinities fail.
[[nodiscard]] inline bool finite_not_negative(float value) { return std::isfinite(value) && !(value < 0.0F); }

// Finite and within lo..=hi.
[[nodiscard]] inline bool finite_within(float value, float lo, float hi) {
  return std::isfinite(value) && value >= lo && value <= hi;
}

// Nothing for UTF-8 text; otherwise `field` is refused, since text that is
// not UTF-8 could be stored but never read back from a saved document.
[[nodiscard]] inline base::Result<void, SceneError> utf8_check(std::string_view text, std::string_view field) {
  if (base::is_valid_utf8(text)) return {};
  return std::unexpected(SceneError::InvalidField{std::string(field), "text is not valid UTF-8"});
}

// Nothing when `holds`, else `NotANumber` naming the value.
[[nodiscard]] inline base::Result<void, SceneError> number_check(bool holds, std::string_view value) {
  if (holds) return {};
  return std::unexpected(SceneError::NotANumber{std::string(value)});
}

[[nodiscard]] inline std::string kind_name(const Node& node) { return std::string(node.data.kind_name()); }

[[nodiscard]] inline SceneError property_not_stored(const Node& node, std::string_view property) {
  return SceneError::PropertyNotStored{kind_name(node), std::string(property), node.id};
}

[[nodiscard]] inline SceneError no_own_text(const Node& node) {
  return SceneError::NoOwnText{kind_name(node), node.id};
}

[[nodiscard]] inline SceneError no_own_size(const Node& node) {
  return SceneError::NoOwnSize{kind_name(node), node.id};
}

}  // namespace florn::domain::internal
