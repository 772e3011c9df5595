#pragma once
// The JSON forms of the values replies carry: paint, stroke, effect and
// text-span lists, sizing axes, and the version stamp every tool result
// carries under "version". Single-precision numbers are widened exactly
// (null when not finite); objects list members by name. Writing cannot fail.

#include <span>

#include "base/json/value.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/text.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::readback {

// {"document", "revision", "session"}; the revision as a decimal string.
json::Value version(const protocol::ProjectVersion& version);

json::Value rgba_json(const domain::Rgba& color);
json::Value paints_json(std::span<const domain::Paint> paints);
json::Value strokes_json(std::span<const domain::Stroke> strokes);
json::Value effects_json(std::span<const domain::Effect> effects);
// "colorStyle" only for spans that follow a colour style.
json::Value text_spans_json(std::span<const domain::TextSpan> spans);
// {"max", "min", "mode"}; an absent bound is null.
json::Value sizing_axis_json(const domain::AxisSizing& axis);
// "thin" … "black".
std::string_view weight_name(domain::FontWeight weight);

}  // namespace florn::mcp::readback
