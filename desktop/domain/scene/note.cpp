/*
 * Wraps a note's text in one styled span on a card of set width, whatever the note's kind.
 */
#include "domain/scene/note.hpp"

#include <utility>

namespace florn::domain {

Text Note::body() const {
  TextSpan span;
  // Copied, since `body` is const and the note keeps its text.
  span.text = text;
  span.style = TextStyle{
      .family = "Inter",
      .size = 13.0F,
      .weight = FontWeight::Regular,
      .style = FontStyle::Normal,
      .color = Rgba{0.1F, 0.1F, 0.1F, 1.0F},
      .letter_spacing = 0.0F,
  };
  Text card = Text::styled(std::move(span));
  card.resize = TextResize::AutoHeight;
  card.size = base::Vec2{268.0F, 0.0F};
  return card;
}

}  // namespace florn::domain
