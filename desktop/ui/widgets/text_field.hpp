#pragma once
// Text fields: `TextField::build` makes a field's box, value, selection and
// caret nodes; `hit_index` and `prefix_width` convert between a pointer x
// and a caret byte index through the host's text measure. `VirtualList`
// builds only the rows of a long list that are in view.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/scene/text.hpp"
#include "ui/widgets/builder.hpp"

namespace florn::ui {

struct TextField {
  // Box (no auto layout), "{role}/value" at (8, 6), hidden "/selection" and
  // "/caret"; the box's entry holds `value` as tooltip.
  static NodeId build(Builder& builder, const NodeId& parent, std::string_view role, const std::string& value,
                      float width);
  // The caret index for a pointer at `x` in the value's coordinates. Masked
  // text is measured as bullets, at most 64.
  [[nodiscard]] static std::size_t hit_index(std::string_view text, const domain::TextSpan& style,
                                             domain::layout::Measure& measure, bool masked, float x);
  // Width of the text before `index` (clamped to a boundary), in `style`.
  [[nodiscard]] static float prefix_width(std::string_view text, const domain::TextSpan& style,
                                          domain::layout::Measure& measure, std::size_t index);
  // One-line width of `text` set in `style`.
  [[nodiscard]] static float measure_width(std::string text, const domain::TextSpan& style,
                                           domain::layout::Measure& measure);
};

struct VirtualList {
  std::string role;
  std::size_t row_count = 0;
  float row_height = 1.0F;
  float viewport_height = 0.0F;
  float offset = 0.0F;

  // The viewport and the rows in view plus one above and two below;
  // (index, row id) in ascending order.
  static std::vector<std::pair<std::size_t, NodeId>> rows(Builder& builder, const NodeId& parent,
                                                          const VirtualList& list);
};

}  // namespace florn::ui
