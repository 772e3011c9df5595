#pragma once
// Sharing a captioned field's box between its caption and its value once
// the texts can be measured. A field built with `Builder::value_beside_label`
// keeps its value whole where it can: when caption and value do not fit side
// by side, the caption loses whole trailing words ("Line height…") as long
// as its first word stays; when even that does not fit, the field grows to
// two lines, the caption (shortened by words only if it is wider than the
// box) above the value, and the row holding the field grows with it. A
// caption is never cut through a word; a shortened one keeps its whole text
// as its tooltip.

#include <optional>
#include <vector>

#include "domain/layout/measure.hpp"
#include "domain/scene/scene.hpp"
#include "ui/roles.hpp"

namespace florn::ui {

// The height a captioned field grows to: a caption line over a value line.
inline constexpr float kTwoLineFieldHeight = 44.0F;

// Fits every captioned field of `scene` except `editing` (the field being
// typed into keeps its shape while its text changes). Fields already fitted
// are left as they are, so running it again changes nothing. Whether
// anything changed.
bool fit_captioned_fields(domain::Scene& scene, Roles& roles, domain::layout::Measure& measure,
                          const std::optional<domain::NodeId>& editing);
// The same for the fields among `changed` or holding one of them, where the
// rest of the scene was fitted as it stands.
bool fit_captioned_fields(domain::Scene& scene, Roles& roles, domain::layout::Measure& measure,
                          const std::optional<domain::NodeId>& editing, const std::vector<domain::NodeId>& changed);

}  // namespace florn::ui
