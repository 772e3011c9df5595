#pragma once
// The style values in force under the document's active theme:
// `themed_style_value` (a style's own value, or the active theme's entry of
// the same name and kind) and `text_with_styles` (a text node's spans with
// its text style and text colour styles applied, as drawn and edited).

#include <optional>

#include "domain/document/document.hpp"
#include "domain/scene/node.hpp"
#include "domain/scene/style.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::renderer::window {

// Null when the document holds no style of that id. The value lives in the
// document (its style table or its active theme).
[[nodiscard]] const domain::StyleValue* themed_style_value(const domain::Document& document,
                                                           const domain::StyleId& style);

// None when the node is not a text. Neither the node nor the document is
// changed.
[[nodiscard]] std::optional<domain::Text> text_with_styles(const domain::Node& node,
                                                           const domain::Document& document);

}  // namespace florn::renderer::window
