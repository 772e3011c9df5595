#pragma once
// `PaintRow`: one row of a paint stack in the inspector — a colour chip with
// swatch and caption, an eye button that turns the paint on or off and a
// remove button — and the intents of its four controls.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/paint/paint.hpp"
#include "ui/intent.hpp"
#include "ui/widgets/builder.hpp"
#include "ui/widgets/icon_cache.hpp"

namespace florn::ui {

struct PaintRow {
  // The paint list and its owner; the first word picks the list.
  std::array<std::uint64_t, 2> target{};
  std::optional<std::string> style;
  domain::Paint paint;
  std::uint64_t index = 0;

  // Chip, swatch, eye and remove, in this order, each with its intent.
  std::vector<std::pair<NodeId, Intent>> build(Builder& builder, const NodeId& parent, std::string_view role,
                                               float width, IconCache& cache, const Resources& resources) const;
  // The style's name, the paint kind's word, or a solid colour as "RRGGBB".
  [[nodiscard]] std::string caption() const;
};

}  // namespace florn::ui
