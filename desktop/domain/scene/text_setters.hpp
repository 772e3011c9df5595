#pragma once
// The setters of a text node's content and paragraph settings. They follow
// the shared node edit of node_setters.hpp; every other kind is refused
// with `NoOwnText`.

#include <string>
#include <vector>

#include "base/error/error.hpp"
#include "domain/scene/ids.hpp"
#include "domain/scene/scene.hpp"
#include "domain/scene/scene_error.hpp"
#include "domain/scene/text.hpp"

namespace florn::domain {

// The most spans one text node holds.
inline constexpr std::size_t max_text_spans = 256;

// Replaces every span by one holding `text` in the first span's style, with
// no colour style; any text, the empty one included. Answers the previous
// whole text. A text node without a span (only a broken document has one)
// has no style to keep and is refused with `NotANumber` ("a span count").
[[nodiscard]] base::Result<std::string, SceneError> set_text(Scene& scene, const NodeId& id, std::string text);

// 1 to 256 spans ("a span count"), each passing `TextSpan::is_valid` with a
// font size above zero ("a span"). Answers the previous spans.
[[nodiscard]] base::Result<std::vector<TextSpan>, SceneError> set_text_spans(Scene& scene, const NodeId& id,
                                                                             std::vector<TextSpan> spans);

// A block passing `TextBlock::is_valid`, else `NotANumber` ("a paragraph
// property"). Answers the previous paragraph settings.
[[nodiscard]] base::Result<TextBlock, SceneError> set_text_style(Scene& scene, const NodeId& id, TextBlock block);

}  // namespace florn::domain
