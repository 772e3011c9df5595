#pragma once
// The JSON forms of the values replies carry: paint, stroke, effect and
// text-span lists, sizing axes, colours, and the version stamp every tool
// result carries under "version". Each is written to a `JsonOut`; the
// value forms are built from the same writers. Single-precision numbers are
// widened exactly (null when not finite); objects list members by name.
// Writing cannot fail.

#include <span>
#include <string_view>

#include "base/json/value.hpp"
#include "domain/paint/blend_mode.hpp"
#include "domain/paint/effect.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/stroke.hpp"
#include "domain/scene/export_settings.hpp"
#include "domain/scene/layout_settings.hpp"
#include "domain/scene/text.hpp"
#include "mcp/readback/json_out.hpp"
#include "protocol/control/envelope.hpp"

namespace florn::mcp::readback {

// {"document", "revision", "session"}; the revision as a decimal string.
void write_version(JsonOut& out, const protocol::ProjectVersion& version);
json::Value version(const protocol::ProjectVersion& version);

// {"alpha", "blue", "green", "red"}.
void write_rgba(JsonOut& out, const domain::Rgba& color);
void write_paints(JsonOut& out, std::span<const domain::Paint> paints);
json::Value paints_json(std::span<const domain::Paint> paints);
void write_strokes(JsonOut& out, std::span<const domain::Stroke> strokes);
json::Value strokes_json(std::span<const domain::Stroke> strokes);
void write_effects(JsonOut& out, std::span<const domain::Effect> effects);
json::Value effects_json(std::span<const domain::Effect> effects);
// "colorStyle" only for spans that follow a colour style.
void write_text_spans(JsonOut& out, std::span<const domain::TextSpan> spans);
json::Value text_spans_json(std::span<const domain::TextSpan> spans);
// {"max", "min", "mode"}; an absent bound is null.
void write_sizing_axis(JsonOut& out, const domain::AxisSizing& axis);
json::Value sizing_axis_json(const domain::AxisSizing& axis);
// [{"format", "scale", "suffix"}…] in list order.
void write_export_settings(JsonOut& out, std::span<const domain::ExportSetting> settings);
// The five names the read-back knows; every other mode reads "normal".
std::string_view blend_mode_name(domain::BlendMode mode);
// "thin" … "black".
std::string_view weight_name(domain::FontWeight weight);

}  // namespace florn::mcp::readback
