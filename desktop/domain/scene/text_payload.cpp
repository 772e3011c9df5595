/*
 * Builds a text payload around a single run and joins the runs of a payload into plain text.
 */
#include "domain/scene/text_payload.hpp"

#include <utility>

namespace florn::domain {

Text Text::styled(TextSpan span) {
  Text text;
  text.spans.push_back(std::move(span));
  return text;
}

std::string Text::content() const {
  std::string joined;
  for (const TextSpan& span : spans) joined += span.text;
  return joined;
}

}  // namespace florn::domain
