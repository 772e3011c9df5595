#pragma once
// Colours and paints in the document's JSON form: the colour record, the
// gradient with its stops, and the paint union ("solid", "gradient",
// "meshGradient", "image"), with their writers and readers. Readers work in
// the tagged-record context (a found null reads "null"); paints inside a
// payload also take their tag as an index.

#include <span>
#include <vector>

#include "base/json/record.hpp"
#include "base/json/tagged_union.hpp"
#include "base/json/value.hpp"
#include "domain/paint/paint.hpp"
#include "domain/paint/rgba.hpp"

namespace florn::infrastructure::format {

// {"alpha", "blue", "green", "red"}.
json::Value rgba_to_json_value(const domain::Rgba& color);
// One paint object per paint, in order; [] for none.
json::Value paints_to_json_value(std::span<const domain::Paint> paints);
json::Value paint_to_json_value(const domain::Paint& paint);

// "struct Rgba": an object of the four channels, all required, or an array
// of exactly four numbers.
const json::Record<domain::Rgba>& rgba_reader();
const json::Record<domain::Gradient>& gradient_reader();
const json::Union<domain::Paint::Kind>& paint_kind_reader();
// One paint ("internally tagged enum Paint").
json::Read<domain::Paint> read_paint(json::Source& in);
// An array of paints in order ("a sequence"); the first fault ends it.
json::Read<std::vector<domain::Paint>> read_paints(json::Source& in);
// An array of colours in order ("a sequence").
json::Read<std::vector<domain::Rgba>> read_colors(json::Source& in);

}  // namespace florn::infrastructure::format
