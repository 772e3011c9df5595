#pragma once
// Key handling of the floating surfaces' single-line text fields
// (`surface::TextField::key`) and `parse_percentage`, the reader of the
// colour picker's percentage fields.

#include <optional>
#include <string_view>

#include "renderer/canvas/widgets/surface/surface.hpp"

namespace florn::renderer::widgets::input {

// The region's field takes the key; false for a region that is no text
// field or a key a field does not take.
bool field_key(surface::Region& region, surface::WidgetKey key, bool shift);

// A typed 32-bit float: an optional '+', then the whole text as a decimal
// number ("inf" and "nan" included); nothing when anything is left over.
[[nodiscard]] std::optional<float> read_f32(std::string_view text);

// " 50 % " → 0.5: white space trimmed, any trailing "%" signs dropped, a
// finite number from 0 to 100 divided by 100; nothing for anything else.
[[nodiscard]] std::optional<float> parse_percentage(std::string_view text);

}  // namespace florn::renderer::widgets::input
