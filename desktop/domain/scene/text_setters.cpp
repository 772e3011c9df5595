/*
 * Replaces a text node's runs or paragraph settings and answers what was there before. Each setter
 * tests its argument first and only then hands `edit_node` a check and a change, so a bad argument
 * is reported even for an id the scene does not hold. The changes dereference `get_if<Text>()`
 * untested and rely on the check having accepted the node.
 */
#include "domain/scene/text_setters.hpp"

#include <algorithm>
#include <utility>

#include "domain/scene/internal/setter_checks.hpp"

namespace florn::domain {

namespace {

base::Result<void, SceneError> require_text(const Node& node) {
  if (node.data.get_if<Text>() != nullptr) return {};
  return std::unexpected(internal::no_own_text(node));
}

// A span a document may hold: valid, and with a font size that draws (a
// saved document refuses a size of zero).
bool span_is_storable(const TextSpan& span) { return span.is_valid() && span.style.size > 0.0F; }

// The initialisers are positional and must follow the order in which `TextBlock` declares its
// members.
TextBlock block_of(const Text& text) {
  return TextBlock{text.line_height, text.paragraph_spacing, text.align,
                   text.vertical_align, text.resize,          text.truncate};
}

}  // namespace

base::Result<std::string, SceneError> set_text(Scene& scene, const NodeId& id, std::string text) {
  FLORN_TRY_VOID(internal::utf8_check(text, "text"));
  const auto check = [](const Node& node) -> base::Result<void, SceneError> {
    FLORN_TRY_VOID(require_text(node));
    // The change below takes `spans.front()`, which needs at least one span.
    return internal::number_check(!node.data.get_if<Text>()->spans.empty(), "a span count");
  };
  return scene.edit_node(id, check, [&](Node& node) {
    Text& payload = *node.data.get_if<Text>();
    std::string previous = payload.content();
    // The style is moved into a separate span before `clear` destroys the one that owned it.
    TextSpan span{std::move(text), std::move(payload.spans.front().style), std::nullopt};
    payload.spans.clear();
    payload.spans.push_back(std::move(span));
    return previous;
  });
}

base::Result<std::vector<TextSpan>, SceneError> set_text_spans(Scene& scene, const NodeId& id,
                                                               std::vector<TextSpan> spans) {
  FLORN_TRY_VOID(internal::number_check(!spans.empty() && spans.size() <= max_text_spans, "a span count"));
  // One failing span refuses the whole list; nothing is stored in part.
  FLORN_TRY_VOID(internal::number_check(std::ranges::all_of(spans, span_is_storable), "a span"));
  return scene.edit_node(id, require_text, [&](Node& node) {
    return std::exchange(node.data.get_if<Text>()->spans, std::move(spans));
  });
}

base::Result<TextBlock, SceneError> set_text_style(Scene& scene, const NodeId& id, TextBlock block) {
  FLORN_TRY_VOID(internal::number_check(block.is_valid(), "a paragraph property"));
  return scene.edit_node(id, require_text, [&](Node& node) {
    Text& text = *node.data.get_if<Text>();
    // Taken before the assignments, so the caller can restore these settings. The spans and the
    // box size are not part of a block and stay as they are.
    TextBlock previous = block_of(text);
    text.line_height = std::move(block.line_height);
    text.paragraph_spacing = block.paragraph_spacing;
    text.align = block.align;
    text.vertical_align = block.vertical_align;
    text.resize = block.resize;
    text.truncate = block.truncate;
    return previous;
  });
}

}  // namespace florn::domain
