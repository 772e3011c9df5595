#pragma once
// `Measure`: how the layout sizes text, the one thing the model cannot size
// by itself. The renderer's text shaper, the PDF exporter and the importer's
// component sizer implement it; every resolution is handed one.

#include <string>

#include "base/text/description.hpp"
#include "domain/layout/size.hpp"
#include "domain/scene/text_payload.hpp"

namespace florn::domain::layout {

class Measure {
 public:
  virtual ~Measure() = default;

  // What the measure is and holds, for logs; never parsed.
  [[nodiscard]] virtual std::string debug_description(
      base::DescriptionLayout layout = base::DescriptionLayout::Compact) const = 0;
  // With `wrap` false: the text's natural size on its own terms (`width`
  // means nothing). With `wrap` true: the text broken into lines no wider
  // than `width`; the layout reads only the height of that answer. Answers
  // are used as they come, not-a-number included.
  [[nodiscard]] virtual Size text(const Text& text, bool wrap, float width) = 0;

 protected:
  Measure() = default;
  Measure(const Measure&) = default;
  Measure& operator=(const Measure&) = default;
};

}  // namespace florn::domain::layout
